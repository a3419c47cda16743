/*
 * Tests how a language id leads to a file name and how a text id leads to a text. The lookup tests
 * write a language file into a temporary folder, load it into a CLangStringTable and compare
 * Lookup with the records. Where the file has no usable text, the string resources of the test
 * program must answer. Load comes before the lookups, yet a failed Load still leaves the resources
 * usable.
 */
#include "LangStringTable.h"

#include <gtest/gtest.h>

#include "LanguageFileBytes.h"
#include "TempFolder.h"
#include "sysutil/Folders.h"

namespace {

TEST(LangStringTable, LanguageFileNames) {
    struct Case {
        UINT langId;
        const wchar_t* file;
    } cases[] = {
        {5, L"JW_CZE.dat"},    {6, L"JW_DEN.dat"},      {7, L"JW_GER.dat"},    {8, L"JW_GRE.dat"},
        {9, L"JW_ENG.dat"},    {10, L"JW_SPA.dat"},     {11, L"JW_FIN.dat"},   {14, L"JW_HUN.dat"},
        {16, L"JW_ITA.dat"},   {17, L"JW_JPN.dat"},     {18, L"JW_KOR.dat"},   {19, L"JW_DUT.dat"},
        {21, L"JW_POL.dat"},   {25, L"JW_RUS.dat"},     {30, L"JW_THA.dat"},   {1028, L"JW_CHNTC.dat"},
        {1036, L"JW_FRA.dat"}, {1046, L"JW_BRA.dat"},   {2052, L"JW_CHN.dat"}, {2070, L"JW_POR.dat"},
        // Primary ids of the languages chosen by full id, full ids of the others, and strangers.
        {12, nullptr},         {22, nullptr},           {4, nullptr},          {1031, nullptr},
        {1033, nullptr},       {0, nullptr},            {0xFFFFFFFF, nullptr},
    };
    // Ids are matched whole and not reduced to their primary language: 1031 (0x407) has primary
    // language 7 but finds no file, and 1036 (0x40C) finds the French one while its primary id 12
    // does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.langId);
        if (c.file)
            EXPECT_STREQ(c.file, LanguageFileName(c.langId));
        else
            EXPECT_EQ(nullptr, LanguageFileName(c.langId));
    }
}

// The test program's own string resources stand behind the file here (ids 7 and 100).
TEST(LangStringTable, FirstRecordOrStringResource) {
    CTempFolder folder;
    const CString path = folder / L"JW_GER.dat";
    // Each repeated id has an unusable or different text first and a tempting one second. The
    // first record decides, so an empty text or "(null)" in any letter case leads on to the string
    // resource and never to the later record.
    WriteLanguageFile(path, {{1, L"Eins"},
                             {1, L"shadowed"},
                             {100, L"(NULL)"},
                             {100, L"hidden behind (null)"},
                             {7, L""},
                             {7, L"hidden behind an empty text"},
                             {3, L"(null)"}});
    CLangStringTable table(path);
    ASSERT_TRUE(table.Load());
    // All seven records count, repeated ids and unusable texts included.
    EXPECT_EQ(7, table.GetCount());
    struct Case {
        int id;
        const wchar_t* text;
    } cases[] = {
        {1, L"Eins"},
        {100, L"Program text 100"},
        {7, L"Program's own text 7"},
        {3, L""},    // "(null)" and no resource
        {55, L""},   // neither record nor resource
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(c.text, table.Lookup(c.id));
    }
}

TEST(LangStringTable, MissingFileIsCreatedEmpty) {
    CTempFolder folder;
    const CString path = folder / L"JW_GER.dat";
    CLangStringTable table(path);
    // Load succeeds for a missing file and leaves one of zero bytes behind, which holds no
    // records.
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(0, table.GetCount());
    EXPECT_EQ(kPathFile, GetPathKind(path));
    EXPECT_TRUE(CTempFolder::ReadBytes(path).empty());
    EXPECT_STREQ(L"Program text 100", table.Lookup(100));
}

TEST(LangStringTable, UnopenablePathsLeaveTheResources) {
    CTempFolder folder;
    // The first path names a folder instead of a file; the second lies in a folder that does not
    // exist, and Load is expected to fail rather than to make it.
    for (const CString& path : {folder.Path(), folder / L"no such folder\\JW_GER.dat"}) {
        SCOPED_TRACE(CStringA(path).GetString());
        CLangStringTable table(path);
        EXPECT_FALSE(table.Load());
        EXPECT_EQ(0, table.GetCount());
        EXPECT_STREQ(L"Program text 100", table.Lookup(100));
    }
}

// Another program may hold the file open for writing while it is read.
TEST(LangStringTable, ReadsAFileOpenForWriting) {
    CTempFolder folder;
    const CString path = folder / L"JW_ENG.dat";
    WriteLanguageFile(path, {{2, L"Two"}});
    // This handle has write access and shares reading only. A second open succeeds only if it asks
    // for no write access and itself shares writing, so the test fails if Load opens the file in a
    // stricter way.
    HANDLE writer = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    CLangStringTable table(path);
    EXPECT_TRUE(table.Load());
    EXPECT_STREQ(L"Two", table.Lookup(2));
    // Closed only after the lookup, so that the whole load happens while the writer is open.
    CloseHandle(writer);
}

}  // namespace
