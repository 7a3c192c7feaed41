// card_lock as a constant-initialised mutex: usable from the moment the
// library is loaded, before any kmc2615_initial.
#include "platform/backend.h"
#include "platform/static_mutex.h"

namespace kmc::platform {
namespace {

constinit StaticMutex g_card_lock;

}  // namespace

void lock_enter() {
    g_card_lock.lock();
}
void lock_leave() {
    g_card_lock.unlock();
}

}  // namespace kmc::platform
