// A fake /sys/bus/pci in a temporary folder: function folders with a config
// file, a resource file and a resource3 file (the card's window as a plain
// file, which keeps what is written).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kmc::test {

class FakeSysfs {
public:
    FakeSysfs();
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& function, const std::string& file = "") const;

    // A function folder: 256-byte config with this identity and BAR3, and a
    // resource file whose BAR3 line is an I/O range of 16 ports at BAR3's base.
    void add_function(const std::string& name, uint32_t id, uint32_t bar3);
    // The same with the card's identity and a 16-byte window file filled
    // with `fill`.
    void add_card(const std::string& name, uint32_t bar3, uint8_t fill = 0);

    void write(const std::string& function, const std::string& file,
               const std::vector<uint8_t>& bytes);
    void write_text(const std::string& function, const std::string& file, const std::string& text);
    std::vector<uint8_t> read(const std::string& function, const std::string& file) const;

    // Resource lines as the kernel prints them; seven lines, BAR3 as given.
    static std::string resource_text(uint64_t start, uint64_t end, uint64_t flags);

private:
    std::string root_;
};

// Config space bytes with the identity at 0x00 and BAR3 at 0x1C.
std::vector<uint8_t> config_bytes(uint32_t id, uint32_t bar3, size_t size = 256);

}  // namespace kmc::test
