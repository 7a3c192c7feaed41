// The Windows calls of port access, as the port-access step sees them.
#pragma once

#include "core/port_access.h"

namespace kmc::platform {

port_access::WinApi& win32_api();

}  // namespace kmc::platform
