// The real Windows layer of port access: each member forwards to the one
// Windows call it names.
#include "platform/win32_api.h"

#include <windows.h>

namespace kmc::platform {
namespace {

// Five DWORDs and a 128-byte string make 20 + 128 = 148, the size by which GetVersionExA
// recognises the structure.
static_assert(sizeof(OSVERSIONINFOA) == 148);

HANDLE as_handle(port_access::Handle h) {
    return static_cast<HANDLE>(h);
}
// SC_HANDLE is a pointer type of its own under STRICT, so it needs a separate cast.
SC_HANDLE as_sc_handle(port_access::Handle h) {
    return static_cast<SC_HANDLE>(h);
}

// Holds no state. Failures come back as null, false or the call's own return value, and whatever a
// member opens or allocates is the caller's to release through the matching member.
class Win32Api final : public port_access::WinApi {
public:
    bool get_version(uint32_t* platform_id) override {
        OSVERSIONINFOA info{};
        // Has to be set before the call, which fails on a size it does not know; *platform_id is
        // then left unwritten.
        info.dwOSVersionInfoSize = sizeof info;
        if (GetVersionExA(&info) == FALSE) return false;
        *platform_id = info.dwPlatformId;
        return true;
    }

    uint32_t get_system_directory(char* buffer, uint32_t size) override {
        // For a 19-character path the result is 19 on success, but 20, counting the terminator,
        // when the buffer is too small; 0 means failure.
        return GetSystemDirectoryA(buffer, size);
    }

    port_access::Handle create_file(const char* path, uint32_t access, uint32_t share,
                                    uint32_t disposition, uint32_t attributes) override {
        HANDLE h = CreateFileA(path, access, share, nullptr, disposition, attributes, nullptr);
        // CreateFileA signals failure with INVALID_HANDLE_VALUE, not null; mapping it lets callers
        // test every handle the same way.
        return h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

    void close_handle(port_access::Handle handle) override { CloseHandle(as_handle(handle)); }

    port_access::Handle open_process_token(uint32_t access) override {
        HANDLE token = nullptr;
        // The process pseudo-handle needs no closing, but the token does, through close_handle.
        return OpenProcessToken(GetCurrentProcess(), access, &token) != FALSE ? token : nullptr;
    }

    bool get_token_information(port_access::Handle token, uint32_t info_class, void* buffer,
                               uint32_t size, uint32_t* needed) override {
        // Passed on even when the call fails, so a caller can learn the size from a buffer that is
        // too small.
        DWORD length = 0;
        const BOOL ok =
            GetTokenInformation(as_handle(token), static_cast<TOKEN_INFORMATION_CLASS>(info_class),
                                buffer, size, &length);
        *needed = length;
        return ok != FALSE;
    }

    uint32_t token_group_count(const void* groups) override {
        return static_cast<const TOKEN_GROUPS*>(groups)->GroupCount;
    }

    port_access::Sid token_group_sid(const void* groups, uint32_t index) override {
        // Points into the groups buffer: valid only as long as that buffer, and not to be given to
        // free_sid. The index must be below token_group_count.
        return static_cast<const TOKEN_GROUPS*>(groups)->Groups[index].Sid;
    }

    port_access::Sid allocate_and_initialize_sid(const uint8_t (&authority)[6], uint8_t count,
                                                 const uint32_t (&sub)[8]) override {
        SID_IDENTIFIER_AUTHORITY id{};
        for (int i = 0; i < 6; ++i) id.Value[i] = authority[i];
        PSID sid = nullptr;
        // All eight values are passed, but only the first count of them enter the SID: with count
        // 2, sub[0] and sub[1].
        const BOOL ok = AllocateAndInitializeSid(&id, count, sub[0], sub[1], sub[2], sub[3], sub[4],
                                                 sub[5], sub[6], sub[7], &sid);
        return ok != FALSE ? sid : nullptr;
    }

    bool equal_sid(port_access::Sid a, port_access::Sid b) override {
        return EqualSid(a, b) != FALSE;
    }

    void free_sid(port_access::Sid sid) override { FreeSid(sid); }

    port_access::Handle open_sc_manager(uint32_t access) override {
        return OpenSCManagerA(nullptr, nullptr, access);
    }

    bool enum_services_status(port_access::Handle manager, uint32_t type, uint32_t state,
                              void* buffer, uint32_t size, uint32_t* needed,
                              uint32_t* returned) override {
        // On a buffer that is too small, this receives the bytes for the entries that did not fit,
        // not for the whole list. Without a resume handle, each call starts again at the first
        // service.
        DWORD bytes = 0;
        DWORD entries = 0;
        const BOOL ok = EnumServicesStatusA(as_sc_handle(manager), type, state,
                                            static_cast<ENUM_SERVICE_STATUSA*>(buffer), size,
                                            &bytes, &entries, nullptr);
        *needed = bytes;
        *returned = entries;
        return ok != FALSE;
    }

    const char* service_display_name(const void* services, uint32_t index) override {
        // The string lies in the enumeration buffer too, so it must be used before that buffer is
        // released.
        return static_cast<const ENUM_SERVICE_STATUSA*>(services)[index].lpDisplayName;
    }

    port_access::Handle create_service(port_access::Handle manager, const char* name,
                                       const char* display_name, uint32_t access, uint32_t type,
                                       uint32_t start, uint32_t error_control,
                                       const char* path) override {
        // The nulls mean no load-order group, tag, dependencies, account name or password.
        return CreateServiceA(as_sc_handle(manager), name, display_name, access, type, start,
                              error_control, path, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    port_access::Handle open_service(port_access::Handle manager, const char* name,
                                     uint32_t access) override {
        return OpenServiceA(as_sc_handle(manager), name, access);
    }

    bool start_service(port_access::Handle service) override {
        // Also false when the service is already running, which Windows reports as an error.
        return StartServiceA(as_sc_handle(service), 0, nullptr) != FALSE;
    }

    void close_service_handle(port_access::Handle handle) override {
        // Service handles must not go to CloseHandle, hence a closing member apart from
        // close_handle.
        CloseServiceHandle(as_sc_handle(handle));
    }

    // The memory is not zeroed, and the result is null when the heap cannot supply it.
    void* obtain_buffer(uint32_t size) override { return HeapAlloc(GetProcessHeap(), 0, size); }

    void release_buffer(void* buffer) override { HeapFree(GetProcessHeap(), 0, buffer); }
};

// constinit makes the compiler reject any run-time construction, so the object is usable before
// dynamic initialisers run.
constinit Win32Api g_win32_api;

}  // namespace

port_access::WinApi& win32_api() {
    return g_win32_api;
}

}  // namespace kmc::platform
