/*
 * Runs the registry functions against the keys they name while a CRegistryRedirect object is in
 * scope. Each test stops unless the redirect reports itself active, before anything is read or
 * written.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "RegistryRedirect.h"
#include "fwinfo/FwRegistry.h"

namespace {

TEST(FwRegistry, VersionInfoLocationHasDefaultsForMissingOrEmptyValues) {
    CRegistryRedirect registry;
    ASSERT_TRUE(registry.IsActive());
    // The test has written nothing yet, so both fields must come from the defaults.
    FwVersionInfoLocation location = ReadFwVersionInfoLocation();
    EXPECT_EQ(location.url, CString(kFwUpdateServer) + L"/Tapdeck/verinfo_hw.xml");
    EXPECT_EQ(location.fileName, L"verinfo_hw_tf.xml");

    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, L"Software\\OSTREL\\Tapdeck", L"FU_UrlVerInfo",
                               L"http://127.0.0.1:8080/hw.xml");
    // One value is set and the other empty in the same read, which shows that each field falls
    // back on its own.
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, L"Software\\OSTREL\\Tapdeck", L"FU_Tempfile", L"");
    location = ReadFwVersionInfoLocation();
    EXPECT_EQ(location.url, L"http://127.0.0.1:8080/hw.xml");
    EXPECT_EQ(location.fileName, L"verinfo_hw_tf.xml");
}

TEST(FwRegistry, SkipMarkGoesToTheThreeProducts) {
    CRegistryRedirect registry;
    ASSERT_TRUE(registry.IsActive());
    ASSERT_TRUE(WriteSkipAutoUpdate());
    for (const wchar_t* subKey :
         {L"Software\\OSTREL\\Tapdeck", L"Software\\OSTREL\\Lumbra", L"Software\\OSTREL\\Kelvo"}) {
        DWORD value = 0, size = sizeof(value), type = 0;
        // RRF_RT_REG_DWORD makes the call fail for a value of another type, so success proves the
        // type as well as the presence.
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, subKey, L"SKIPAU", RRF_RT_REG_DWORD, &type, &value, &size),
                  ERROR_SUCCESS)
            << testing::PrintToString(std::wstring(subKey));
        EXPECT_EQ(value, 1u);
    }
}

}  // namespace
