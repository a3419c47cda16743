#include <gtest/gtest.h>

#include "framework/settings/AutoUpdateSettings.h"

namespace {

TEST(AutoUpdateSettings, ReadsTheServerFileAndLocalName) {
    CString subKey;
    subKey.Format(L"SOFTWARE\\PalmoraTests\\AutoUpdateSettings-%lu", GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const char url[] = "http://updates.example/verinfo.xml";
    RegSetValueExA(key, "AU_UrlVerInfo", 0, REG_SZ, reinterpret_cast<const BYTE*>(url), sizeof(url));
    RegCloseKey(key);

    CAutoUpdateSettings settings(subKey, L"AU_UrlVerInfo", L"AU_Tempfile");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, subKey);

    EXPECT_STREQ(url, settings.GetVersionInfoUrl());
    // Missing values and the login have no defaults.
    EXPECT_STREQ("", settings.GetVersionInfoFileName());
    EXPECT_STREQ("", settings.GetProxyUserName());
    EXPECT_STREQ("", settings.GetProxyPassword());
    EXPECT_STREQ("", settings.GetTempFolder());
    settings.SetTempFolder("C:\\Temp\\QvAU");
    EXPECT_STREQ("C:\\Temp\\QvAU", settings.GetTempFolder());
}

TEST(AutoUpdateSettings, ProgramInstanceIsOne) {
    EXPECT_EQ(CAutoUpdateSettings::GetInstance(), CAutoUpdateSettings::GetInstance());
}

}  // namespace
