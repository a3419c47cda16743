/*
 * Tests how the options travel between the registry seed, the profile in memory and the profile
 * file, and how the model table splits the targets among its rows. The fixture gives each test an
 * empty profile with a path in a temporary folder; constructing the options loads them from that
 * profile, and Save pushes them through it to disk. File content is checked through a second
 * profile object, so changes that exist just in memory cannot pass as saved. The model table test
 * needs no fixture.
 */
#include "options/ManagerOptions.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

// A profile file in a folder of its own and an HKCU key of its own for the CHKVER seed.
class ManagerOptionsTest : public testing::Test {
protected:
    // Sets the path without loading, so the profile starts empty and the file does not exist until
    // a save creates it.
    void SetUp() override {
        m_userKey.Format(L"SOFTWARE\\PalmoraTests\\ManagerOptions-%lu", GetCurrentProcessId());
        // A key left behind by an earlier process with the same id would seed CHKVER and spoil the
        // defaults.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_userKey);
        m_path = m_temp / L"Tapdeck.xml";
        m_profile.SetPath(m_path);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_userKey); }

    void SeedCheck(DWORD value) { ASSERT_TRUE(WriteRegDword(m_userKey, L"CHKVER", value)); }
    // The profile as another reader sees it on disk.
    CString OnDisk(LPCWSTR section, LPCWSTR key) {
        // A separate object loaded from the path: pending changes in m_profile stay invisible
        // here.
        CXmlProfile disk;
        disk.Load(m_path);
        return disk.GetString(section, key, L"(missing)");
    }

    CTempFolder m_temp;
    CString m_userKey;
    CString m_path;
    CXmlProfile m_profile;
};

TEST_F(ManagerOptionsTest, FreshProfileGivesTheDefaults) {
    CManagerOptions options(m_profile, m_userKey);
    EXPECT_EQ(CManagerOptions::kCheckNotify, options.CHKVER);
    EXPECT_TRUE(options.Lang.IsEmpty());
    for (int row = 0; row < kModelRowCount; ++row) EXPECT_EQ(CManagerOptions::kEnableNotShown, options.Enable[row]);
    EXPECT_EQ(0, options.UseAsTouchMouse);
    EXPECT_EQ(0, options.TouchMouseMode);
    EXPECT_EQ(4, options.ReturnFocus);
}

TEST_F(ManagerOptionsTest, UserValueSeedsTheUpdateChoiceOnlyWhileTheProfileHasNone) {
    // 2 differs from the built-in default 1, so reading 2 proves that the value came from the
    // registry.
    SeedCheck(2);
    const struct {
        LPCWSTR profileValue;  // null: no key
        // An empty value counts as no choice and falls back to the seed, but "0" is a real choice
        // and beats it.
        int expected;
    } cases[] = {{nullptr, 2}, {L"", 2}, {L"0", 0}, {L"1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.profileValue ? c.profileValue : L"(none)").GetString());
        m_profile.WriteString(kOptionSection, L"CHKVER", c.profileValue);
        // The options are built anew for each case because the constructor does the loading.
        CManagerOptions options(m_profile, m_userKey);
        EXPECT_EQ(c.expected, options.CHKVER);
    }

    // Saving never writes the choice back to the registry.
    CManagerOptions options(m_profile, m_userKey);
    options.CHKVER = 0;
    ASSERT_TRUE(options.Save());
    // The seed is still 2 although 0 was saved; 99 would mean that the value had vanished.
    EXPECT_EQ(2u, ReadRegDword(HKEY_CURRENT_USER, m_userKey, L"CHKVER", 99));
    EXPECT_STREQ(L"0", OnDisk(kOptionSection, L"CHKVER"));
}

TEST_F(ManagerOptionsTest, ReadsStoredValuesAsTheyAre) {
    m_profile.WriteString(kOptionSection, L"Lang", L"Deutsch");
    m_profile.WriteString(kEnableSection, L"PMRAlder", L"0");
    m_profile.WriteString(kEnableSection, L"pmrbirch", L"1");  // key names ignore case
    m_profile.WriteString(kEnableSection, L"PMRCedar", L"");   // empty: not yet shown
    m_profile.WriteString(kEnableSection, L"PMRBIZ", L"1");
    m_profile.WriteString(kOptionSection, L"UseAsTouchMouse", L"1");
    m_profile.WriteString(kOptionSection, L"TouchMouseMode", L"1");
    m_profile.WriteString(kOptionSection, L"ReturnFocus", L"12");  // outside the menu: kept

    CManagerOptions options(m_profile, m_userKey);
    EXPECT_STREQ(L"Deutsch", options.Lang);
    // In table row order: rows 0, 1 and 10 come from the values stored above, the empty row 2 and
    // the rows without a key give 2.
    const int expectedEnable[kModelRowCount] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1};
    for (int row = 0; row < kModelRowCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(expectedEnable[row], options.Enable[row]);
    }
    EXPECT_EQ(1, options.UseAsTouchMouse);
    EXPECT_EQ(1, options.TouchMouseMode);
    EXPECT_EQ(12, options.ReturnFocus);

    ASSERT_TRUE(options.Save());
    EXPECT_STREQ(L"12", OnDisk(kOptionSection, L"ReturnFocus"));
    // Save writes each row, so the empty entry read as 2 is now stored as an explicit "2".
    EXPECT_STREQ(L"2", OnDisk(kEnableSection, L"PMRCedar"));
}

TEST_F(ManagerOptionsTest, ChangesReachTheFileOnlyWithASave) {
    CManagerOptions options(m_profile, m_userKey);
    // The first save puts the defaults on disk, which gives the check after the changes an old
    // value to find.
    ASSERT_TRUE(options.Save());
    EXPECT_STREQ(L"4", OnDisk(kOptionSection, L"ReturnFocus"));

    options.ReturnFocus = 7;
    options.Lang = L"English";
    options.Enable[9] = 0;
    // Assigning to the members touches neither the profile nor the file; both wait for Save.
    EXPECT_STREQ(L"4", OnDisk(kOptionSection, L"ReturnFocus"));

    ASSERT_TRUE(options.Save());
    EXPECT_FALSE(m_profile.IsDirty());
    CXmlProfile reread;
    reread.Load(m_path);
    // Loads from the reread file, so these values have made the full trip through the disk.
    CManagerOptions again(reread, m_userKey);
    EXPECT_EQ(7, again.ReturnFocus);
    EXPECT_STREQ(L"English", again.Lang);
    EXPECT_EQ(0, again.Enable[9]);
    EXPECT_STREQ(L"0", OnDisk(kEnableSection, L"PMRIvyW"));
}

TEST_F(ManagerOptionsTest, ProfileWithoutAFileKeepsItsContent) {
    // With an empty path Save still succeeds, but skips reading the file back, which would drop
    // the "Other" section.
    m_profile.SetPath(L"");
    m_profile.WriteString(L"Other", L"Key", L"kept");
    CManagerOptions options(m_profile, m_userKey);
    options.ReturnFocus = 2;
    EXPECT_TRUE(options.Save());
    EXPECT_EQ(2, m_profile.GetInt(kOptionSection, L"ReturnFocus", 0));
    EXPECT_STREQ(L"kept", m_profile.GetString(L"Other", L"Key", L""));
}

TEST_F(ManagerOptionsTest, FailedWriteKeepsTheChangesInMemory) {
    // The parent folder does not exist, so writing the file fails.
    m_profile.SetPath(m_temp / L"NoSuchFolder\\Tapdeck.xml");
    m_profile.WriteString(L"Other", L"Key", L"unsaved");
    CManagerOptions options(m_profile, m_userKey);
    options.TouchMouseMode = 1;

    EXPECT_FALSE(options.Save());
    // Save has already copied the options into the profile when the write fails, and it returns
    // before reading back. The profile therefore holds the new mode and the unrelated "Other"
    // entry, and remains marked for a later save.
    EXPECT_TRUE(m_profile.IsDirty());
    EXPECT_EQ(1, m_profile.GetInt(kOptionSection, L"TouchMouseMode", 0));
    EXPECT_STREQ(L"unsaved", m_profile.GetString(L"Other", L"Key", L""));
}

TEST(ModelTable, EveryTargetBelongsToTheRowThatListsIt) {
    // Counts the targets over all rows: ten rows with one and the last with three make 13.
    // Together with the row check in the loop this shows that no target is left out or listed
    // twice.
    int covered = 0;
    for (int row = 0; row < kModelRowCount; ++row) {
        SCOPED_TRACE(row);
        const ManagerModel* model = GetManagerModel(row);
        ASSERT_NE(nullptr, model);
        ASSERT_GE(model->profilePrefixCount, 1);
        for (int i = 0; i < model->profilePrefixCount; ++i) EXPECT_NE(nullptr, model->profilePrefixes[i]);
        for (int target = model->firstTarget; target < model->firstTarget + model->targetCount; ++target) {
            EXPECT_EQ(row, ModelRowOfTarget(target));
            ++covered;
        }
    }
    EXPECT_EQ(kTargetCount, covered);
    EXPECT_EQ(kBusinessModelRow, ModelRowOfTarget(12));
    EXPECT_EQ(-1, ModelRowOfTarget(13));
    EXPECT_EQ(-1, ModelRowOfTarget(-1));
    EXPECT_EQ(nullptr, GetManagerModel(kModelRowCount));
    EXPECT_EQ(nullptr, GetManagerModel(-1));
    EXPECT_STREQ(L"pmqGinkgoS", GetManagerModel(6)->profilePrefixes[0]);
    EXPECT_STREQ(L"PMRHXBIZ_", GetManagerModel(kBusinessModelRow)->profilePrefixes[2]);
}

}  // namespace
