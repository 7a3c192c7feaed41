// The GIVEIO port-access step on a fake Windows. The fake logs the Windows
// calls the step makes, tracks every handle, SID and buffer it hands out,
// and complains when one is given back twice or through the wrong call;
// every test ends with nothing outstanding.
#include "core/port_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kmc::test {
namespace {

using port_access::Handle;
using port_access::Sid;
using Log = std::vector<std::string>;

// SIDs are plain text in this fake, so this must match, character for character, what
// allocate_and_initialize_sid builds from authority 5 and the sub-authorities 32 and 544.
constexpr char ADMINISTRATORS[] = "S-1-5-32-544";

// Handles are invented numbers, while SIDs and buffers are real memory; live_ tracks the three
// kinds together by address. An injected failure returns before anything is handed out or written,
// so a failed call leaves nothing to give back. The public settings must be in place before the
// step runs.
class FakeWindows final : public port_access::WinApi {
public:
    // ---- What this Windows is
    uint32_t platform = 2;
    std::string system_directory = "C:\\WINDOWS\\system32";
    // INSTALLS and the sizes in the install test are worked out from these defaults: three groups
    // need 4 + 8 * 3 = 28 bytes, and the two driver names below need 2 * 36 + 5 + 5 = 82. A change
    // here has to be carried over to both.
    std::vector<std::string> groups = {"S-1-1-0", "S-1-5-32-545", ADMINISTRATORS};
    std::vector<std::string> driver_display_names = {"Beep", "Null"};
    // The occurrence-th call of this name fails ("obtain" for a buffer).
    std::string failing;
    // Counted from 1, and only over calls of the failing name. Later calls of that name succeed
    // again.
    int failing_occurrence = 1;

    // ---- What the step did
    Log calls;  // the Windows calls, in order; closing and releasing aside
    // Sizes asked for through obtain_buffer; a request made to fail is not entered.
    std::vector<uint32_t> buffer_sizes;
    std::vector<std::string> arguments;  // of every call that takes constants

    // Handles, SIDs and buffers not given back.
    std::vector<std::string> outstanding() const {
        // The kinds come out in address order, not in the order they were handed out, because
        // live_ is keyed by pointer. The tests only ask whether the list is empty.
        std::vector<std::string> out;
        for (const auto& [what, kind] : live_) out.push_back(kind);
        return out;
    }

    bool get_version(uint32_t* platform_id) override {
        // call() logs the name before deciding on failure, so a failing call is still the last
        // entry of the expected log.
        if (call("GetVersionExA")) return false;
        *platform_id = platform;
        return true;
    }

    uint32_t get_system_directory(char* buffer, uint32_t size) override {
        if (call("GetSystemDirectoryA")) return 0;
        note("GetSystemDirectoryA size " + std::to_string(size));
        const auto length = static_cast<uint32_t>(system_directory.size());
        // The length leaves out the NUL, so a path fits only when size is greater than length.
        // With 260 bytes, 259 characters fit, while 300 characters return 301 and leave the buffer
        // untouched.
        if (length >= size) return length + 1;  // writes nothing
        std::memcpy(buffer, system_directory.c_str(), length + 1);
        return length;
    }

    Handle create_file(const char* path, uint32_t access, uint32_t share, uint32_t disposition,
                       uint32_t attributes) override {
        // Failure is reported as null here, not as the INVALID_HANDLE_VALUE of the Win32 call.
        if (call("CreateFileA")) return nullptr;
        note("CreateFileA " + std::string(path) + hex(access) + hex(share) + hex(disposition) +
             hex(attributes));
        return hand_out("file");
    }

    void close_handle(Handle handle) override {
        // Service handles are missing from this list on purpose: they go back through
        // close_service_handle, and closing one here fails the test.
        give_back(handle, {"token", "file"}, "CloseHandle");
    }

    Handle open_process_token(uint32_t access) override {
        if (call("OpenProcessToken")) return nullptr;
        note("OpenProcessToken" + hex(access));
        return hand_out("token");
    }

    bool get_token_information(Handle token, uint32_t info_class, void* buffer, uint32_t size,
                               uint32_t* needed) override {
        // An injected failure returns before *needed is written, so the caller learns no size.
        // That differs from the size query below, which also returns false but does report one.
        if (call("GetTokenInformation")) return false;
        expect_live(token, "token", "GetTokenInformation");
        note("GetTokenInformation" + hex(info_class));
        // A 32-bit TOKEN_GROUPS: the count, then a SID pointer and attributes per group.
        const auto required = static_cast<uint32_t>(4 + 8 * groups.size());
        *needed = required;
        // A call with a null or too small buffer is the size query: it fails with *needed set, and
        // the caller is expected to come back with a buffer of that size.
        if (buffer == nullptr || size < required) return false;
        expect_buffer(buffer, size);
        // No bytes are written to the buffer. It is only marked as holding the groups, and the two
        // readers below check the mark and then answer from the groups field.
        filled_[buffer] = "groups";
        return true;
    }

    uint32_t token_group_count(const void* list) override {
        expect_filled(list, "groups");
        return static_cast<uint32_t>(groups.size());
    }

    Sid token_group_sid(const void* list, uint32_t index) override {
        expect_filled(list, "groups");
        // EXPECT_LT records a failure but does not stop, so the next line has to check the index
        // again before using it.
        EXPECT_LT(index, groups.size());
        // These SIDs belong to the list and are not entered in live_, so passing one to free_sid
        // fails the test.
        return index < groups.size() ? const_cast<char*>(groups[index].c_str()) : nullptr;
    }

    Sid allocate_and_initialize_sid(const uint8_t (&authority)[6], uint8_t count,
                                    const uint32_t (&sub_authorities)[8]) override {
        if (call("AllocateAndInitializeSid")) return nullptr;
        // The text is built from the last authority byte. Authority {0, 0, 0, 0, 0, 5} with count
        // 2 and sub-authorities 32 and 544 gives S-1-5-32-544. A question mark added below makes
        // the text equal to none of the groups the tests use.
        std::string text = "S-1-" + std::to_string(authority[5]);
        for (int i = 0; i < 5; ++i) {
            if (authority[i] != 0) text += "?";  // an authority beyond 255
        }
        for (uint8_t i = 0; i < count; ++i) text += "-" + std::to_string(sub_authorities[i]);
        for (int i = count; i < 8; ++i) {
            if (sub_authorities[i] != 0) text += "?";  // a stray sub-authority
        }
        // The string sits behind a unique_ptr so that its characters stay put when sids_ grows; a
        // short std::string stored directly would move with the vector. Freed SIDs stay here until
        // the fake is destroyed, so their addresses are not reused and a second free is noticed.
        sids_.push_back(std::make_unique<std::string>(text));
        char* sid = sids_.back()->data();
        live_[sid] = "SID";
        return sid;
    }

    bool equal_sid(Sid a, Sid b) override {
        // Logged without call(), so this comparison cannot be made to fail through the failing
        // field. The log gets one entry per group compared, which shows where the search stopped.
        calls.emplace_back("EqualSid");
        return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
    }

    void free_sid(Sid sid) override { give_back(sid, {"SID"}, "FreeSid"); }

    Handle open_sc_manager(uint32_t access) override {
        if (call("OpenSCManagerA")) return nullptr;
        note("OpenSCManagerA" + hex(access));
        return hand_out("service manager");
    }

    bool enum_services_status(Handle manager, uint32_t type, uint32_t state, void* buffer,
                              uint32_t size, uint32_t* needed, uint32_t* returned) override {
        if (call("EnumServicesStatusA")) return false;
        expect_live(manager, "service manager", "EnumServicesStatusA");
        // The size is noted as well, so a test can tell the size query (0) from the real request
        // (82 with the default names).
        note("EnumServicesStatusA" + hex(type) + hex(state) + " size " + std::to_string(size));
        // A 32-bit ENUM_SERVICE_STATUSA is 36 bytes; the names follow the array.
        auto required = static_cast<uint32_t>(36 * driver_display_names.size());
        // Each name takes its characters and a NUL: Beep and Null add 5 bytes each to the 72 of
        // the array. With no drivers the required size is 0, and a null buffer still makes the
        // call fail.
        for (const std::string& name : driver_display_names) {
            required += static_cast<uint32_t>(name.size() + 1);
        }
        *needed = required;
        *returned = 0;
        // *returned stays 0 on this path, and the real count is set only once the list counts as
        // written.
        if (buffer == nullptr || size < required) return false;
        expect_buffer(buffer, size);
        filled_[buffer] = "services";
        *returned = static_cast<uint32_t>(driver_display_names.size());
        return true;
    }

    const char* service_display_name(const void* services, uint32_t index) override {
        expect_filled(services, "services");
        EXPECT_LT(index, driver_display_names.size());
        // The bounds check is repeated because the expectation above does not end the call.
        return index < driver_display_names.size() ? driver_display_names[index].c_str() : nullptr;
    }

    Handle create_service(Handle manager, const char* name, const char* display_name,
                          uint32_t access, uint32_t type, uint32_t start, uint32_t error_control,
                          const char* path) override {
        if (call("CreateServiceA")) return nullptr;
        expect_live(manager, "service manager", "CreateServiceA");
        // Names, numbers and path go into one string in parameter order, so a swapped or changed
        // constant shows up as a different text.
        note("CreateServiceA " + std::string(name) + " " + display_name + hex(access) + hex(type) +
             hex(start) + hex(error_control) + " " + path);
        return hand_out("service");
    }

    Handle open_service(Handle manager, const char* name, uint32_t access) override {
        if (call("OpenServiceA")) return nullptr;
        expect_live(manager, "service manager", "OpenServiceA");
        note("OpenServiceA " + std::string(name) + hex(access));
        return hand_out("service");
    }

    bool start_service(Handle service) override {
        if (call("StartServiceA")) return false;
        expect_live(service, "service", "StartServiceA");
        return true;
    }

    void close_service_handle(Handle handle) override {
        give_back(handle, {"service manager", "service"}, "CloseServiceHandle");
    }

    void* obtain_buffer(uint32_t size) override {
        // Uses fails() instead of call(): buffers are not Windows calls, so a refused one leaves
        // no entry in calls, and the expected log ends with the Windows call before it.
        if (fails("obtain")) return nullptr;
        buffer_sizes.push_back(size);
        // A request for 0 bytes gets one byte of storage, while sizes_ keeps the 0 that was asked
        // for, so a caller claiming more room than it requested is still caught.
        buffers_[next_buffer_] = std::make_unique<std::byte[]>(size == 0 ? 1 : size);
        void* buffer = buffers_[next_buffer_++].get();
        live_[buffer] = "buffer";
        sizes_[buffer] = size;
        return buffer;
    }

    void release_buffer(void* buffer) override {
        give_back(buffer, {"buffer"}, "release_buffer");
        // Dropping the mark makes a read of the list after its release fail. The storage itself
        // stays in buffers_, so the address is not handed out again and a second release is
        // noticed.
        filled_.erase(buffer);
    }

private:
    // An entry exists from handing out to giving back, so whatever is left here at the end of a
    // test is a leak.
    std::map<const void*, std::string> live_;  // what it is, while handed out
    std::map<const void*, std::string> filled_;
    std::map<const void*, uint32_t> sizes_;
    std::map<int, std::unique_ptr<std::byte[]>> buffers_;
    std::vector<std::unique_ptr<std::string>> sids_;
    std::map<std::string, int> occurrences_;
    // The first handle handed out is 0x1010. Handles are only compared, not dereferenced, and the
    // number only grows, so a closed handle does not become live again.
    uintptr_t next_handle_ = 0x1000;
    int next_buffer_ = 0;

    // The # flag puts 0x before non-zero values only, so 8 becomes 0x8 but zero is a bare 0, as in
    // the CreateFileA line of the install test. The leading space separates the values.
    static std::string hex(uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, " %#x", v);
        return text;
    }
    bool fails(const std::string& name) {
        // The counter moves only when the name matches, because the comparison comes first. With
        // failing_occurrence 2, the first matching call counts 1 and passes, and the second counts
        // 2 and fails.
        return name == failing && ++occurrences_[name] == failing_occurrence;
    }
    bool call(const std::string& name) {
        calls.push_back(name);
        return fails(name);
    }
    void note(const std::string& text) { arguments.push_back(text); }

    Handle hand_out(const std::string& kind) {
        next_handle_ += 0x10;
        auto* handle = reinterpret_cast<Handle>(next_handle_);
        live_[handle] = kind;
        return handle;
    }
    void give_back(const void* what, const std::vector<std::string>& kinds, const char* by) {
        const auto it = live_.find(what);
        if (it == live_.end()) {
            ADD_FAILURE() << by << " of something not handed out, or given back twice";
            // Without this return the code below would dereference the end iterator.
            return;
        }
        bool right_kind = false;
        for (const std::string& kind : kinds) right_kind = right_kind || kind == it->second;
        EXPECT_TRUE(right_kind) << by << " on a " << it->second;
        // Erased even when given back through the wrong call, so that one mistake is not reported
        // a second time as a leak.
        live_.erase(it);
    }
    void expect_live(const void* what, const std::string& kind, const char* by) const {
        const auto it = live_.find(what);
        EXPECT_TRUE(it != live_.end() && it->second == kind) << by << " without a live " << kind;
    }
    void expect_buffer(const void* buffer, uint32_t size) const {
        expect_live(buffer, "buffer", "a list");
        const auto it = sizes_.find(buffer);
        // Claiming less than was obtained passes; only a claim beyond the obtained size fails.
        EXPECT_TRUE(it != sizes_.end() && it->second >= size) << "a list larger than its buffer";
    }
    void expect_filled(const void* buffer, const std::string& what) const {
        const auto it = filled_.find(buffer);
        EXPECT_TRUE(it != filled_.end() && it->second == what)
            << "reading " << what << " not written";
    }
};

// The calls of a step that finds no driver service, creates it and starts it,
// with the three groups of FakeWindows (Administrators last).
const Log INSTALLS = {"GetVersionExA",
                      "GetSystemDirectoryA",
                      "OpenProcessToken",
                      "GetTokenInformation",
                      "GetTokenInformation",
                      "AllocateAndInitializeSid",
                      "EqualSid",
                      "EqualSid",
                      "EqualSid",
                      "OpenSCManagerA",
                      "EnumServicesStatusA",
                      "EnumServicesStatusA",
                      "CreateServiceA",
                      "OpenServiceA",
                      "StartServiceA",
                      "CreateFileA"};

// INSTALLS up to the occurrence-th call of `name`, included.
Log through(const std::string& name, int occurrence = 1) {
    Log out;
    for (const std::string& call : INSTALLS) {
        out.push_back(call);
        // The count goes down only on a matching name. With GetTokenInformation and 2, the result
        // is the first five calls, ending with the second query of the token.
        if (call == name && --occurrence == 0) return out;
    }
    // Also reached when the name occurs fewer times than asked for.
    ADD_FAILURE() << name << " is not in the installing sequence";
    return out;
}

Log without(Log log, const std::string& name) {
    // Removes every entry equal to the name, not just the first. The log is a copy, so INSTALLS
    // stays intact.
    std::erase(log, name);
    return log;
}

TEST(PortAccessTest, OlderWindowsNeedsNoServiceAndNoFile) {
    FakeWindows win;
    win.platform = 1;  // VER_PLATFORM_WIN32_WINDOWS
    EXPECT_EQ(port_access::enable_port_access(win), 0);
    EXPECT_EQ(win.calls, Log{"GetVersionExA"});
    EXPECT_TRUE(win.outstanding().empty());
}

TEST(PortAccessTest, InstallsStartsAndOpensTheDriver) {
    FakeWindows win;
    EXPECT_EQ(port_access::enable_port_access(win), 0);
    EXPECT_EQ(win.calls, INSTALLS);
    const std::string path = "C:\\WINDOWS\\system32\\kmccard.sys";
    // The numbers stand in parameter order: access, type, start and error control for
    // CreateServiceA; access, share, disposition and attributes for CreateFileA.
    EXPECT_EQ(win.arguments, (std::vector<std::string>{
                                 "GetSystemDirectoryA size 260",
                                 "OpenProcessToken 0x8",
                                 "GetTokenInformation 0x2",
                                 "GetTokenInformation 0x2",
                                 "OpenSCManagerA 0xf003f",
                                 "EnumServicesStatusA 0xb 0x3 size 0",
                                 "EnumServicesStatusA 0xb 0x3 size 82",
                                 "CreateServiceA GIVEIO GIVEIO 0xf01ff 0x1 0x2 0x1 " + path,
                                 "OpenServiceA GIVEIO 0xf01ff",
                                 "CreateFileA \\\\.\\giveio 0x80000000 0 0x3 0x80",
                             }));
    // Each list in a buffer of the size Windows reported for it.
    EXPECT_EQ(win.buffer_sizes, (std::vector<uint32_t>{4 + 8 * 3, 2 * 36 + 5 + 5}));
    EXPECT_TRUE(win.outstanding().empty());
}

TEST(PortAccessTest, AdministratorsAreFoundInAnyNumberOfGroups) {
    // With Administrators behind 200 other groups, the list is far larger than the default one,
    // and a search that stopped early would miss it.
    std::vector<std::string> many(200, "S-1-5-21-1004336348-1177238915-682003330-513");
    many.push_back(ADMINISTRATORS);
    struct Case {
        std::vector<std::string> groups;
        bool admin;
    };
    // The entry S-1-5-32-544-1 begins with the Administrators SID, so a comparison by prefix would
    // wrongly accept it.
    const Case cases[] = {
        {{"S-1-1-0", "S-1-5-32-545"}, false},        {{}, false},  {{ADMINISTRATORS}, true},
        {{"S-1-5-32-544-1", "S-1-5-32-545"}, false}, {many, true},  // a list of 1,612 bytes
    };
    for (const Case& c : cases) {
        FakeWindows win;
        win.groups = c.groups;
        EXPECT_EQ(port_access::is_admin(win), c.admin) << c.groups.size() << " groups";
        // Exactly one buffer per check, sized from the reported need; the empty list still needs
        // the 4 bytes of its count.
        EXPECT_EQ(win.buffer_sizes,
                  std::vector<uint32_t>{static_cast<uint32_t>(4 + 8 * c.groups.size())});
        EXPECT_TRUE(win.outstanding().empty());
    }
}

TEST(PortAccessTest, NonAdministratorFailsBeforeTheServiceManager) {
    FakeWindows win;
    win.groups = {"S-1-1-0", "S-1-5-32-545"};
    EXPECT_EQ(port_access::enable_port_access(win), -1);
    // Both groups are compared before the step gives up, and the log ends there, so the service
    // manager was not opened.
    EXPECT_EQ(win.calls, through("EqualSid", 2));
    EXPECT_TRUE(win.outstanding().empty());
}

TEST(PortAccessTest, AnyFailingStepFailsAndGivesEverythingBack) {
    struct Case {
        const char* failing;
        int occurrence;
        Log calls;
    };
    // The first obtain is the buffer for the groups and the second the one for the services. The
    // logs of those two rows end with the size query that came before the refused buffer.
    const Case cases[] = {
        {"GetSystemDirectoryA", 1, through("GetSystemDirectoryA")},
        {"OpenProcessToken", 1, through("OpenProcessToken")},
        {"GetTokenInformation", 1, through("GetTokenInformation")},  // no size reported
        {"obtain", 1, through("GetTokenInformation")},               // no room for the groups
        {"GetTokenInformation", 2, through("GetTokenInformation", 2)},
        {"AllocateAndInitializeSid", 1, through("AllocateAndInitializeSid")},
        {"OpenSCManagerA", 1, through("OpenSCManagerA")},
        {"obtain", 2, through("EnumServicesStatusA")},  // no room for the services
        {"EnumServicesStatusA", 2, through("EnumServicesStatusA", 2)},
        {"CreateServiceA", 1, through("CreateServiceA")},
        {"OpenServiceA", 1, through("OpenServiceA")},
        {"StartServiceA", 1, through("StartServiceA")},
        {"CreateFileA", 1, INSTALLS},  // the device is missing
    };
    for (const Case& c : cases) {
        // A new fake for each case, because the occurrence counts are kept in the object.
        FakeWindows win;
        win.failing = c.failing;
        win.failing_occurrence = c.occurrence;
        EXPECT_EQ(port_access::enable_port_access(win), -1) << c.failing << " #" << c.occurrence;
        EXPECT_EQ(win.calls, c.calls) << c.failing << " #" << c.occurrence;
        EXPECT_TRUE(win.outstanding().empty()) << c.failing << " #" << c.occurrence;
    }
}

TEST(PortAccessTest, AServiceShownAsGiveioInAnyCaseCountsAsInstalled) {
    struct Case {
        std::vector<std::string> display_names;
        bool installed;
    };
    // The third row has a longer name, a shorter one and one with an extra first character: only a
    // match of the whole name counts.
    const Case cases[] = {
        {{"Beep", "giveio"}, true},
        {{"GIVEIO"}, true},
        {{"GiveIo", "Null"}, true},
        {{"GIVEIO2", "GIVE", "xGIVEIO"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        FakeWindows win;
        win.driver_display_names = c.display_names;
        EXPECT_EQ(port_access::enable_port_access(win), 0);
        // The service manager is opened and queried in both situations, so the expected log starts
        // from the full sequence and loses only the three calls that set up the service.
        Log expected = INSTALLS;
        if (c.installed) {  // neither created, nor opened, nor started; the device is opened
            for (const char* call : {"CreateServiceA", "OpenServiceA", "StartServiceA"}) {
                expected = without(expected, call);
            }
        }
        EXPECT_EQ(win.calls, expected) << c.display_names.size() << " services";
        EXPECT_TRUE(win.outstanding().empty());
    }
}

TEST(PortAccessTest, TheDriverPathIsWholeOrNotAtAll) {
    struct Case {
        size_t directory_length;
        int result;
    };
    // "\kmccard.sys" takes 12 characters and the terminating NUL one of the 260.
    const Case cases[] = {{247, 0}, {248, -1}, {259, -1}, {300, -1}};
    // 247 + 12 + 1 = 260 just fits, and 248 is one too many. At 259 the directory alone still fits
    // but the file name does not, and at 300 the fake writes nothing at all.
    for (const Case& c : cases) {
        FakeWindows win;
        // The prefix is three characters long, so the whole directory has exactly the length asked
        // for.
        win.system_directory = "C:\\" + std::string(c.directory_length - 3, 'd');
        EXPECT_EQ(port_access::enable_port_access(win), c.result) << c.directory_length;
        if (c.result == 0) {
            const std::string expected = "CreateServiceA GIVEIO GIVEIO 0xf01ff 0x1 0x2 0x1 " +
                                         win.system_directory + "\\kmccard.sys";
            EXPECT_NE(std::find(win.arguments.begin(), win.arguments.end(), expected),
                      win.arguments.end());
        } else {
            // A path that does not fit stops the step before the token is opened, so nothing has
            // been handed out yet.
            EXPECT_EQ(win.calls, through("GetSystemDirectoryA"));
        }
        EXPECT_TRUE(win.outstanding().empty());
    }
}

}  // namespace
}  // namespace kmc::test
