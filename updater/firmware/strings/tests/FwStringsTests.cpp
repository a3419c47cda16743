/*
 * Checks where the updater's texts come from, which language file the settings select and that the
 * window messages are the registered ones. The text tests write small files into a temporary
 * folder and read them back through CStringRSCHelper. The path test works on redirected registry
 * keys, and the message test registers the same names again and compares the numbers.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "LanguageFileBytes.h"
#include "RegistryRedirect.h"
#include "TempFolder.h"
#include "strings/FwNames.h"
#include "strings/FwStrings.h"

namespace {

TEST(FwStrings, EmptyOrMissingFileGivesEveryBuiltInText) {
    CTempFolder folder;
    const CString empty = folder / L"FUM_ENG.dat";
    // A file of zero bytes exists and can be opened, yet Load must refuse it just as it refuses a
    // missing one.
    CTempFolder::WriteBytes(empty, "", 0);
    for (const CString& path : {empty, folder / L"missing.dat"}) {
        fw::CStringRSCHelper table(path);
        EXPECT_FALSE(table.Load());
        for (int id = kFwFirstTextId; id <= kFwLastTextId; ++id) {
            EXPECT_FALSE(table.GetString(id).IsEmpty()) << id;
            // Also shows that the test program has no string resources with these ids, since such
            // a resource would win over the built-in text.
            EXPECT_EQ(table.GetString(id), FwBuiltInText(id)) << id;
        }
    }
    EXPECT_EQ(FwBuiltInText(kFwTextFailed), L"Fail to update.");
    EXPECT_EQ(FwBuiltInText(kFwTextStart), L"Start");
    EXPECT_EQ(FwBuiltInText(kFwTextPrimaryHint), L"Please try again after changing the Primary monitor (Main Display).");
    // The uninstall text names the product and keeps no placeholder.
    EXPECT_EQ(FwBuiltInText(kFwTextUninstallFirst).Find(L"%s"), -1);
    // The product name directly before the full stop shows that Format replaced the placeholder in
    // the right place.
    EXPECT_NE(FwBuiltInText(kFwTextUninstallFirst).Find(L"previous version of Tapdeck."), -1);
    // Placeholders of the texts the dialog formats stay.
    EXPECT_EQ(FwBuiltInText(kFwTextBalloonTitle), L"%s Firmware Update");
}

TEST(FwStrings, FileTextsWinAndMissingOnesFallBack) {
    CTempFolder folder;
    const CString path = folder / L"FUM_FRA.dat";
    // The order of the records matters: 152 comes twice with different texts, so the result shows
    // which one the table keeps.
    WriteLanguageFile(path, {{152, L"D\x00E9marrer"},
                             {161, L"(NULL)"},
                             {153, L""},
                             {300, L"autre texte"},
                             {152, L"second record of 152"}});
    fw::CStringRSCHelper table(path);
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(table.GetString(152), L"D\x00E9marrer");     // the first record of an id wins
    EXPECT_EQ(table.GetString(161), L"Fail to update.");   // "(null)" in any case counts as missing
    EXPECT_EQ(table.GetString(153), L"Cancel");            // so does an empty text
    EXPECT_EQ(table.GetString(154), L"Finish");            // and an id the file lacks
    EXPECT_EQ(table.GetString(300), L"autre texte");       // ids outside the built-in range come from the file
    EXPECT_TRUE(table.GetString(301).IsEmpty());           // or are empty
    // 149 and 180 are the direct neighbours of the range 150..179, where an error of one in the
    // bounds check would show.
    EXPECT_TRUE(table.GetString(149).IsEmpty());
    EXPECT_TRUE(table.GetString(180).IsEmpty());
}

// 101, 106, 113 and 0 have no case of their own and cover the default: English itself, a gap
// between the codes, one past the last and zero.
TEST(FwLanguageFile, NameFollowsTheLanguageCode) {
    const struct {
        DWORD code;
        const wchar_t* name;
    } cases[] = {{100, L"FUM_KOR.dat"}, {101, L"FUM_ENG.dat"}, {102, L"FUM_FRA.dat"}, {103, L"FUM_JPN.dat"},
                 {104, L"FUM_CHN.dat"}, {105, L"FUM_GER.dat"}, {106, L"FUM_ENG.dat"}, {108, L"FUM_CHNTC.dat"},
                 {111, L"FUM_ITA.dat"}, {112, L"FUM_SPA.dat"}, {113, L"FUM_ENG.dat"}, {0, L"FUM_ENG.dat"}};
    for (const auto& c : cases) EXPECT_STREQ(FwLanguageFileName(c.code), c.name) << c.code;
}

TEST(FwLanguageFile, PathJoinsInstallFolderLanguageFolderAndFile) {
    CRegistryRedirect registry;
    // The test writes below HKEY_LOCAL_MACHINE, so it must not go on without the redirection.
    ASSERT_TRUE(registry.IsActive());
    const wchar_t settings[] = L"Software\\OSTREL\\Tapdeck";
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe", L"Path",
                               L"C:\\Program Files\\Tapdeck");
    // No language value and no folder value: English, in "lang".
    EXPECT_EQ(FwLanguageFilePath(), L"C:\\Program Files\\Tapdeck\\lang\\FUM_ENG.dat");

    // Written only after the first expectation, which needs both settings absent.
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, settings, L"FU_LangFolder", L"Languages");
    HKEY key = nullptr;
    // LANG is read as a number, so it is written as a REG_DWORD through the API and not with
    // SetText.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, settings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    const DWORD japanese = 103;
    RegSetValueExW(key, L"LANG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&japanese), sizeof(japanese));
    RegCloseKey(key);
    // The folder value replaces "lang", and code 103 selects the Japanese file.
    EXPECT_EQ(FwLanguageFilePath(), L"C:\\Program Files\\Tapdeck\\Languages\\FUM_JPN.dat");
}

// Windows gives equal names the same number within a session, so registering again here must
// match. The spelling is the identity: "Upadte" has to stay exactly as in kFwUpdateManagerMessage,
// or the numbers differ.
TEST(FwNames, MessagesAreTheSessionsRegisteredOnes) {
    RegisterFwMessages();
    EXPECT_EQ(FwUpdateManagerMessage(), RegisterWindowMessageW(L"Tapdeck FW Upadte Manager IPC Msg"));
    EXPECT_EQ(FwAutoUpdateMessage(), RegisterWindowMessageW(L"Tapdeck AUTOUPDATE Apps IPC Msg"));
    EXPECT_EQ(FwShellMessage(), RegisterWindowMessageW(L"Ostrel, Inc. PalmoUI IPC"));
    EXPECT_EQ(FwProbeMessage(), RegisterWindowMessageW(L"KELVO_PALMORA_FW_UPDATER_ARE_YOU_ME"));
    // Equality alone would also hold if both registrations had failed with 0.
    EXPECT_NE(FwProbeMessage(), 0u);
}

}  // namespace
