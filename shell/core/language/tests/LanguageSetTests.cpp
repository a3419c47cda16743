/*
 * Checks the path from an installer code or a stored name to a chosen language and on to its
 * loaded texts. A fake environment replaces the registry and records what it was asked, while the
 * native names come from Windows and the language files from the test program's folder. The
 * fixture gives each test a fresh environment and table; a CLanguageSet is created inside the test
 * and borrows both, so it goes before them.
 */
#include <gtest/gtest.h>

#include <set>

#include "TempFolder.h"
#include "language/FlagImages.h"
#include "language/LanguageSet.h"
#include "language/Languages.h"
#include "profile/XmlProfile.h"

namespace {

class CFakeLanguageEnvironment : public ILanguageEnvironment {
public:
    DWORD ReadInstallerLanguage(LPCWSTR productName) override {
        lastProduct = productName;
        return installerCode;
    }
    CString ReadProgramFolder(LPCWSTR programFileName) override {
        lastProgram = programFileName;
        return folder;
    }
    DWORD installerCode = kInstallerLanguageDefault;
    CString folder;
    CString lastProduct, lastProgram;
};

CString Native(int index) {
    // Stays empty for an index outside 0..9, since the call then leaves name alone.
    CString name;
    GetNativeLanguageNameByIndex(index, name);
    return name;
}

TEST(Languages, InstallerCodes) {
    const struct { DWORD code; int index; } cases[] = {
        {101, 2}, {99, 2}, {200, 2}, {0, 2}, {123, 2}, {102, 3}, {120, 3}, {106, 3}, {122, 3},
        {116, 9}, {100, 7}, {103, 6}, {104, 0}, {105, 4}, {108, 1}, {111, 5}, {112, 8},
    };
    // Covers both edges: 99 and 123 lie just outside 100..122 and give English, while 122 is
    // inside, unlisted, and gives French.
    for (const auto& c : cases) EXPECT_EQ(c.index, LanguageIndexFromInstallerCode(c.code)) << c.code;
}

TEST(Languages, TheTenLanguagesWithNativeNamesAndFlags) {
    const struct { const wchar_t* file; LCID locale; const wchar_t* country; } expected[kLanguageCount] = {
        {L"CHNS", 0x0804, L"CN"}, {L"CHNT", 0x0404, L"TW"}, {L"ENG", 0x0409, L"US"}, {L"FRA", 0x040C, L"FR"},
        {L"GER", 0x0407, L"DE"},  {L"ITA", 0x0410, L"IT"},  {L"JPN", 0x0411, L"JP"}, {L"KOR", 0x0412, L"KR"},
        {L"SPA", 0x0C0A, L"ES"},  {L"POR", 0x0816, L"PT"},
    };
    CStringArray names;
    // An entry put in beforehand shows that the fill appends; it also shifts language i to names[i
    // + 1].
    names.Add(L"kept");
    FillNativeLanguageNames(names);
    ASSERT_EQ(kLanguageCount + 1, names.GetSize());
    std::set<std::wstring> distinct;
    for (int i = 0; i < kLanguageCount; ++i) {
        const LanguageInfo* info = GetLanguageInfo(i);
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ(expected[i].file, info->fileCode);
        EXPECT_EQ(expected[i].locale, info->locale);
        EXPECT_STREQ(expected[i].country, info->countryCode);
        EXPECT_FALSE(names[i + 1].IsEmpty()) << i;
        EXPECT_EQ(names[i + 1], Native(i));
        EXPECT_EQ(names[i + 1], GetNativeLanguageName(info->locale));
        distinct.insert(names[i + 1].Str());
        EXPECT_NE(nullptr, GetFlagImageName(info->countryCode)) << "every language has a flag entry";
    }
    // SetByCode takes the first language whose native name matches, so two equal names would make
    // the later one unreachable.
    EXPECT_EQ(static_cast<size_t>(kLanguageCount), distinct.size());
    EXPECT_STREQ(L"English", Native(2));
    EXPECT_STREQ(L"Deutsch", Native(4));
    EXPECT_EQ(nullptr, GetLanguageInfo(-1));
    EXPECT_EQ(nullptr, GetLanguageInfo(kLanguageCount));
    CString unchanged(L"unchanged");
    GetNativeLanguageNameByIndex(10, unchanged);
    GetNativeLanguageNameByIndex(-1, unchanged);
    EXPECT_STREQ(L"unchanged", unchanged);
}

class LanguageSetTest : public testing::Test {
protected:
    CFakeLanguageEnvironment environment;
    CStringRSCTable table;
};

TEST_F(LanguageSetTest, ChoosingByNativeName) {
    CLanguageSet set(&environment, &table);
    // -1 is the state before any choice, and it has no native name.
    EXPECT_EQ(-1, set.GetIndex());
    EXPECT_TRUE(set.GetNativeName().IsEmpty());
    EXPECT_TRUE(set.SetByCode(Native(6)));
    EXPECT_EQ(6, set.GetIndex());
    EXPECT_EQ(Native(6), set.GetNativeName());
    // FALSE means no change here, not an unknown name; the index check below shows that the failed
    // calls left 6 in place.
    EXPECT_FALSE(set.SetByCode(Native(6))) << "no change";
    EXPECT_FALSE(set.SetByCode(L"english")) << "case counts";
    EXPECT_FALSE(set.SetByCode(L"Klingon"));
    EXPECT_FALSE(set.SetByCode(nullptr));
    EXPECT_EQ(6, set.GetIndex());
    EXPECT_FALSE(set.SetIndex(10));
    EXPECT_TRUE(set.SetIndex(0));
    EXPECT_EQ(0, set.GetIndex());
}

TEST_F(LanguageSetTest, AStoredNameOfNoLanguageFallsBackToTheInstallers) {
    environment.installerCode = 105;  // German
    const struct { const wchar_t* stored; BOOL taken; int index; } cases[] = {
        {L"", FALSE, 4}, {L"Klingon", FALSE, 4}, {L"english", FALSE, 4}, {L"English", TRUE, 2},
    };
    // Each case starts with a new set, so an index left by the case before cannot pass for a
    // fallback.
    for (const auto& c : cases) {
        CLanguageSet set(&environment, &table);
        EXPECT_EQ(c.taken, set.SelectStored(c.stored)) << c.stored;
        EXPECT_EQ(c.index, set.GetIndex()) << c.stored;
        EXPECT_TRUE(set.LoadLanguageFile()) << "a language is always chosen";
    }
    CLanguageSet set(&environment, &table);
    set.SetIndex(2);
    // SetByCode returns FALSE here because index 2 is already current; SelectStored still reports
    // TRUE since it compares the name afterwards.
    EXPECT_TRUE(set.SelectStored(Native(2))) << "the current language is taken as well";
}

TEST_F(LanguageSetTest, InstallerLanguage) {
    CLanguageSet set(&environment, &table);
    environment.installerCode = 105;
    EXPECT_TRUE(set.LoadFromInstaller());
    EXPECT_EQ(4, set.GetIndex());
    EXPECT_STREQ(L"Tapdeck", environment.lastProduct);
    // 130 is outside 100..122, so the set moves from German, 4, to English, 2.
    environment.installerCode = 130;
    EXPECT_TRUE(set.LoadFromInstaller());
    EXPECT_EQ(kLanguageEnglish, set.GetIndex());
}

TEST_F(LanguageSetTest, LoadsTheShippedFileOfTheCurrentLanguage) {
    // The trailing backslash must be trimmed, or the file name below would hold two.
    environment.folder = TestProgramFolder() + L"\\";
    CLanguageSet set(&environment, &table);
    // Returns before asking for the folder, so the prefix is not yet fixed.
    EXPECT_FALSE(set.LoadLanguageFile()) << "no language chosen yet";
    set.SetIndex(3);
    EXPECT_TRUE(set.LoadLanguageFile());
    EXPECT_STREQ(L"Tapdeck.exe", environment.lastProgram);
    EXPECT_STREQ(TestProgramFolder() + L"\\Lang\\TD_FRA.dat", table.GetFileName());
    EXPECT_STREQ(L"Retour", table.GetText(23));

    // The folder is read once; the next language comes from the same place.
    environment.folder = L"C:\\elsewhere";
    // Taken before the table is refilled and compared after it: the old text must outlive the
    // reload.
    LPCWSTR french = table.GetText(2);
    set.SetIndex(kLanguageEnglish);
    EXPECT_TRUE(set.LoadLanguageFile());
    EXPECT_STREQ(TestProgramFolder() + L"\\Lang\\TD_ENG.dat", table.GetFileName());
    EXPECT_STREQ(L"Back", table.GetText(23));
    EXPECT_STREQ(L"T\u00e2ches en cours", french);
}

TEST_F(LanguageSetTest, WithoutInstallationTheProgramFolderServes) {
    // environment.folder is left empty, so the prefix comes from the path of the running test
    // program.
    CLanguageSet set(&environment, &table);
    set.SetIndex(4);
    EXPECT_TRUE(set.LoadLanguageFile());
    EXPECT_STREQ(TestProgramFolder() + L"\\Lang\\TD_", set.GetFilePrefix());
    EXPECT_STREQ(L"Zur\u00fcck", table.GetText(23));
}

TEST_F(LanguageSetTest, MissingFileGivesEmptyTexts) {
    CTempFolder folder;
    environment.folder = folder.Path();
    {
        CLanguageSet set(&environment, &table);
        set.SetIndex(2);
        // Gives the table a record beforehand, so a count of 0 after the load proves that it was
        // emptied.
        const std::vector<BYTE> old{1, 0, 0, 0, 2, 0, 0, 0, 'x', 0};
        table.LoadFromBytes(old.data(), old.size());
        EXPECT_TRUE(set.LoadLanguageFile());
        EXPECT_EQ(0, table.GetCount());
        EXPECT_STREQ(L"", table.GetText(23));
        // Filled again after the load, so that the last check sees the destructor's work and not
        // that of the load.
        table.LoadFromBytes(old.data(), old.size());
    }
    EXPECT_EQ(0, table.GetCount()) << "the language set empties the table when it goes";
}

// The start-up order: the installer's language on the first start, stored as its
// native name, and found again from that name on the next start.
TEST_F(LanguageSetTest, FirstStartStoresTheLanguageTheNextStartFindsIt) {
    CXmlProfile profile;
    environment.installerCode = 112;
    {
        CLanguageSet set(&environment, &table);
        ASSERT_TRUE(profile.GetString(L"GUI", L"Lang", L"").IsEmpty());
        // Code 112 maps to index 8, whose native name goes into the profile.
        set.LoadFromInstaller();
        profile.WriteString(L"GUI", L"Lang", set.GetNativeName());
    }
    CLanguageSet next(&environment, &table);
    // TRUE because the new set starts at -1, so finding index 8 is a change.
    EXPECT_TRUE(next.SetByCode(profile.GetString(L"GUI", L"Lang", L"")));
    EXPECT_EQ(8, next.GetIndex());
}

// Every shipped language file has the same texts as the English one, none empty.
TEST(ShippedLanguageFiles, AllTenAreCompleteAndReadable) {
    auto idsOf = [](const CStringRSCTable& t) {
        std::set<UINT> ids;
        for (POSITION pos = t.GetRecords().GetHeadPosition(); pos;) ids.insert(t.GetRecords().GetNext(pos).m_nId);
        return ids;
    };
    CStringRSCTable english;
    english.SetFileName(TestProgramFolder() + L"\\Lang\\TD_ENG.dat");
    ASSERT_TRUE(english.Load());
    const std::set<UINT> expected = idsOf(english);
    EXPECT_GE(expected.size(), 30u);
    for (int i = 0; i < kLanguageCount; ++i) {
        CStringRSCTable table;
        table.SetFileName(TestProgramFolder() + L"\\Lang\\TD_" + GetLanguageInfo(i)->fileCode + L".dat");
        ASSERT_TRUE(table.Load()) << i;
        EXPECT_EQ(expected, idsOf(table)) << i;
        // A set of ids hides duplicates, so the record count is compared as well.
        EXPECT_EQ(static_cast<INT_PTR>(expected.size()), table.GetCount()) << "no id twice in " << i;
        // GetText also returns an empty text for "(null)", so such a placeholder fails here too.
        for (UINT id : expected) EXPECT_STRNE(L"", table.GetText(static_cast<int>(id))) << i << " id " << id;
    }
}

}  // namespace
