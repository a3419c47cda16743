/*
 * Builds settings objects from registry keys made for the test and checks what the getters return.
 * Each key is filled, read by the constructor and deleted before the results are checked, so the
 * values must come from the object itself. The last test covers the shared instance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "framework/settings/AutoUpdateSettings.h"

namespace {

TEST(AutoUpdateSettings, ReadsTheServerFileAndLocalName) {
    CString subKey;
    // The process id in the key's name keeps test programs running at the same time from deleting
    // each other's values.
    subKey.Format(L"SOFTWARE\\PalmoraTests\\AutoUpdateSettings-%lu", GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const char url[] = "http://updates.example/verinfo.xml";
    // Just the address is written; the file name is left out so that its getter shows what a
    // missing value gives.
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
    // Without a key of its own the installation checks updates with the built-in one.
    PublisherKey publisher;
    ASSERT_TRUE(settings.GetPublisherKey(publisher));
    EXPECT_EQ(0, memcmp(publisher.point, BuiltInPublisherKey().point, sizeof publisher.point));
}

TEST(AutoUpdateSettings, APublisherKeyOfTheInstallation) {
    CString subKey;
    subKey.Format(L"SOFTWARE\\PalmoraTests\\AutoUpdateKey-%lu", GetCurrentProcessId());
    // Runs one round with the given text as the key setting and returns the verdict together with
    // the parsed key. The constructor just stores the text; GetPublisherKey parses it, after the
    // registry key is gone.
    auto settingsWithKey = [&](const char* text) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExA(key, "AU_PublicKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(strlen(text) + 1));
        RegCloseKey(key);
        CAutoUpdateSettings settings(subKey, L"AU_UrlVerInfo", L"AU_Tempfile");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, subKey);
        PublisherKey publisher;
        return std::make_pair(settings.GetPublisherKey(publisher), publisher);
    };
    // 64 + 64 = 128 hex digits make a 64-byte point, and turning the point back into text must
    // give the same digits.
    const CStringA own = CStringA('a', 64) + CStringA('5', 64);
    const auto given = settingsWithKey(own);
    ASSERT_TRUE(given.first);
    EXPECT_STREQ(own, HexText(given.second.point, sizeof given.second.point));
    // A setting that holds no key refuses every update rather than fall back.
    EXPECT_FALSE(settingsWithKey("not a key").first);
}

TEST(AutoUpdateSettings, ProgramInstanceIsOne) {
    EXPECT_EQ(CAutoUpdateSettings::GetInstance(), CAutoUpdateSettings::GetInstance());
}

}  // namespace
