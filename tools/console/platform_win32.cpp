// The console on Windows: KMC2615.dll from the console's own folder, or the
// file given with --library, loaded by its full path; whether it is the
// hardware DLL or the simulator's tells itself (only the simulator exports
// kmcsim_*).
#include <io.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform.h"

namespace kmc::console {

const char* const LIBRARY_USAGE =
    "  --library FILE  load this KMC2615.dll (default: the one in the console's\n"
    "                  folder); the simulator's DLL runs the simulated card\n"
    "  --hardware      refuse to run on the simulator's DLL\n";

namespace {

// A path the loader takes as it stands: a bare name would be searched for
// in the current folder and along PATH, where another DLL of that name may
// lie.
std::string full_path(const std::string& file) {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetFullPathNameA(file.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
        if (n == 0) return file;
        if (n < buf.size()) return std::string(buf.data(), n);
        buf.resize(n + 1);
    }
}

std::string program_folder() {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return ".";
        if (n < buf.size()) {
            std::string path(buf.data(), n);
            const auto slash = path.find_last_of("\\/");
            return slash == std::string::npos ? "." : path.substr(0, slash);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string system_message(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return s;
}

// An export that the DLL keeps in its decorated form, "_name@bytes" (the
// port primitives), found in the module's export directory.
void* decorated_export(HMODULE module, const char* name) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.VirtualAddress == 0) return nullptr;
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const std::size_t length = std::strlen(name);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const char* e = reinterpret_cast<const char*>(base + names[i]);
        if (e[0] != '_' || std::strncmp(e + 1, name, length) != 0 || e[1 + length] != '@') continue;
        const char* digits = e + 2 + length;
        if (*digits == 0 || std::strspn(digits, "0123456789") != std::strlen(digits)) continue;
        return reinterpret_cast<void*>(GetProcAddress(module, e));
    }
    return nullptr;
}

}  // namespace

void* open_module(const std::string& file, std::string& why) {
    // The DLL's own imports are searched for from its folder first.
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) why = system_message(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* module_symbol(void* module, const char* name) {
    const auto m = static_cast<HMODULE>(module);
    if (FARPROC p = GetProcAddress(m, name)) return reinterpret_cast<void*>(p);
    return decorated_export(m, name);
}

void close_module(void* module) {
    FreeLibrary(static_cast<HMODULE>(module));
}

bool load_library(Library& lib, const std::string& given, bool hardware, std::string& error,
                  std::string& loaded) {
    const std::string file = full_path(given.empty() ? program_folder() + "\\KMC2615.dll" : given);
    std::string why;
    void* probe = open_module(file, why);
    if (!probe) {
        error = "cannot load " + file + ": " + why;
        return false;
    }
    const bool simulator = module_symbol(probe, "kmcsim_reset") != nullptr;
    bool ok = true;
    if (simulator && hardware) {
        error = "--hardware: " + file + " is the simulator's DLL";
        ok = false;
    } else {
        ok = lib.open(file, simulator, error);
    }
    close_module(probe);
    if (ok)
        loaded =
            std::string("loaded the ") + (simulator ? "simulator" : "hardware") + " DLL " + file;
    return ok;
}

// The console window reads lines; keys alone would need its own input mode.
Key read_key(std::FILE*, const char*, std::FILE*) {
    return Key{};
}

bool is_terminal(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    // Output: the progress bars' control sequences need a console that
    // interprets them; without one, there are no progress bars.
    if (stream == stdout || stream == stderr)
        return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    return true;
}

void flush_lines(std::FILE* stream) {
    // The C runtime has no line buffering: every write goes out at once.
    setvbuf(stream, nullptr, _IONBF, 0);
}

}  // namespace kmc::console
