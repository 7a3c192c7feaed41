/*
 * Builds a throwaway directory tree in /tmp that imitates the PCI device directories of Linux
 * sysfs, with config, resource and resource3 files. The constructor makes the root, and the
 * destructor deletes it with all its contents. A function's directory has to exist before its
 * files are written, so add_function() creates it first and add_card() builds on that.
 */
#include "linux/fake_sysfs.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kmc::test {
namespace {

constexpr uint64_t IORESOURCE_IO_FLAGS = 0x40101;  // I/O, size-aligned

// Stores the low byte first, as PCI configuration space does: 0x261510B5 becomes B5 10 15 26. The
// vector must already reach at + 3.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> config_bytes(uint32_t id, uint32_t bar3, size_t size) {
    // Starts at 256 bytes so that all three fields fit, whatever the size asked for. The resize
    // below then cuts them off or pads with zeros: a size of 16 keeps the IDs but loses BAR3 at
    // 0x1C.
    std::vector<uint8_t> bytes(256, 0);
    put32(bytes, 0x00, id);
    put32(bytes, 0x1C, bar3);
    put32(bytes, 0x2C, 0x12345678);  // subsystem IDs
    bytes.resize(size);
    return bytes;
}

FakeSysfs::FakeSysfs() {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/kmc-sysfs-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = tmpl;
    mkdir((root_ + "/devices").c_str(), 0755);
}

FakeSysfs::~FakeSysfs() {
    // FTW_DEPTH visits contents before their directory, which remove() needs to be empty. FTW_PHYS
    // keeps the walk from following symbolic links out of the tree.
    nftw(
        root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string FakeSysfs::path(const std::string& function, const std::string& file) const {
    return root_ + "/devices/" + function + (file.empty() ? "" : "/" + file);
}

std::string FakeSysfs::resource_text(uint64_t start, uint64_t end, uint64_t flags) {
    std::string text;
    // A region is known by its line position, so the unused ones still get a line of zeros.
    for (int bar = 0; bar < 7; ++bar) {
        char line[80];
        const bool io = bar == 3;
        std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n",
                      static_cast<unsigned long long>(io ? start : 0),
                      static_cast<unsigned long long>(io ? end : 0),
                      static_cast<unsigned long long>(io ? flags : 0));
        text += line;
    }
    return text;
}

void FakeSysfs::add_function(const std::string& name, uint32_t id, uint32_t bar3) {
    mkdir(path(name).c_str(), 0755);
    write(name, "config", config_bytes(id, bar3));
    // The low two bits of an I/O BAR are flags, not address. A bar3 of 0xE001 gives the range
    // 0xE000 to 0xE00F; with bit 0 clear, the resource lines are all zeros.
    const uint32_t base = bar3 & ~3u;
    write_text(
        name, "resource",
        (bar3 & 1) ? resource_text(base, base + 15, IORESOURCE_IO_FLAGS) : resource_text(0, 0, 0));
}

void FakeSysfs::add_card(const std::string& name, uint32_t bar3, uint8_t fill) {
    add_function(name, 0x261510B5, bar3);
    // Sixteen bytes, matching the length of the I/O range in the resource file.
    write(name, "resource3", std::vector<uint8_t>(16, fill));
}

void FakeSysfs::write(const std::string& function, const std::string& file,
                      const std::vector<uint8_t>& bytes) {
    std::ofstream out(path(function, file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void FakeSysfs::write_text(const std::string& function, const std::string& file,
                           const std::string& text) {
    std::ofstream out(path(function, file), std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<uint8_t> FakeSysfs::read(const std::string& function, const std::string& file) const {
    std::ifstream in(path(function, file), std::ios::binary);
    // A file that cannot be opened reads as an empty vector, just like an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kmc::test
