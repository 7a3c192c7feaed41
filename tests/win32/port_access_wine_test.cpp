// The real port-access layer under Wine, in a prefix of its own: a service
// the library creates stays in the prefix's registry. Wine has no GIVEIO
// driver and the system directory holds no kmccard.sys, so the service the
// library creates cannot start, and later the device cannot be opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kmc2615.h"

namespace {

std::string driver_file() {
    char directory[MAX_PATH];
    const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory, length) + "\\kmccard.sys";
}

// Whether the enumeration the library makes lists a driver service shown as `name`.
bool driver_service_listed(SC_HANDLE manager, const char* name) {
    DWORD needed = 0;
    DWORD count = 0;
    EnumServicesStatusA(manager, SERVICE_DRIVER, SERVICE_STATE_ALL, nullptr, 0, &needed, &count,
                        nullptr);
    std::vector<char> buffer(needed);
    auto* services = reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data());
    if (EnumServicesStatusA(manager, SERVICE_DRIVER, SERVICE_STATE_ALL, services, needed, &needed,
                            &count, nullptr) == FALSE) {
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (std::strcmp(services[i].lpDisplayName, name) == 0) return true;
    }
    return false;
}

TEST(PortAccessWineTest, MissingDriverFileFailsInitialisation) {
    const std::string driver = driver_file();
    ASSERT_EQ(GetFileAttributesA(driver.c_str()), INVALID_FILE_ATTRIBUTES) << driver;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(OpenServiceA(manager, "GIVEIO", SERVICE_QUERY_CONFIG), nullptr)
        << "not a fresh prefix";

    // The service is created from the missing file and fails to start.
    EXPECT_EQ(kmc2615_initial(), -1);
    SC_HANDLE service =
        OpenServiceA(manager, "GIVEIO", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
    ASSERT_NE(service, nullptr);
    DWORD needed = 0;
    QueryServiceConfigA(service, nullptr, 0, &needed);
    std::vector<char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    ASSERT_NE(QueryServiceConfigA(service, config, needed, &needed), FALSE);
    EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_KERNEL_DRIVER));
    EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_STREQ(config->lpDisplayName, "GIVEIO");
    EXPECT_STREQ(config->lpBinaryPathName, driver.c_str());
    SERVICE_STATUS status{};
    ASSERT_NE(QueryServiceStatus(service, &status), FALSE);
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    CloseServiceHandle(service);
    EXPECT_TRUE(driver_service_listed(manager, "GIVEIO"));
    CloseServiceHandle(manager);

    // Now the service counts as installed, and the device it would provide
    // is missing: still -1, before any port instruction.
    EXPECT_EQ(kmc2615_initial(), -1);
}

}  // namespace
