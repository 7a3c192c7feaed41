// The console on Linux: the library found by the dynamic loader (the
// simulator build, or the build for a real card with --hardware).
#include <dlfcn.h>
#include <link.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform.h"

namespace kmc::console {

const char* const LIBRARY_USAGE =
    "  --hardware      drive a real card through libkmc2615.so (default: the\n"
    "                  simulated card of libkmc2615sim.so)\n"
    "  --library FILE  load this build of the library instead\n";

namespace {

// The directories the dynamic loader searches for this program: its run
// path, LD_LIBRARY_PATH, the system's. Searched by hand as well, because a
// dlopen made through an interposing runtime (the sanitizers') is no
// longer made from this program and would miss its run path.
std::vector<std::filesystem::path> search_path() {
    std::vector<std::filesystem::path> dirs;
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (self && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<std::max_align_t> buf(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(buf.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                dirs.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    if (self) dlclose(self);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        dirs.push_back(exe.parent_path());
        dirs.push_back(exe.parent_path().parent_path() / "lib");
    }
    return dirs;
}

// The library by name as the loader finds it, then in the directories of
// the search path.
bool load(Library& lib, const std::string& name, bool simulator, std::string& error) {
    if (name.find('/') != std::string::npos) return lib.open(name, simulator, error);
    if (lib.open(name, simulator, error)) return true;
    const std::string first = error;
    for (const auto& dir : search_path()) {
        std::error_code ec;
        const auto candidate = dir / name;
        if (std::filesystem::exists(candidate, ec) &&
            lib.open(candidate.string(), simulator, error))
            return true;
    }
    error = first;
    return false;
}

}  // namespace

void* open_module(const std::string& file, std::string& why) {
    // Local binding: the library's calls between its own exports stay
    // inside it.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        why = reason ? reason : "unknown error";
    }
    return module;
}

void* module_symbol(void* module, const char* name) {
    return dlsym(module, name);
}

void close_module(void* module) {
    dlclose(module);
}

bool load_library(Library& lib, const std::string& given, bool hardware, std::string& error,
                  std::string& loaded) {
    loaded.clear();
    if (!given.empty()) return load(lib, given, !hardware, error);
    // The run-time name first, then the development link to it.
    const char* names[2] = {
        hardware ? "libkmc2615.so." KMC_SOVERSION : "libkmc2615sim.so." KMC_SOVERSION,
        hardware ? "libkmc2615.so" : "libkmc2615sim.so"};
    std::string first;
    for (const char* n : names) {
        if (load(lib, n, !hardware, error)) return true;
        if (first.empty()) first = error;
    }
    error = first;
    return false;
}

bool is_terminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

Key read_key(std::FILE* in, const char* prompt, std::FILE* out) {
    Key key;
    const int fd = fileno(in);
    termios old{};
    if (isatty(fd) == 0 || tcgetattr(fd, &old) != 0) return key;
    key.supported = true;
    std::fputs(prompt, out);
    std::fflush(out);
    // Keys as they come, not echoed; Ctrl-C still signals.
    termios raw = old;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    unsigned char c = 0;
    const ssize_t n = read(fd, &c, 1);
    // The rest of a key that sends several bytes (an arrow) goes too.
    tcflush(fd, TCIFLUSH);
    tcsetattr(fd, TCSANOW, &old);
    constexpr unsigned char END_OF_INPUT = 4;  // Ctrl-D
    if (n == 1 && c != END_OF_INPUT) {
        const bool enter = c == '\n' || c == '\r';
        key.text = enter || c < ' ' ? std::string() : std::string(1, static_cast<char>(c));
    }
    if (n == 1) std::fprintf(out, "%s\n", key.text ? key.text->c_str() : "");
    std::fflush(out);
    return key;
}

void flush_lines(std::FILE* stream) {
    setvbuf(stream, nullptr, _IOLBF, 0);
}

}  // namespace kmc::console
