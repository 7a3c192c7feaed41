#include "core/state.h"

namespace kmc {

constinit LibraryState g_state{};

}  // namespace kmc
