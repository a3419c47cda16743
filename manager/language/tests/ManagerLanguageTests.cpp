/*
 * Tests how the manager's language is chosen, loaded and stored. The installer's code comes from a
 * registry key made for the test, the texts from small files in a temporary folder, and the stored
 * name from a profile file there, so the product's own settings are not used. The tests follow the
 * order of use: detect or select a language, load its file, then start up and change it with the
 * options involved. StoredLang reads the profile back to tell a saved choice from one that is
 * merely in memory.
 */
#include "language/ManagerLanguage.h"

#include <gtest/gtest.h>

#include "TestLanguageFile.h"
#include "language/ManagerLanguages.h"

namespace {

constexpr int kGerman = 4;
constexpr int kSpanish = 8;

// Language files in a folder of the test, a product key of its own under
// HKEY_LOCAL_MACHINE (the installer's "LANG") and under HKEY_CURRENT_USER, and the
// options in a profile file of the test.
class ManagerLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the key name keeps two runs of the tests at the same time from sharing
        // a key.
        m_productKey.Format(L"SOFTWARE\\PalmoraTests\\ManagerLanguage-%lu", GetCurrentProcessId());
        // Removes what an interrupted run with the same process id may have left.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_productKey);
        ASSERT_TRUE(CreateDirectoryW(m_temp / L"Lang", nullptr));
        // A prefix set here keeps LoadLanguageFile from looking up the main program's folder.
        m_language.SetFilePrefix(m_temp / L"Lang\\PalmoUI_");
        // Only German and Spanish get a file; selecting another language is how the tests reach a
        // load that fails.
        WriteLanguageFile(m_temp / L"Lang\\PalmoUI_GER.dat", {{1, L"Optionen"}});
        WriteLanguageFile(m_temp / L"Lang\\PalmoUI_SPA.dat", {{1, L"Opciones"}});
        m_profile.SetPath(m_temp / L"Tapdeck.xml");
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_productKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_productKey);
    }

    void SetInstallerLanguage(DWORD code) {
        HKEY key = nullptr;
        // Writing below HKEY_LOCAL_MACHINE needs administrator rights. A failing ASSERT leaves
        // just this helper, and the calling test runs on without the value.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_productKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExW(key, L"LANG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&code), sizeof(code));
        RegCloseKey(key);
    }
    CString StoredLang() {
        // A fresh profile object sees what was written to disk, not the values m_profile holds in
        // memory.
        CXmlProfile disk;
        disk.Load(m_temp / L"Tapdeck.xml");
        return disk.GetString(kOptionSection, L"Lang", L"(missing)");
    }

    CTempFolder m_temp;
    CString m_productKey;
    CLanguageTable m_table;
    // Keeps a pointer to m_table, which is declared before it and so is destroyed after it.
    CManagerLanguage m_language{&m_table, L""};
    CXmlProfile m_profile;
};

TEST(LanguageFilePrefix, FollowsTheProgramFolder) {
    EXPECT_STREQ(L"C:\\Tapdeck\\Lang\\PalmoUI_", LanguageFilePrefix(L"C:\\Tapdeck"));
    EXPECT_STREQ(L"C:\\Tapdeck\\Lang\\PalmoUI_", LanguageFilePrefix(L"C:\\Tapdeck\\"));
}

TEST_F(ManagerLanguageTest, DetectsTheInstallersLanguage) {
    const struct {
        DWORD code;  // 0: no value
        int index;
    } cases[] = {{0, kManagerLanguageEnglish}, {105, kGerman}, {106, 3}, {130, kManagerLanguageEnglish}};
    // The order of the rows matters: code 0 writes nothing, so it must come before the rows that
    // create the value. Code 106 is Russian, which the manager lacks, and gives French, index 3;
    // 130 lies outside 100..122 and gives English.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CManagerLanguage language(&m_table, m_productKey);
        if (c.code) SetInstallerLanguage(c.code);
        language.DetectLanguage();
        EXPECT_EQ(c.index, language.GetSelected());
    }
}

TEST_F(ManagerLanguageTest, SelectsByExactNativeName) {
    const CString german = GetManagerLanguageName(kGerman);
    // An empty name could never be selected, so the checks below would fail for the wrong reason.
    ASSERT_FALSE(german.IsEmpty());
    EXPECT_TRUE(m_language.SelectLanguageByName(german));
    EXPECT_EQ(kGerman, m_language.GetSelected());
    // FALSE here means "already selected", not "unknown name"; the selection stays the same in
    // both cases.
    EXPECT_FALSE(m_language.SelectLanguageByName(german));  // no change

    CString otherCase = german;
    otherCase.MakeUpper();
    // The cast is needed because the list must have one element type, and a bare nullptr has a
    // type of its own.
    for (LPCWSTR name : {otherCase.GetString(), L"Klingon", L"", static_cast<LPCWSTR>(nullptr)}) {
        EXPECT_FALSE(m_language.SelectLanguageByName(name));
        EXPECT_EQ(kGerman, m_language.GetSelected());
    }
}

TEST_F(ManagerLanguageTest, LoadsTheSelectedLanguagesFile) {
    EXPECT_FALSE(m_language.LoadLanguageFile());  // nothing selected yet
    // Without a selection the load returns before it touches the table, so the table is not even
    // marked as loaded.
    EXPECT_FALSE(m_table.IsLoaded());

    m_language.SelectLanguageByName(GetManagerLanguageName(kGerman));
    ASSERT_TRUE(m_language.LoadLanguageFile());
    EXPECT_STREQ(m_temp / L"Lang\\PalmoUI_GER.dat", m_table.GetFileName());
    EXPECT_STREQ(L"Optionen", m_language.GetString(1));

    // A language without its file leaves the table empty.
    m_language.SelectLanguageByName(GetManagerLanguageName(kManagerLanguageEnglish));
    // The German records were removed before the English file was tried, so id 1 must now be empty
    // and not "Optionen".
    EXPECT_FALSE(m_language.LoadLanguageFile());
    EXPECT_EQ(0, m_table.GetCount());
    EXPECT_STREQ(L"", m_language.GetString(1));
}

TEST_F(ManagerLanguageTest, FirstStartStoresTheDetectedLanguage) {
    // Code 112 is Spanish, index 8, one of the two languages that have a file here.
    SetInstallerLanguage(112);
    CManagerOptions options(m_profile, m_productKey);
    CManagerLanguage language(&m_table, m_productKey);
    language.SetFilePrefix(m_temp / L"Lang\\PalmoUI_");

    // With no stored name this detects the language, stores its name, saves, and then loads the
    // file; the four checks below follow those steps.
    language.ChooseStartLanguage(options);
    EXPECT_EQ(kSpanish, language.GetSelected());
    EXPECT_EQ(GetManagerLanguageName(kSpanish), options.Lang);
    EXPECT_EQ(GetManagerLanguageName(kSpanish), StoredLang());
    EXPECT_STREQ(L"Opciones", language.GetString(1));
}

TEST_F(ManagerLanguageTest, StoredLanguageWinsAndAnUnknownOneSelectsNothing) {
    // The installer's code says Spanish throughout, so a result of German or of no selection
    // proves that the stored name came first.
    SetInstallerLanguage(112);
    {
        CManagerOptions options(m_profile, m_productKey);
        options.Lang = GetManagerLanguageName(kGerman);
        m_language.ChooseStartLanguage(options);
        EXPECT_EQ(kGerman, m_language.GetSelected());
        EXPECT_STREQ(L"Optionen", m_language.GetString(1));
    }

    // A name written under another system language matches none of the nine.
    CManagerOptions options(m_profile, m_productKey);
    options.Lang = L"Klingon";
    CLanguageTable table;
    CManagerLanguage language(&table, m_productKey);
    language.SetFilePrefix(m_temp / L"Lang\\PalmoUI_");
    language.ChooseStartLanguage(options);
    // An unknown name does not fall back to the installer's language; the selection stays at -1
    // and no file is loaded.
    EXPECT_EQ(-1, language.GetSelected());
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_STREQ(L"", language.GetString(1));
    EXPECT_STREQ(L"Klingon", options.Lang);
    // Saving happens just in the branch that detects a language, so neither German nor "Klingon"
    // reached the disk.
    EXPECT_STREQ(L"(missing)", StoredLang());  // nothing was saved
}

TEST_F(ManagerLanguageTest, ChangingTheLanguageStoresItsName) {
    CManagerOptions options(m_profile, m_productKey);
    m_language.SelectLanguageByName(GetManagerLanguageName(kGerman));
    m_language.LoadLanguageFile();

    // The three refusals are the current language, 9 as the first index past the end, and -1.
    for (int ignored : {kGerman, kManagerLanguageCount, -1}) {
        EXPECT_FALSE(m_language.ChangeLanguage(ignored, options)) << ignored;
        EXPECT_EQ(kGerman, m_language.GetSelected());
    }
    // A refused change must not save either, so the profile still has no entry.
    EXPECT_STREQ(L"(missing)", StoredLang());

    // Selection, texts and stored name must all have moved together, which is why the three are
    // checked separately.
    ASSERT_TRUE(m_language.ChangeLanguage(kSpanish, options));
    EXPECT_EQ(kSpanish, m_language.GetSelected());
    EXPECT_STREQ(L"Opciones", m_language.GetString(1));
    EXPECT_EQ(GetManagerLanguageName(kSpanish), StoredLang());

    CManagerLanguage withoutTable(nullptr, m_productKey);
    EXPECT_FALSE(withoutTable.ChangeLanguage(kSpanish, options));
    // The missing table is noticed before the selection is set, so it is still -1 after the
    // refusal.
    EXPECT_EQ(-1, withoutTable.GetSelected());
}

}  // namespace
