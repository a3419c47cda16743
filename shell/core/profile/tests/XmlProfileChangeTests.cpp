/*
 * Checks how a loaded profile answers look-ups and accepts or refuses changes. Each test gets its
 * own folder and a profile freshly loaded from a small file with a read-only section and a
 * read-only key. Changes go through WriteString or WriteInt, and the outcome is read back from the
 * return value, the dirty flag and the Describe text of the whole profile.
 */
#include <gtest/gtest.h>

#include "ProfileTestFiles.h"
#include "profile/XmlProfile.h"

namespace {

// A profile with a read-only section and a read-only key, as only a file can give.
class XmlProfileChange : public testing::Test {
protected:
    void SetUp() override {
        WriteUtf16File(folder / L"p.xml",
                       L"<profile><section name=\"Fixed\" readonly=\"1\"><key name=\"Model\" value=\"105\"/></section>"
                       L"<section name=\"GUI\"><key name=\"Lang\" value=\"English\"/>"
                       L"<key name=\"Locked\" value=\"keep\" readonly=\"1\"/></section></profile>");
        // ASSERT in SetUp makes gtest skip the test body when the load fails, so the tests can
        // rely on a loaded profile.
        ASSERT_TRUE(profile.Load(folder / L"p.xml"));
    }
    CTempFolder folder;
    CXmlProfile profile;
};

// The result and the dirty flag are separate answers. Removing a key or a section returns FALSE
// although it changes the profile and sets the flag; a refused change returns FALSE and leaves the
// flag clear.
TEST_F(XmlProfileChange, WriteStringRules) {
    const struct {
        const char* what;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        BOOL result;
        bool dirty;
        std::wstring after;
    } cases[] = {
        {"change a value, any case of the names", L"gui", L"LANG", L"Deutsch", TRUE, true,
         L"Fixed[ro]{Model=105;}GUI{Lang=Deutsch;Locked[ro]=keep;}"},
        {"the same value still counts as a change", L"GUI", L"Lang", L"English", TRUE, true,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
        {"a new key goes last", L"GUI", L"Font", L"Tahoma", TRUE, true,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;Font=Tahoma;}"},
        {"a new section goes last", L"New", L"k", L"1", TRUE, true,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}New{k=1;}"},
        {"a null value removes the key", L"GUI", L"lang", nullptr, FALSE, true,
         L"Fixed[ro]{Model=105;}GUI{Locked[ro]=keep;}"},
        {"a null key removes the section", L"GUI", nullptr, nullptr, FALSE, true, L"Fixed[ro]{Model=105;}"},
        {"a read-only key keeps its value", L"GUI", L"Locked", L"other", FALSE, false,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
        {"a read-only key is not removed", L"GUI", L"Locked", nullptr, FALSE, false,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
        {"a read-only section takes no new key", L"Fixed", L"k", L"1", FALSE, false,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
        {"a read-only section is not removed", L"fixed", nullptr, nullptr, FALSE, false,
         L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
        {"no section name", L"", L"k", L"1", FALSE, false, L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
        {"null section", nullptr, L"k", L"1", FALSE, false, L"Fixed[ro]{Model=105;}GUI{Lang=English;Locked[ro]=keep;}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading again discards the change of the case before and clears the dirty flag, so the
        // order of the cases does not matter.
        ASSERT_TRUE(profile.Load(folder / L"p.xml"));
        EXPECT_EQ(c.result, profile.WriteString(c.section, c.key, c.value));
        // IsDirty gives a BOOL, where a nonzero value other than 1 would also mean yes; comparing
        // with FALSE turns it into a bool first.
        EXPECT_EQ(c.dirty, profile.IsDirty() != FALSE);
        EXPECT_EQ(c.after, Describe(profile));
    }
}

TEST_F(XmlProfileChange, ReadOnlyFlagsSurviveASave) {
    profile.WriteString(L"GUI", L"Lang", L"Deutsch");
    ASSERT_TRUE(profile.Save());
    // A second object shows what the file holds, not what the first one still has in memory.
    CXmlProfile loaded;
    ASSERT_TRUE(loaded.Load(folder / L"p.xml"));
    EXPECT_EQ(L"Fixed[ro]{Model=105;}GUI{Lang=Deutsch;Locked[ro]=keep;}", Describe(loaded));
}

TEST_F(XmlProfileChange, LookUps) {
    EXPECT_STREQ(L"English", profile.GetString(L"gUi", L"lAnG", L"d"));
    EXPECT_STREQ(L"d", profile.GetString(L"GUI", L"Missing", L"d"));
    EXPECT_STREQ(L"d", profile.GetString(L"Missing", L"Lang", L"d"));
    EXPECT_STREQ(L"d", profile.GetString(nullptr, L"Lang", L"d"));
    EXPECT_STREQ(L"d", profile.GetString(L"GUI", nullptr, L"d"));
    // A null default comes back as an empty string.
    EXPECT_STREQ(L"", profile.GetString(L"", L"Lang", nullptr));
}

TEST_F(XmlProfileChange, WriteIntFormatsDecimal) {
    EXPECT_TRUE(profile.WriteInt(L"Calibration", L"MeasureCount3", 40));
    // The literal 2147483648 does not fit an int, so the smallest int is built by subtraction.
    EXPECT_TRUE(profile.WriteInt(L"Calibration", L"Offset", -2147483647 - 1));
    EXPECT_FALSE(profile.WriteInt(nullptr, L"k", 1));
    // WriteString takes a null key as an order to remove the section, so WriteInt has to refuse it
    // before it has that effect.
    EXPECT_FALSE(profile.WriteInt(L"Calibration", nullptr, 1));
    EXPECT_STREQ(L"40", profile.GetString(L"Calibration", L"MeasureCount3", L""));
    EXPECT_STREQ(L"-2147483648", profile.GetString(L"Calibration", L"Offset", L""));
    EXPECT_NE(nullptr, profile.FindSection(L"calibration")) << "a null key must not remove the section";
}

}  // namespace
