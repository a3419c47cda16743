#include "agent/ProfilePromotion.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

class ProfilePromotionTest : public testing::Test {
protected:
    void SetUp() override {
        m_userKey.Format(L"SOFTWARE\\PalmoraTests\\ProfilePromotion-%lu", GetCurrentProcessId());
        m_profile.SetPath(m_temp / L"Tapdeck.xml");
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_userKey); }
    void Touch(LPCWSTR name) { CTempFolder::WriteBytes(m_temp / name, "<x/>", 4); }

    CTempFolder m_temp;
    CString m_userKey;
    CXmlProfile m_profile;
};

TEST_F(ProfilePromotionTest, OnlyAUsersOwnProfilePromotesAModel) {
    Touch(L"pmqBirch_DEFAULT.xml");    // a shipped default only: row 1 stays
    Touch(L"pmoCedar_1234.xml");       // row 2
    Touch(L"PMRGXBIZ_0001.xml");       // business row 10
    Touch(L"pmqElm_0001.txt");         // not a profile
    CreateDirectoryW(m_temp / L"pmqFir_folder.xml", nullptr);  // a folder does not count
    CManagerOptions options(m_profile, m_userKey);
    options.Enable[3] = 0;
    Touch(L"pmoDogwood_1.xml");        // row 3 is off: it stays off

    EXPECT_TRUE(PromoteModelsWithProfiles(options, m_temp.Path()));
    for (int row = 0; row < kModelRowCount; ++row) {
        SCOPED_TRACE(row);
        const int expected = (row == 2 || row == 10) ? 1 : row == 3 ? 0 : 2;
        EXPECT_EQ(expected, options.Enable[row]);
    }
    // Saved: a fresh read of the file sees the promotion.
    CXmlProfile disk;
    disk.Load(m_temp / L"Tapdeck.xml");
    EXPECT_EQ(1, disk.GetInt(kEnableSection, L"PMRCedar", -1));

    EXPECT_FALSE(PromoteModelsWithProfiles(options, m_temp.Path()));  // nothing more to do
}

TEST_F(ProfilePromotionTest, TheDefaultEndingIsComparedExactly) {
    Touch(L"pmqAlder_X_DEFAULT.xml");
    EXPECT_FALSE(ModelHasUserProfile(m_temp.Path(), 0));
    Touch(L"pmqAlder_Y_default.xml");  // another case: a user's own profile
    EXPECT_TRUE(ModelHasUserProfile(m_temp.Path(), 0));
    EXPECT_FALSE(ModelHasUserProfile(m_temp.Path(), 11));
    EXPECT_FALSE(ModelHasUserProfile(L"", 0));
}

}  // namespace
