// card_lock as a standard mutex: constant-initialised, so it is usable from
// the moment the library is loaded, before any kmc2615_initial.
#include <mutex>

#include "platform/backend.h"

namespace kmc::platform {
namespace {

constinit std::mutex g_card_lock;

}  // namespace

void lock_enter() {
    g_card_lock.lock();
}
void lock_leave() {
    g_card_lock.unlock();
}

}  // namespace kmc::platform
