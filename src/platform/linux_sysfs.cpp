#include "platform/linux_sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/card_facts.h"

namespace kmc::linux_ports {
namespace {

constexpr unsigned FUNCTIONS = 1u << 16;  // bus << 8 | device << 3 | function
constexpr unsigned PRESENT_WORDS = FUNCTIONS / 64;
constexpr size_t CONFIG_HEADER = 64;   // what an unprivileged reader gets
constexpr unsigned RESOURCE_BARS = 4;  // BAR0..BAR3 must be listed
constexpr uint64_t IORESOURCE_IO = 0x100;
constexpr int MAX_WINDOWS = 32;

struct Path {
    char text[PATH_MAX];
};
constexpr Path path_of(const char* s) noexcept {
    Path p{};
    for (size_t i = 0; s[i] != '\0'; ++i) p.text[i] = s[i];
    return p;
}
constinit Path g_pci_root = path_of(DEFAULT_PCI_ROOT);
constinit Path g_lockdown_file = path_of(DEFAULT_LOCKDOWN_FILE);

// The functions found by the last successful enumerate(), one bit each,
// indexed in bus, device, function order.
std::atomic<uint64_t> g_present[PRESENT_WORDS];

// A slot's life: opened by a scan (pending), serving its ports once the
// scan commits, taken out of service (retired) when a later scan replaces
// it, closed (free) when that scan is done with its resets. Only the
// scanning thread changes the state; port accesses read `size`, non-zero
// while the window serves.
enum class Slot : uint8_t { free, pending, serving, retired };

struct Window {
    std::atomic<uint32_t> start{0};
    std::atomic<uint32_t> size{0};  // non-zero only while serving
    std::atomic<int> fd{-1};
    uint32_t function = 0;
    uint32_t ports = 0;  // the window's size, whatever its state
    Slot slot = Slot::free;
};
Window g_windows[MAX_WINDOWS];
std::atomic<int> g_window_count{0};

bool copy_path(Path& to, const char* from) {
    if (from == nullptr) return false;
    const size_t n = std::strlen(from);
    if (n >= sizeof to.text) return false;
    std::memcpy(to.text, from, n + 1);
    return true;
}

// <root>/devices/0000:BB:DD.F[/file]
bool device_path(char (&out)[PATH_MAX], uint32_t function, const char* file) {
    const int n = std::snprintf(out, sizeof out, "%s/devices/0000:%02x:%02x.%x%s%s",
                                g_pci_root.text, function >> 8, (function >> 3) & 0x1F,
                                function & 0x7, file ? "/" : "", file ? file : "");
    return n > 0 && static_cast<size_t>(n) < sizeof out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The kernel's name of a function, "%04x:%02x:%02x.%x"; only domain 0.
bool parse_function_name(const char* name, uint32_t& function) {
    if (std::strlen(name) != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.')
        return false;
    uint32_t fields[4] = {};
    const int starts[4] = {0, 5, 8, 11};
    const int lengths[4] = {4, 2, 2, 1};
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < lengths[f]; ++i) {
            const int d = hex_digit(name[starts[f] + i]);
            if (d < 0) return false;
            fields[f] = fields[f] << 4 | static_cast<uint32_t>(d);
        }
    }
    if (fields[0] != 0 || fields[2] > 0x1F || fields[3] > 7) return false;
    function = pci_place(fields[1], fields[2], fields[3]);
    return true;
}

// Reads exactly `length` bytes at `offset` of a file.
bool read_exact(const char* path, void* buffer, size_t length, off_t offset) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = pread(fd, buffer, length, offset);
    close(fd);
    return n == static_cast<ssize_t>(length);
}

// Reads a whole small file, NUL-terminated: its length, or -1.
ssize_t read_small_file(const char* path, char* buffer, size_t capacity) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t used = 0;
    while (used + 1 < capacity) {
        const ssize_t n = pread(fd, buffer + used, capacity - 1 - used, static_cast<off_t>(used));
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    close(fd);
    buffer[used] = '\0';
    return static_cast<ssize_t>(used);
}

struct Resource {
    uint64_t start;
    uint64_t end;
    uint64_t flags;
};

// "0x" and 1..16 hex digits.
const char* parse_hex(const char* p, uint64_t& value) {
    if (p[0] != '0' || p[1] != 'x') return nullptr;
    p += 2;
    value = 0;
    int digits = 0;
    for (int d; (d = hex_digit(*p)) >= 0; ++p) {
        if (++digits > 16) return nullptr;
        value = value << 4 | static_cast<uint64_t>(d);
    }
    return digits > 0 ? p : nullptr;
}

// The first RESOURCE_BARS lines of a resource file, each "start end flags\n";
// a file cut short anywhere in them is refused.
bool parse_resources(const char* text, Resource (&bars)[RESOURCE_BARS]) {
    const char* p = text;
    for (Resource& bar : bars) {
        if (!(p = parse_hex(p, bar.start)) || *p++ != ' ') return false;
        if (!(p = parse_hex(p, bar.end)) || *p++ != ' ') return false;
        if (!(p = parse_hex(p, bar.flags)) || *p++ != '\n') return false;
    }
    return true;
}

bool read_resources(uint32_t function, Resource (&bars)[RESOURCE_BARS]) {
    char path[PATH_MAX];
    char text[4096];
    return device_path(path, function, "resource") &&
           read_small_file(path, text, sizeof text) > 0 && parse_resources(text, bars);
}

// A function is listed when its configuration header and its BAR list can
// be read; anything else in the folder is passed over.
bool usable_function(uint32_t function) {
    char path[PATH_MAX];
    unsigned char header[CONFIG_HEADER];
    Resource bars[RESOURCE_BARS];
    return device_path(path, function, "config") && read_exact(path, header, sizeof header, 0) &&
           read_resources(function, bars);
}

bool present(uint32_t function) {
    return ((g_present[function / 64].load(std::memory_order_relaxed) >> (function % 64)) & 1u) !=
           0;
}

uint32_t read_config_dword(uint32_t function, uint32_t reg) {
    char path[PATH_MAX];
    unsigned char bytes[4];
    if (!device_path(path, function, "config") ||
        !read_exact(path, bytes, sizeof bytes, static_cast<off_t>(reg))) {
        return 0xFFFFFFFFu;
    }
    // Configuration space is little-endian whatever the host.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The kernel's lockdown state: "none [integrity] confidentiality", the
// bracketed word being in force. Without the file there is no lockdown.
bool locked_down() {
    char text[256];
    if (read_small_file(g_lockdown_file.text, text, sizeof text) <= 0) return false;
    const char* open_bracket = std::strchr(text, '[');
    return open_bracket != nullptr && std::strncmp(open_bracket, "[none]", 6) != 0;
}

bool driver_bound(uint32_t function) {
    char path[PATH_MAX];
    struct stat st {};
    return !device_path(path, function, "driver") || lstat(path, &st) == 0;
}

// The first listed card, in bus order, whose BAR3 is an I/O range of at
// least a window's 16 ports starting at base.
bool find_card(uint32_t base, uint32_t& function, uint32_t& size) {
    for (uint32_t word = 0; word < PRESENT_WORDS; ++word) {
        uint64_t bits = g_present[word].load(std::memory_order_relaxed);
        for (; bits != 0; bits &= bits - 1) {
            const uint32_t f = word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
            if (read_config_dword(f, PCI_REG_ID) != KMC2615_PCI_ID) continue;
            Resource bars[RESOURCE_BARS];
            if (!read_resources(f, bars)) continue;
            const Resource& io = bars[3];
            if ((io.flags & IORESOURCE_IO) == 0 || io.start != base || io.end < io.start ||
                io.end - io.start + 1 < CARD_WINDOW_PORTS || io.end > 0xFFFF) {
                continue;
            }
            function = f;
            size = static_cast<uint32_t>(io.end - io.start + 1);
            return true;
        }
    }
    return false;
}

Window* window_of(uint16_t port) {
    const int count = g_window_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        Window& w = g_windows[i];
        const uint32_t size = w.size.load(std::memory_order_acquire);
        if (size != 0 && port - w.start.load(std::memory_order_relaxed) < size) return &w;
    }
    return nullptr;
}

void close_window(Window& w) {
    w.size.store(0, std::memory_order_relaxed);
    const int fd = w.fd.exchange(-1, std::memory_order_relaxed);
    if (fd >= 0) close(fd);
    w.slot = Slot::free;
}

bool overlap(const Window& a, const Window& b) {
    const uint32_t a_start = a.start.load(std::memory_order_relaxed);
    const uint32_t b_start = b.start.load(std::memory_order_relaxed);
    return a_start < b_start + b.ports && b_start < a_start + a.ports;
}

}  // namespace

bool set_pci_root(const char* path) {
    return copy_path(g_pci_root, path);
}
bool set_lockdown_file(const char* path) {
    return copy_path(g_lockdown_file, path);
}

int enumerate() {
    const int dir = open(g_pci_root.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    const int devices = openat(dir, "devices", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(dir);
    if (devices < 0) return -1;

    // Built aside and published whole, so a failure keeps the former list.
    uint64_t found[PRESENT_WORDS] = {};
    alignas(8) char entries[8192];
    for (;;) {
        const ssize_t n = getdents64(devices, entries, sizeof entries);
        if (n < 0) {
            close(devices);
            return -1;
        }
        if (n == 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            uint32_t function = 0;
            if (!parse_function_name(entry->d_name, function)) continue;
            if (usable_function(function)) found[function / 64] |= uint64_t{1} << (function % 64);
        }
    }
    close(devices);
    for (unsigned i = 0; i < PRESENT_WORDS; ++i) {
        g_present[i].store(found[i], std::memory_order_relaxed);
    }
    return 0;
}

uint32_t config_read(uint32_t address) {
    if (!pci_config_enabled(address)) return all_ones(4);
    const uint32_t function = pci_config_place(address);
    if (!present(function)) return all_ones(4);
    return read_config_dword(function, pci_config_register(address));
}

bool open_window(uint32_t base) {
    uint32_t function = 0;
    uint32_t size = 0;
    if (!find_card(base, function, size)) return false;
    if (driver_bound(function) || locked_down()) return false;

    // A window opened by an earlier scan stays in use.
    const int count = g_window_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        const Window& w = g_windows[i];
        if ((w.slot == Slot::serving || w.slot == Slot::pending) && w.function == function &&
            w.start.load(std::memory_order_relaxed) == base && w.ports == size) {
            return true;
        }
    }

    Window* slot = nullptr;
    for (int i = 0; i < count && slot == nullptr; ++i) {
        if (g_windows[i].slot == Slot::free) slot = &g_windows[i];
    }
    if (slot == nullptr && count == MAX_WINDOWS) return false;
    char path[PATH_MAX];
    if (!device_path(path, function, "resource3")) return false;
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    if (slot == nullptr) slot = &g_windows[count];
    slot->function = function;
    slot->ports = size;
    slot->slot = Slot::pending;
    slot->fd.store(fd, std::memory_order_relaxed);
    slot->start.store(base, std::memory_order_relaxed);
    if (slot == &g_windows[count]) g_window_count.store(count + 1, std::memory_order_release);
    return true;
}

void commit_windows() {
    const int count = g_window_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        Window& fresh = g_windows[i];
        if (fresh.slot != Slot::pending) continue;
        // The card's former window, or any window overlapping the new one, is stale.
        for (int k = 0; k < count; ++k) {
            Window& old = g_windows[k];
            if (old.slot == Slot::serving &&
                (old.function == fresh.function || overlap(old, fresh))) {
                old.size.store(0, std::memory_order_relaxed);
                old.slot = Slot::retired;
            }
        }
        fresh.slot = Slot::serving;
        fresh.size.store(fresh.ports, std::memory_order_release);
    }
}

void release_windows() {
    const int count = g_window_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        Window& w = g_windows[i];
        if (w.slot == Slot::retired || w.slot == Slot::pending) close_window(w);
    }
}

bool window_read(uint16_t port, unsigned width, uint32_t& value) {
    Window* w = window_of(port);
    if (w == nullptr) return false;
    const off_t offset = port - w->start.load(std::memory_order_relaxed);
    uint8_t b1 = 0;
    uint16_t b2 = 0;
    uint32_t b4 = 0;
    void* into = width == 1 ? static_cast<void*>(&b1) : width == 2 ? static_cast<void*>(&b2) : &b4;
    // The kernel performs the access of that width and copies it in host order.
    if (pread(w->fd.load(std::memory_order_relaxed), into, width, offset) !=
        static_cast<ssize_t>(width)) {
        value = all_ones(width);
    } else {
        value = width == 1 ? b1 : width == 2 ? b2 : b4;
    }
    return true;
}

bool window_write(uint16_t port, uint32_t value, unsigned width) {
    Window* w = window_of(port);
    if (w == nullptr) return false;
    const off_t offset = port - w->start.load(std::memory_order_relaxed);
    const uint8_t b1 = static_cast<uint8_t>(value);
    const uint16_t b2 = static_cast<uint16_t>(value);
    const uint32_t b4 = value;
    const void* from = width == 1   ? static_cast<const void*>(&b1)
                       : width == 2 ? static_cast<const void*>(&b2)
                                    : &b4;
    // A write refused by the kernel (lockdown) is not reported: port writes
    // cannot fail.
    const ssize_t n = pwrite(w->fd.load(std::memory_order_relaxed), from, width, offset);
    (void)n;
    return true;
}

void close_windows() {
    const int count = g_window_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) close_window(g_windows[i]);
    g_window_count.store(0, std::memory_order_release);
}

}  // namespace kmc::linux_ports
