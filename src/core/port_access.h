// Port access on NT-family Windows. User-mode port instructions become legal
// for a process once it has opened the device of the GIVEIO kernel driver;
// this step makes sure the driver's service exists (creating and starting it
// from "kmccard.sys" in the system directory when it does not) and opens the
// device once. Older Windows allows the instructions anyway.
//
// The step is written against WinApi, a thin layer over the Windows calls it
// makes, so that it builds everywhere and every path runs against a fake.
#pragma once

#include <cstdint>

namespace kmc::port_access {

// A process token, file, service manager or service handle of the layer;
// nullptr stands for "none" (failed open).
using Handle = void*;
// A security identifier of the layer.
using Sid = void*;

inline constexpr uint32_t PATH_CHARS = 260;

// The Windows calls of the step, with the constants the step passes through
// unchanged. Results are portable: nullptr for a handle that could not be
// had, false for a failed call.
class WinApi {
public:
    // GetVersionExA with a full OSVERSIONINFOA: its dwPlatformId.
    virtual bool get_version(uint32_t* platform_id) = 0;
    // GetSystemDirectoryA: the length written (no NUL), the size needed when
    // `size` is too small (nothing written then), 0 on failure.
    virtual uint32_t get_system_directory(char* buffer, uint32_t size) = 0;
    // CreateFileA without security attributes or template.
    virtual Handle create_file(const char* path, uint32_t access, uint32_t share,
                               uint32_t disposition, uint32_t attributes) = 0;
    virtual void close_handle(Handle handle) = 0;

    // OpenProcessToken of the current process.
    virtual Handle open_process_token(uint32_t access) = 0;
    // GetTokenInformation; `needed` receives the size the information takes.
    virtual bool get_token_information(Handle token, uint32_t info_class, void* buffer,
                                       uint32_t size, uint32_t* needed) = 0;
    // The TOKEN_GROUPS that GetTokenInformation wrote: count, and SID i.
    virtual uint32_t token_group_count(const void* groups) = 0;
    virtual Sid token_group_sid(const void* groups, uint32_t index) = 0;
    virtual Sid allocate_and_initialize_sid(const uint8_t (&authority)[6], uint8_t count,
                                            const uint32_t (&sub_authorities)[8]) = 0;
    virtual bool equal_sid(Sid a, Sid b) = 0;
    virtual void free_sid(Sid sid) = 0;

    // OpenSCManagerA on the default database of the local machine.
    virtual Handle open_sc_manager(uint32_t access) = 0;
    // EnumServicesStatusA without resume handle.
    virtual bool enum_services_status(Handle manager, uint32_t type, uint32_t state, void* buffer,
                                      uint32_t size, uint32_t* needed, uint32_t* returned) = 0;
    // The display name of entry i of the ENUM_SERVICE_STATUSA array written.
    virtual const char* service_display_name(const void* services, uint32_t index) = 0;
    // CreateServiceA without load order group, tag, dependencies or account.
    virtual Handle create_service(Handle manager, const char* name, const char* display_name,
                                  uint32_t access, uint32_t type, uint32_t start,
                                  uint32_t error_control, const char* path) = 0;
    virtual Handle open_service(Handle manager, const char* name, uint32_t access) = 0;
    // StartServiceA without arguments.
    virtual bool start_service(Handle service) = 0;
    virtual void close_service_handle(Handle handle) = 0;

    // Memory for the lists above, released by release_buffer; nullptr if none.
    virtual void* obtain_buffer(uint32_t size) = 0;
    virtual void release_buffer(void* buffer) = 0;

protected:
    ~WinApi() = default;
};

// True on NT-family Windows.
bool is_nt_platform(WinApi& api);
// True when the process token lists the built-in Administrators group.
bool is_admin(WinApi& api);
// 0 when a driver service displayed as `name` exists or has been created
// from `path` and started; -1 otherwise, and always -1 for a process that is
// not an administrator.
int install_io_driver(WinApi& api, const char* name, const char* path);
// 0 when the process may execute port instructions, otherwise -1.
int enable_port_access(WinApi& api);

}  // namespace kmc::port_access
