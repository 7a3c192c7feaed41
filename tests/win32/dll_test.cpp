// KMC2615.dll as an application loads it: its export table against the
// module definition, the libraries it needs, every export called before
// kmc2615_initial through a thunk that measures the stack bytes it removes,
// and the port instructions behind the port primitives.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "def_exports.h"
#include "export_rows.h"
#include "kmc2615.h"
#include "measured_call.h"
#include "port_trap.h"

namespace {

// Loads the library at the first use and keeps it loaded for the rest of the run. A failed load is
// remembered as null, which is why tests that read the image assert on dll() first.
HMODULE dll() {
    static const HMODULE module = LoadLibraryA("KMC2615.dll");
    return module;
}

// An export as a function pointer of its prototype in kmc2615.h.
template <class Function>
Function export_of(const char* name) {
    // name must be the exported spelling, decoration included, such as _GetPortVal@12; an unknown
    // name gives null. The step through void* avoids a compiler warning about casting between
    // unrelated function types.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll(), name)));
}

// A module handle is the address at which the image is mapped, so adding a relative virtual
// address gives a usable pointer. File offsets would not work here.
template <class T>
const T* at_rva(DWORD rva) {
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(dll()) + rva);
}

// Follows the headers of the mapped image: the DOS header at offset 0 gives the position of the NT
// headers, whose optional header holds the directory table. The 32-bit structure is required,
// since the 64-bit one has a different layout. entry is not range-checked.
const IMAGE_DATA_DIRECTORY& directory(int entry) {
    const auto* dos = at_rva<IMAGE_DOS_HEADER>(0);
    const auto* nt = at_rva<IMAGE_NT_HEADERS32>(static_cast<DWORD>(dos->e_lfanew));
    return nt->OptionalHeader.DataDirectory[entry];
}

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(DllTest, ExportsExactlyTheNamesOfTheModuleDefinition) {
    ASSERT_NE(dll(), nullptr);
    const auto* exports =
        at_rva<IMAGE_EXPORT_DIRECTORY>(directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    EXPECT_STREQ(at_rva<char>(exports->Name), "KMC2615.dll");
    // The first field counts address slots and the second counts names, so an export without a
    // name makes them differ.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";

    // Multisets keep duplicates, so a name listed twice on one side only is a difference.
    std::multiset<std::string> exported;
    // The table holds relative addresses of the name strings, not the strings themselves.
    const auto* names = at_rva<DWORD>(exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) exported.insert(at_rva<char>(names[i]));
    const std::multiset<std::string> defined(std::begin(DEF_EXPORTS), std::end(DEF_EXPORTS));
    EXPECT_EQ(exported, defined);
    for (const char* name : DEF_EXPORTS) EXPECT_NE(GetProcAddress(dll(), name), nullptr) << name;
}

TEST(DllTest, NeedsOnlyLibrariesOfWindowsItself) {
    ASSERT_NE(dll(), nullptr);
    // Written in capitals because imported names are converted to capitals before the lookup;
    // their case varies between linkers.
    const std::set<std::string> system = {"KERNEL32.DLL", "ADVAPI32.DLL", "MSVCRT.DLL"};
    const auto* import =
        at_rva<IMAGE_IMPORT_DESCRIPTOR>(directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
    // The descriptor array carries no count; an entry whose Name is 0 ends it.
    for (; import->Name != 0; ++import) {
        const std::string name = at_rva<char>(import->Name);
        EXPECT_EQ(system.count(upper(name)), 1u) << "imports " << name;
    }
}

// Every export has a row, and every row names an export.
TEST(DllTest, EveryExportHasARow) {
    // Rows carry the exported, decorated names, so they can be compared directly with the module
    // definition. Checking both directions makes the two sets equal.
    std::set<std::string> rows;
    for (const ExportRow& row : EXPORT_ROWS) {
        EXPECT_TRUE(rows.insert(row.name).second) << "two rows for " << row.name;
    }
    for (const char* name : DEF_EXPORTS) EXPECT_EQ(rows.count(name), 1u) << "no row for " << name;
    const std::set<std::string> defined(std::begin(DEF_EXPORTS), std::end(DEF_EXPORTS));
    for (const std::string& row : rows) {
        EXPECT_EQ(defined.count(row), 1u) << row << " is not exported";
    }
}

TEST(DllTest, EveryExportRemovesExactlyItsArgumentsAndFailsAsBeforeInitial) {
    ASSERT_NE(dll(), nullptr);
    // Must come before the loop: in and out are privileged instructions and would fault in an
    // ordinary process.
    port_trap_install(0);  // the port primitives execute in/out
    for (const ExportRow& row : EXPORT_ROWS) {
        // kmc2615_initial would scan the bus: every other export is called.
        if (std::strcmp(row.name, "kmc2615_initial") == 0) continue;
        const auto* function = reinterpret_cast<const void*>(GetProcAddress(dll(), row.name));
        ASSERT_NE(function, nullptr) << row.name;
        std::vector<uint32_t> words;
        // One slot per argument letter, allocated at full size up front, so the addresses pushed
        // below stay valid.
        std::vector<int32_t> scratch(std::strlen(row.args), 0x5A5A5A5A);
        const double half = 0.5;
        uint32_t half_words[2];
        // Splits the double into its two stack words, low word first as x86 stores it: 0.5 becomes
        // 0 and 0x3FE00000.
        std::memcpy(half_words, &half, sizeof half);
        // Builds the stack image in argument order. The letters "ipd", for example, give 1 + 1 + 2
        // = 4 words, so the callee must remove 16 bytes.
        for (size_t i = 0; row.args[i] != '\0'; ++i) {
            switch (row.args[i]) {
            case 'i':
                words.push_back(0);
                break;
            case 'p':
                words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&scratch[i])));
                break;
            case 'd':
                words.insert(words.end(), std::begin(half_words), std::end(half_words));
                break;
            default:
                FAIL() << row.name << ": argument letter " << row.args[i];
            }
        }
        uint32_t eax = 0;
        const uint32_t removed =
            measured_call(function, words.data(), static_cast<uint32_t>(words.size()), &eax);
        // Also holds for a C-convention export without arguments: no words, no bytes removed.
        EXPECT_EQ(removed, 4 * words.size()) << row.name << " removes " << removed << " bytes";
        // The port primitives return a one-byte boolean: only AL is theirs.
        const bool byte_result = std::strcmp(row.name, "_GetPortVal@12") == 0 ||
                                 std::strcmp(row.name, "_SetPortVal@12") == 0;
        // The upper 24 bits of EAX are unspecified after a one-byte result, so comparing all of it
        // could fail at random.
        const auto result = static_cast<int32_t>(byte_result ? eax & 0xFFu : eax);
        EXPECT_EQ(result, row.before_initial) << row.name;
    }
    port_trap_remove();
}

TEST(DllTest, PortPrimitivesExecuteInAndOutOfTheirWidth) {
    ASSERT_NE(dll(), nullptr);
    const auto get_port = export_of<decltype(&GetPortVal)>("_GetPortVal@12");
    const auto set_port = export_of<decltype(&SetPortVal)>("_SetPortVal@12");
    ASSERT_TRUE(get_port != nullptr && set_port != nullptr);
    // size is what the caller passes and width is what the instruction must use. Sizes 1 and 2 are
    // taken literally; 0, 3, 4 and 255 all lead to a 32-bit access. A byte read is sign-extended,
    // 0xF0 to 0xFFFFFFF0, while a word read is zero-extended, 0xA5F0 to 0x0000A5F0.
    struct Case {
        uint8_t size;
        uint8_t width;
        uint32_t port_value;  // answered by a read, or expected from a write
        uint32_t value;       // stored by a read, or given to a write
    };
    // Reads answer 0xA5A5A5F0 in the width of the instruction.
    const Case reads[] = {{1, 1, 0xF0, 0xFFFFFFF0},
                          {2, 2, 0xA5F0, 0x0000A5F0},
                          {4, 4, 0xA5A5A5F0, 0xA5A5A5F0},
                          {0, 4, 0xA5A5A5F0, 0xA5A5A5F0},
                          {3, 4, 0xA5A5A5F0, 0xA5A5A5F0}};
    // A write sends the low part of the value: 0x12345678 goes out as 0x78 with size 1 and as
    // 0x5678 with size 2.
    const Case writes[] = {{1, 1, 0x78, 0x12345678},
                           {2, 2, 0x5678, 0x12345678},
                           {4, 4, 0x12345678, 0x12345678},
                           {0, 4, 0x12345678, 0x12345678},
                           {255, 4, 0x12345678, 0x12345678}};
    for (const Case& c : reads) {
        // Installed anew for each case, so that the count below covers this one access.
        port_trap_install(0xA5A5A5F0);
        uint32_t value = 0;
        EXPECT_EQ(get_port(0xE00C, &value, c.size), 1);
        EXPECT_EQ(value, c.value) << "size " << int{c.size};
        const PortTrapAccess access = port_trap_last();
        // Exactly one instruction: a wide access must not be split into narrower ones.
        EXPECT_EQ(port_trap_count(), 1);
        EXPECT_EQ(access.port, 0xE00C);
        EXPECT_EQ(access.width, c.width) << "size " << int{c.size};
        EXPECT_FALSE(access.write);
        EXPECT_EQ(access.value, c.port_value);
    }
    for (const Case& c : writes) {
        port_trap_install(0);
        EXPECT_EQ(set_port(0x0CF8, c.value, c.size), 1);
        const PortTrapAccess access = port_trap_last();
        EXPECT_EQ(port_trap_count(), 1);
        EXPECT_EQ(access.port, 0x0CF8);
        EXPECT_EQ(access.width, c.width) << "size " << int{c.size};
        EXPECT_TRUE(access.write);
        EXPECT_EQ(access.value, c.port_value) << "size " << int{c.size};
    }
    port_trap_remove();
}

}  // namespace
