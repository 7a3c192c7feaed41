#include "core/port_access.h"

#include <cstring>

namespace kmc::port_access {
namespace {

// The Windows values the step passes to the layer, by their Windows names.
constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;
constexpr uint32_t TOKEN_QUERY = 0x0008;
constexpr uint32_t TOKEN_GROUPS_CLASS = 2;  // TokenGroups
constexpr uint8_t SECURITY_NT_AUTHORITY[6] = {0, 0, 0, 0, 0, 5};
constexpr uint32_t SECURITY_BUILTIN_DOMAIN_RID = 0x20;
constexpr uint32_t DOMAIN_ALIAS_RID_ADMINS = 0x220;
constexpr uint32_t SC_MANAGER_ALL_ACCESS = 0xF003F;
constexpr uint32_t SERVICE_DRIVER = 0x0B;
constexpr uint32_t SERVICE_STATE_ALL = 3;
constexpr uint32_t SERVICE_ALL_ACCESS = 0xF01FF;
constexpr uint32_t SERVICE_KERNEL_DRIVER = 1;
constexpr uint32_t SERVICE_AUTO_START = 2;
constexpr uint32_t SERVICE_ERROR_NORMAL = 1;
constexpr uint32_t GENERIC_READ = 0x80000000;
constexpr uint32_t OPEN_EXISTING = 3;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr char DRIVER_SERVICE[] = "GIVEIO";
constexpr char DRIVER_FILE[] = "\\kmccard.sys";
constexpr char DRIVER_DEVICE[] = "\\\\.\\giveio";

// Something the layer handed out, given back through `Release` on every
// path out of the scope that obtained it.
template <void (WinApi::*Release)(void*)>
class Owned {
public:
    Owned(WinApi& api, void* what) : api_(api), what_(what) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    void* get() const { return what_; }
    explicit operator bool() const { return what_ != nullptr; }
    // Gives it back now.
    void reset() {
        if (what_ != nullptr) (api_.*Release)(what_);
        what_ = nullptr;
    }

private:
    WinApi& api_;
    void* what_;
};

using OwnedHandle = Owned<&WinApi::close_handle>;
using OwnedServiceHandle = Owned<&WinApi::close_service_handle>;
using OwnedSid = Owned<&WinApi::free_sid>;
using OwnedBuffer = Owned<&WinApi::release_buffer>;

bool equal_ignoring_case(const char* a, const char* b) {
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) return false;
    }
    return *a == *b;
}

// The system directory followed by "\kmccard.sys", or false when the whole
// path does not fit: it is never cut short.
bool driver_path(WinApi& api, char (&path)[PATH_CHARS]) {
    const uint32_t length = api.get_system_directory(path, PATH_CHARS);
    if (length == 0 || length > PATH_CHARS - sizeof(DRIVER_FILE)) return false;
    std::memcpy(path + length, DRIVER_FILE, sizeof(DRIVER_FILE));
    return true;
}

}  // namespace

bool is_nt_platform(WinApi& api) {
    uint32_t platform = 0;
    return api.get_version(&platform) && platform == VER_PLATFORM_WIN32_NT;
}

bool is_admin(WinApi& api) {
    OwnedHandle token(api, api.open_process_token(TOKEN_QUERY));
    if (!token) return false;

    // The group list takes as much room as the token says: an administrator
    // in many groups is still an administrator.
    uint32_t needed = 0;
    api.get_token_information(token.get(), TOKEN_GROUPS_CLASS, nullptr, 0, &needed);
    if (needed == 0) return false;
    const OwnedBuffer groups(api, api.obtain_buffer(needed));
    if (!groups) return false;
    const bool listed =
        api.get_token_information(token.get(), TOKEN_GROUPS_CLASS, groups.get(), needed, &needed);
    token.reset();
    if (!listed) return false;

    const uint32_t sub_authorities[8] = {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS};
    const OwnedSid administrators(
        api, api.allocate_and_initialize_sid(SECURITY_NT_AUTHORITY, 2, sub_authorities));
    if (!administrators) return false;

    // Membership alone counts; the group's attributes are not examined.
    const uint32_t count = api.token_group_count(groups.get());
    for (uint32_t i = 0; i < count; ++i) {
        if (api.equal_sid(administrators.get(), api.token_group_sid(groups.get(), i))) return true;
    }
    return false;
}

int install_io_driver(WinApi& api, const char* name, const char* path) {
    // Even an installed, running service is of no use to a process that may
    // not open its device.
    if (!is_admin(api)) return -1;

    const OwnedServiceHandle manager(api, api.open_sc_manager(SC_MANAGER_ALL_ACCESS));
    if (!manager) return -1;

    uint32_t needed = 0;
    uint32_t count = 0;
    api.enum_services_status(manager.get(), SERVICE_DRIVER, SERVICE_STATE_ALL, nullptr, 0, &needed,
                             &count);
    const OwnedBuffer services(api, api.obtain_buffer(needed));
    if (!services || !api.enum_services_status(manager.get(), SERVICE_DRIVER, SERVICE_STATE_ALL,
                                               services.get(), needed, &needed, &count)) {
        return -1;
    }

    // Present under any letter case, whatever its state: neither opened nor started.
    for (uint32_t i = 0; i < count; ++i) {
        const char* shown = api.service_display_name(services.get(), i);
        if (shown != nullptr && equal_ignoring_case(shown, name)) return 0;
    }

    {  // the handle of the new service is closed at once; it is opened again below
        const OwnedServiceHandle created(
            api,
            api.create_service(manager.get(), name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                               SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, path));
        if (!created) return -1;
    }
    const OwnedServiceHandle service(api,
                                     api.open_service(manager.get(), name, SERVICE_ALL_ACCESS));
    if (!service) return -1;
    return api.start_service(service.get()) ? 0 : -1;
}

int enable_port_access(WinApi& api) {
    if (!is_nt_platform(api)) return 0;

    char path[PATH_CHARS];
    if (!driver_path(api, path)) return -1;
    const int installed = install_io_driver(api, DRIVER_SERVICE, path);
    if (installed < 0) return installed;

    // Opening the device is what grants the process its port instructions;
    // the handle is not kept. Without the device the first port instruction
    // would end the process, so a failed open fails the step.
    const OwnedHandle device(
        api, api.create_file(DRIVER_DEVICE, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    return device ? 0 : -1;
}

}  // namespace kmc::port_access
