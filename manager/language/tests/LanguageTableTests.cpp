/*
 * Tests the language table with files written for the purpose, and then the files that ship with
 * the product. The first tests fix the order of lookup, file before string table, and what remains
 * after a file is missing, empty or cut short. The slot test covers the single table of the
 * process, and the last test reads every shipped language to find texts that were left out.
 */
#include "language/LanguageTable.h"

#include <gtest/gtest.h>

#include "ResourceStringIds.h"
#include "TestLanguageFile.h"
#include "language/ManagerLanguages.h"

namespace {

class LanguageTableTest : public testing::Test {
protected:
    CTempFolder m_temp;
};

TEST_F(LanguageTableTest, LooksUpTheFirstRecordAndFallsBackToTheStringTable) {
    const CString path = m_temp / L"PalmoUI_ENG.dat";
    WriteLanguageFile(path, {
                                {1, L"Options"},
                                {2, L""},        // empty: the string table's text, or nothing
                                {2, L"About"},   // a later record of the same id is never used
                                {3, L"(NULL)"},  // counts as missing, in any case
                                {IDS_TEST_SHADOWED, L"file text"},
                                {IDS_TEST_RESOURCE_ONLY, L"(null)"},
                            });
    CLanguageTable table(path);
    ASSERT_TRUE(table.Load());
    EXPECT_TRUE(table.IsLoaded());

    // Id 2 shows that the first record wins even when it is empty: the later "About" is not used,
    // and without a string resource the result is empty. The shadowed id has a text in both
    // places, and the file's text must win.
    const struct {
        UINT id;
        LPCWSTR expected;
    } cases[] = {
        {1, L"Options"},
        {2, L""},
        {3, L""},
        {IDS_TEST_SHADOWED, L"file text"},
        {IDS_TEST_RESOURCE_ONLY, L"from the string table"},
        {4, L""},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.expected, table.GetString(c.id)) << c.id;
}

TEST_F(LanguageTableTest, MissingOrBrokenFilesLeaveOnlyTheStringTable) {
    CLanguageTable table(m_temp / L"PalmoUI_XXX.dat");
    EXPECT_FALSE(table.Load());
    // A failed load still counts as loaded; GetCount, not IsLoaded, shows that there are no
    // records.
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(0, table.GetCount());
    EXPECT_STREQ(L"string table text", table.GetString(IDS_TEST_SHADOWED));
    EXPECT_STREQ(L"", table.GetString(1));

    // A file of no bytes is read, with nothing in it.
    const CString empty = m_temp / L"Empty.dat";
    CTempFolder::WriteBytes(empty, "", 0);
    table.SetFileName(empty);
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(0, table.GetCount());

    // A file cut inside a record keeps the records before it.
    const CString cut = m_temp / L"Cut.dat";
    WriteLanguageFile(cut, {{1, L"Options"}, {2, L"About"}});
    std::vector<BYTE> bytes = CTempFolder::ReadBytes(cut);
    // Six bytes are three UTF-16 characters, fewer than the five of "About", so the cut falls
    // inside the second record's text and leaves the first record whole.
    bytes.resize(bytes.size() - 6);
    CTempFolder::WriteBytes(cut, bytes.data(), bytes.size());
    table.SetFileName(cut);
    EXPECT_TRUE(table.Load());
    EXPECT_STREQ(L"Options", table.GetString(1));

    table.RemoveAll();
    // RemoveAll drops the loaded mark along with the records, unlike a failed Load.
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_STREQ(L"", table.GetString(1));
}

TEST(LanguageTableSlot, OneTablePerProcessInSlotZero) {
    CLanguageTable* table = GetLanguageTable(0, L"first.dat");
    ASSERT_NE(nullptr, table);
    // The second file name is ignored, because the table already exists.
    EXPECT_EQ(table, GetLanguageTable(0, L"second.dat"));
    EXPECT_STREQ(L"first.dat", table->GetFileName());
    EXPECT_EQ(nullptr, GetLanguageTable(1, L"first.dat"));
    EXPECT_EQ(nullptr, GetLanguageTable(-1, L"first.dat"));

    // Only after the release does a new file name take effect, as the holder is empty and a new
    // table is made.
    ReleaseLanguageTable();
    CLanguageTable* fresh = GetLanguageTable(0, L"second.dat");
    ASSERT_NE(nullptr, fresh);
    EXPECT_STREQ(L"second.dat", fresh->GetFileName());
    // Leaves no table behind for later tests or for the static holder to delete at exit.
    ReleaseLanguageTable();
}

// The files built from strings/*.txt and shipped in the "Lang" folder.
TEST(ShippedLanguageFiles, EveryLanguageHasEveryTextTheManagerShows) {
    const CString prefix = TestProgramFolder() + L"\\Lang\\PalmoUI_";
    for (int index = 0; index < kManagerLanguageCount; ++index) {
        const LPCWSTR code = GetManagerLanguageCode(index);
        SCOPED_TRACE(CStringA(code).GetString());
        CLanguageTable table(prefix + code + L".dat");
        // Stops the whole test at the first file that cannot be read, while a missing text below
        // is noted and the loop goes on to report the rest.
        ASSERT_TRUE(table.Load());
        // The ids are checked one by one, so a failure names both the language, through the trace,
        // and the id.
        for (UINT id = 1; id <= 35; ++id) {
            if (id == 4) continue;  // not used by the manager
            EXPECT_FALSE(table.GetString(id).IsEmpty()) << id;
        }
    }
    CLanguageTable english(prefix + L"ENG.dat");
    ASSERT_TRUE(english.Load());
    EXPECT_STREQ(L"Options", english.GetString(1));
    EXPECT_STREQ(L"Homepage ", english.GetString(12));  // the label is followed by the address
}

}  // namespace
