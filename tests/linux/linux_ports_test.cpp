// The library on the Linux port layer: the configuration mechanism served
// from sysfs config files, card windows through resource3, and the scan's
// refusal of entries and cards it cannot use, on fake sysfs trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <barrier>
#include <functional>
#include <thread>

#include "core/state.h"
#include "kmc2615.h"
#include "linux/fake_sysfs.h"
#include "platform/linux_sysfs.h"
#include "support/ports.h"

namespace kmc::test {
namespace {

// Drives the library through port reads and writes while the files of a fake tree stand in for the
// hardware. The fixture points the port layer at its tree, a test adds functions to it, and
// `kmc2615_initial` or `linux_ports::enumerate` scans them. Results are then checked from both
// sides: what the port calls return, and what bytes ended up in the config and window files. The
// root, the lockdown path and the open windows belong to the port layer and not to a tree, so they
// outlast a scan and have to be put back after a test.
constexpr uint32_t CARD_ID = 0x261510B5;
constexpr uint32_t ENABLE = PCI_CONFIG_ENABLE;

// Joins two bytes low byte first, as the window file holds a register: 0x60 then 0x0F gives
// 0x0F60. A file that is too short makes `at` throw, which fails the test.
uint16_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

int32_t base_of(int32_t card) {
    // No test expects a base of -7, so a `get_address` that stores nothing shows up as a mismatch.
    int32_t base = -7;
    get_address(card, &base);
    return base;
}

class LinuxPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(linux_ports::set_pci_root(tree.root().c_str()));
        // Pointing the lockdown check into the tree keeps the host's own lockdown state from
        // deciding a test's result.
        ASSERT_TRUE(linux_ports::set_lockdown_file((tree.root() + "/lockdown").c_str()));
    }
    void TearDown() override {
        // Windows stay open across scans, so they are closed here before the next test scans
        // another tree. The fixture's tree is destroyed only after this method, so its files still
        // exist at this point.
        linux_ports::close_windows();
        linux_ports::set_pci_root(linux_ports::DEFAULT_PCI_ROOT);
        linux_ports::set_lockdown_file(linux_ports::DEFAULT_LOCKDOWN_FILE);
    }

    FakeSysfs tree;
};

TEST_F(LinuxPortsTest, OneCardIsFoundAndInitialisedThroughItsWindow) {
    // Bit 0 of a BAR marks I/O space and is not part of the address, so 0xE001 means base 0xE000.
    // The 0xAA fill makes a register that initialisation leaves alone readable as 0xAAAA.
    tree.add_card("0000:01:00.0", 0x0000E001, 0xAA);
    ASSERT_EQ(kmc2615_initial(), 1);
    EXPECT_EQ(base_of(0), 0xE000);

    // The plain window file keeps the last value written at each register.
    const auto window = tree.read("0000:01:00.0", "resource3");
    ASSERT_EQ(window.size(), 16u);
    EXPECT_EQ(word_at(window, 0), 0x0F60);   // WR0: the last command, CMD_EXT_CONFIG
    EXPECT_EQ(word_at(window, 2), 0x0000);   // WR1
    EXPECT_EQ(word_at(window, 4), 0x0040);   // WR2
    EXPECT_EQ(word_at(window, 6), 0x0000);   // WR3
    EXPECT_EQ(word_at(window, 8), 0x0000);   // WR4
    EXPECT_EQ(word_at(window, 10), 0xAAAA);  // WR5 is not written
    EXPECT_EQ(word_at(window, 12), 0x0001);  // WR6
    EXPECT_EQ(word_at(window, 14), 0x0000);  // WR7
    EXPECT_EQ(port_read(0xE004, 2), 0x0040u);
}

// The cards are added out of order, with a function of another identity between them. Sorted by
// bus and device, 00:09 becomes card 0, 00:0c card 1 and 01:00 card 2; the function at 00:0a takes
// no number.
TEST_F(LinuxPortsTest, CardsAreNumberedInBusOrderWhateverTheFolderOrder) {
    tree.add_card("0000:01:00.0", 0xD001);
    tree.add_card("0000:00:0c.0", 0xC001);
    tree.add_function("0000:00:0a.0", 0x12348086, 0xA001);
    tree.add_card("0000:00:09.0", 0xB001);
    ASSERT_EQ(kmc2615_initial(), 3);
    EXPECT_EQ(base_of(0), 0xB000);
    EXPECT_EQ(base_of(1), 0xC000);
    EXPECT_EQ(base_of(2), 0xD000);
}

// Each case adds one bad entry carrying the card's identity at a place the
// scan would reach before the good card at 0000:02:00.0; the scan must pass
// over it.
struct BadEntry {
    const char* what;
    // Runs on a tree that already holds the good card, so it can add an entry or spoil a file.
    std::function<void(FakeSysfs&)> make;
};

TEST_F(LinuxPortsTest, EntriesThatCannotBeReadAreSkipped) {
    const auto card_config = config_bytes(CARD_ID, 0xC001);
    const std::string good_resource = FakeSysfs::resource_text(0xC000, 0xC00F, 0x40101);
    // The bad entry gets BAR3 0xC001 while the good card has 0xD001, so the base tells which of
    // the two was taken if the scan accepts the wrong one.
    const auto make_card = [&](FakeSysfs& t, const std::string& name) { t.add_card(name, 0xC001); };
    const std::vector<BadEntry> cases = {
        {"resource cut in the BAR3 line",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             // A resource line is 57 characters: three fields of 18, two spaces and a newline.
             // BAR3 is the fourth line and starts at 3 * 57 = 171; 20 characters more keep its
             // start address and cut it in the end address.
             t.write_text("0000:00:05.0", "resource", good_resource.substr(0, 3 * 57 + 20));
         }},
        {"resource of three lines",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             t.write_text("0000:00:05.0", "resource", good_resource.substr(0, 3 * 57));
         }},
        {"resource with a non-hex field",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             std::string text = good_resource;
             // Index 5 of the BAR3 line falls among the digits of the start address, after the
             // "0x".
             text[3 * 57 + 5] = 'g';
             t.write_text("0000:00:05.0", "resource", text);
         }},
        {"resource missing",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             unlink(t.path("0000:00:05.0", "resource").c_str());
         }},
        {"config of 32 bytes",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             // 32 bytes still hold both the identity at 0x00 and BAR3 at 0x1C to 0x1F, so the
             // entry has to be refused for its length and not for a missing value.
             t.write("0000:00:05.0", "config", config_bytes(CARD_ID, 0xC001, 32));
         }},
        {"config of 63 bytes",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             // One byte short of the 64-byte standard PCI header.
             t.write("0000:00:05.0", "config", config_bytes(CARD_ID, 0xC001, 63));
         }},
        {"config empty",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             t.write("0000:00:05.0", "config", {});
         }},
        {"config missing",
         [&](FakeSysfs& t) {
             make_card(t, "0000:00:05.0");
             unlink(t.path("0000:00:05.0", "config").c_str());
         }},
        {"non-numeric name", [&](FakeSysfs& t) { make_card(t, "junk"); }},
        {"non-hex bus", [&](FakeSysfs& t) { make_card(t, "0000:zz:00.0"); }},
        {"upper-case hex", [&](FakeSysfs& t) { make_card(t, "0000:00:0A.0"); }},
        {"domain 1", [&](FakeSysfs& t) { make_card(t, "0001:00:05.0"); }},
        {"device 0x20", [&](FakeSysfs& t) { make_card(t, "0000:00:20.0"); }},
        {"function 8", [&](FakeSysfs& t) { make_card(t, "0000:00:05.8"); }},
        {"name too long", [&](FakeSysfs& t) { make_card(t, "0000:00:05.00"); }},
        {"name too short", [&](FakeSysfs& t) { make_card(t, "0000:0:05.0"); }},
        {"plain file", [&](FakeSysfs& t) { t.write_text("0000:00:05.0", "", "x"); }},
    };
    for (const BadEntry& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case keeps one bad entry from affecting the next.
        FakeSysfs t;
        ASSERT_TRUE(linux_ports::set_pci_root(t.root().c_str()));
        t.add_card("0000:02:00.0", 0xD001);
        c.make(t);
        EXPECT_EQ(kmc2615_initial(), 1);
        // The count alone would not do: a scan that took the bad entry and lost the good card
        // would also report 1.
        EXPECT_EQ(base_of(0), 0xD000);
        linux_ports::close_windows();
    }
}

TEST_F(LinuxPortsTest, MissingOrUnreadableTreeRefusesPortAccess) {
    tree.add_card("0000:01:00.0", 0xE001);
    ASSERT_EQ(kmc2615_initial(), 1);

    ASSERT_TRUE(linux_ports::set_pci_root((tree.root() + "/absent").c_str()));
    EXPECT_EQ(kmc2615_initial(), -1);

    FakeSysfs flat;
    // The `devices` folder has to go before a plain file can take its name, and `rmdir` works only
    // while it is empty. If it stayed, the `fopen` below would fail and the assertion after it
    // would stop the test.
    rmdir(flat.path("").c_str());
    std::FILE* f = std::fopen((flat.root() + "/devices").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_TRUE(linux_ports::set_pci_root(flat.root().c_str()));
    EXPECT_EQ(kmc2615_initial(), -1);

    // The former scan stays in force, and so does its window.
    EXPECT_EQ(g_state.card_count.load(), 1);
    // 0xE008 is offset 8 of the first tree's card. Finding the value in that tree's file shows
    // that neither failed scan closed or replaced the window.
    SetPortVal(0xE008, 0x1234, 2);
    EXPECT_EQ(word_at(tree.read("0000:01:00.0", "resource3"), 8), 0x1234);
}

// Unlike an unreadable entry, which is passed over, a function recognised as the card but without
// a usable window makes the whole scan return -1. Each case spoils one thing on a card that is
// otherwise good.
TEST_F(LinuxPortsTest, CardWhoseWindowCannotBeDrivenFailsTheScan) {
    const char* name = "0000:01:00.0";
    const std::vector<BadEntry> cases = {
        {"a kernel driver bound",
         [&](FakeSysfs& t) {
             // `symlink` does not check its target. A failed assertion here leaves only the
             // lambda, not the test.
             ASSERT_EQ(symlink("../../drivers/x", t.path(name, "driver").c_str()), 0);
         }},
        {"window file missing", [&](FakeSysfs& t) { unlink(t.path(name, "resource3").c_str()); }},
        {"window file not openable for writing",
         [&](FakeSysfs& t) {
             unlink(t.path(name, "resource3").c_str());
             // Opening a folder for writing fails even for root, whom permission bits on a plain
             // file would not stop.
             mkdir(t.path(name, "resource3").c_str(), 0755);
         }},
        {"kernel locked down",
         [&](FakeSysfs& t) {
             // The brackets mark the mode in force, here integrity. The folder ".." leads from
             // `devices` up to the root, where the lockdown file lies.
             t.write_text("..", "lockdown", "none [integrity] confidentiality\n");
         }},
        {"BAR3 resource not I/O",
         [&](FakeSysfs& t) {
             t.write_text(name, "resource", FakeSysfs::resource_text(0xE000, 0xE00F, 0x40200));
         }},
        {"BAR3 resource elsewhere",
         [&](FakeSysfs& t) {
             t.write_text(name, "resource", FakeSysfs::resource_text(0xD000, 0xD00F, 0x40101));
         }},
        {"BAR3 resource shorter than the window",
         [&](FakeSysfs& t) {
             // 0xE000 to 0xE007 is 8 ports, half of the 16 the window needs.
             t.write_text(name, "resource", FakeSysfs::resource_text(0xE000, 0xE007, 0x40101));
         }},
    };
    for (const BadEntry& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSysfs t;
        ASSERT_TRUE(linux_ports::set_pci_root(t.root().c_str()));
        ASSERT_TRUE(linux_ports::set_lockdown_file((t.root() + "/devices/../lockdown").c_str()));
        t.add_card(name, 0xE001);
        c.make(t);
        EXPECT_EQ(kmc2615_initial(), -1);
        linux_ports::close_windows();
    }
}

// The counterpart of the locked-down case: the file is there in both, so the bracketed word has to
// decide and not the file's presence.
TEST_F(LinuxPortsTest, LockdownNoneLeavesTheWindowUsable) {
    tree.add_card("0000:01:00.0", 0xE001);
    tree.write_text("..", "lockdown", "[none] integrity confidentiality\n");
    EXPECT_EQ(kmc2615_initial(), 1);
}

TEST_F(LinuxPortsTest, ConfigurationReadsComeFromTheConfigFiles) {
    tree.add_card("0000:01:00.0", 0xE001);
    tree.add_function("0000:00:1f.3", 0x0000ABCD, 0);
    // Returns 0 for success, not the number of cards: the tree holds one.
    ASSERT_EQ(linux_ports::enumerate(), 0);

    EXPECT_EQ(config_read(config_address(1, 0, 0, 0x00)), CARD_ID);
    EXPECT_EQ(config_read(config_address(1, 0, 0, 0x1C)), 0xE001u);
    EXPECT_EQ(config_read(config_address(1, 0, 0, 0x2C)), 0x12345678u);
    EXPECT_EQ(config_read(config_address(1, 0, 0, 0x1E)), 0xE001u);  // dword-aligned
    EXPECT_EQ(config_read(config_address(0, 0x1F, 3, 0x00)), 0x0000ABCDu);
    EXPECT_EQ(config_read(config_address(1, 0, 1, 0x00)), 0xFFFFFFFFu);  // absent
    // The function exists, but without the enable bit the address selects no configuration access,
    // so the read gives all ones. The address is latched all the same, as the next line checks.
    EXPECT_EQ(config_read(config_address(1, 0, 0, 0x00) & ~ENABLE), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0xCF8, 4), config_address(1, 0, 0, 0x00) & ~ENABLE);
    SetPortVal(0xCF8, 0xFFFF, 2);  // only 32-bit writes latch an address
    EXPECT_EQ(port_read(0xCF8, 4), config_address(1, 0, 0, 0x00) & ~ENABLE);

    // Configuration space is never written.
    SetPortVal(0xCF8, config_address(1, 0, 0, 0x1C), 4);
    // Writing all ones to a BAR is the usual way to ask for its size, and on a real card it would
    // change the register. Here the file has to keep its bytes.
    SetPortVal(0xCFC, 0xFFFFFFFF, 4);
    EXPECT_EQ(tree.read("0000:01:00.0", "config"), config_bytes(CARD_ID, 0xE001));
}

// A configuration read takes two steps, address then data, and another thread can come between
// them. The barrier forces that order: a latches bus 1, b latches bus 2, then both read. With one
// shared latch, a would read the absent bus 2 and get all ones instead of the identity.
TEST_F(LinuxPortsTest, ConfigurationAddressIsLatchedPerThread) {
    tree.add_card("0000:01:00.0", 0xE001);
    ASSERT_EQ(linux_ports::enumerate(), 0);
    std::barrier sync(2);
    uint32_t card_thread = 0;
    uint32_t other_thread = 0;
    std::thread a([&] {
        SetPortVal(0xCF8, config_address(1, 0, 0, 0), 4);
        sync.arrive_and_wait();  // b latches its address
        sync.arrive_and_wait();
        GetPortVal(0xCFC, &card_thread, 4);
    });
    std::thread b([&] {
        sync.arrive_and_wait();
        SetPortVal(0xCF8, config_address(2, 0, 0, 0), 4);
        sync.arrive_and_wait();
        GetPortVal(0xCFC, &other_thread, 4);
    });
    a.join();
    b.join();
    EXPECT_EQ(card_thread, CARD_ID);
    EXPECT_EQ(other_thread, 0xFFFFFFFFu);
}

TEST_F(LinuxPortsTest, WindowAccessesKeepTheirWidthAndOffset) {
    tree.add_card("0000:01:00.0", 0xE001);
    ASSERT_EQ(kmc2615_initial(), 1);
    // Stored low byte first at offsets 12 to 15 as 44 33 22 11, so the word at offset 14 reads
    // back as 0x1122.
    SetPortVal(0xE00C, 0x11223344, 4);
    SetPortVal(0xE003, 0xA5, 1);
    const auto window = tree.read("0000:01:00.0", "resource3");
    EXPECT_EQ(window.at(3), 0xA5);
    EXPECT_EQ(window.at(12), 0x44);
    EXPECT_EQ(window.at(15), 0x11);
    EXPECT_EQ(port_read(0xE00E, 2), 0x1122u);
    EXPECT_EQ(port_read(0xE00C, 4), 0x11223344u);
    EXPECT_EQ(port_read(0xE003, 1), 0xFFFFFFA5u);  // byte reads are sign-extended
    // An access the window file refuses (past its end) reads all ones.
    EXPECT_EQ(port_read(0xE00F, 2), 0xFFFFu);
}

TEST_F(LinuxPortsTest, PortsOfNoCardReadAllOnesAndTakeNoWrite) {
    tree.add_card("0000:01:00.0", 0xE001);
    ASSERT_EQ(kmc2615_initial(), 1);
    // Taken after the scan, because initialisation itself writes to the window.
    const auto before = tree.read("0000:01:00.0", "resource3");
    // All ones at each width, but returned differently: a byte is sign-extended to 32 bits, while
    // a word leaves the upper half zero.
    EXPECT_EQ(port_read(0x0080, 1), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0x0080, 2), 0x0000FFFFu);
    EXPECT_EQ(port_read(0x0080, 4), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0xE010, 2), 0x0000FFFFu);  // just past the window
    EXPECT_EQ(port_read(0xCFD, 1), 0xFFFFFFFFu);   // not a 32-bit access
    SetPortVal(0xE010, 0x1234, 2);
    // The two ports just below the window, 0xDFFE and 0xDFFF; 0xE010 above is the first one past
    // it.
    SetPortVal(0xDFFE, 0x1234, 2);
    SetPortVal(0x0080, 0x12, 1);
    EXPECT_EQ(tree.read("0000:01:00.0", "resource3"), before);
}

TEST_F(LinuxPortsTest, RescanKeepsTheWindowOpen) {
    tree.add_card("0000:01:00.0", 0xE001);
    ASSERT_EQ(kmc2615_initial(), 1);
    ASSERT_EQ(kmc2615_initial(), 1);
    SetPortVal(0xE008, 0x0102, 2);
    EXPECT_EQ(word_at(tree.read("0000:01:00.0", "resource3"), 8), 0x0102);
}

// A rescan that finds the card's ports on another function resets that card
// through its own window; the former window, still open during the scan,
// takes nothing more.
TEST_F(LinuxPortsTest, RescanResetsThroughTheNewWindow) {
    tree.add_card("0000:01:00.0", 0xE001);
    ASSERT_EQ(kmc2615_initial(), 1);
    // The function keeps its ports but loses the card's identity, so the next scan no longer
    // counts it as a card.
    tree.write("0000:01:00.0", "config", config_bytes(0x12345678, 0xE001));
    const auto former = tree.read("0000:01:00.0", "resource3");
    // Both functions now claim the same ports, so only the files can tell which window a write
    // went through. The 0xAA fill shows that the 0x0F60 checked below came from the new scan.
    tree.add_card("0000:02:00.0", 0xE001, 0xAA);
    ASSERT_EQ(kmc2615_initial(), 1);
    EXPECT_EQ(word_at(tree.read("0000:02:00.0", "resource3"), 0), 0x0F60);
    SetPortVal(0xE008, 0x0102, 2);
    EXPECT_EQ(word_at(tree.read("0000:02:00.0", "resource3"), 8), 0x0102);
    EXPECT_EQ(tree.read("0000:01:00.0", "resource3"), former);
}

TEST_F(LinuxPortsTest, TooLongRootIsRefused) {
    // Longer than the 4096 bytes Linux allows for a path.
    const std::string path(5000, 'a');
    EXPECT_FALSE(linux_ports::set_pci_root(path.c_str()));
    EXPECT_FALSE(linux_ports::set_pci_root(nullptr));
    tree.add_card("0000:01:00.0", 0xE001);
    EXPECT_EQ(kmc2615_initial(), 1);  // the root set before is kept
}

}  // namespace
}  // namespace kmc::test
