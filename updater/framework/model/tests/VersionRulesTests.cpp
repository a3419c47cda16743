/*
 * Checks which versions count as well formed, which of two is newer, and how the raw bytes of a
 * version file become text. The version tests run from tables, and a failing row is named by its
 * input.
 */
#include <gtest/gtest.h>

#include "framework/model/UpdateInfo.h"

namespace {

TEST(VersionRules, ValidVersions) {
    const struct {
        const char* text;
        BOOL valid;
    } cases[] = {
        {"1.05", TRUE}, {"1.", TRUE},    {"12.3456", TRUE}, {".5", FALSE},  {"1.2.3", FALSE},
        {"0.0", FALSE}, {"1", FALSE},    {"", FALSE},       {"abc", FALSE}, {"-1.5", FALSE},
        {"a.5", FALSE}, {"2.0 beta", TRUE},
    };
    for (const auto& c : cases) EXPECT_EQ(c.valid, CUpdateInfo::IsValidVersion(c.text)) << c.text;
    EXPECT_FALSE(CUpdateInfo::IsValidVersion(nullptr));
}

TEST(VersionRules, VersionsCompareAsDecimalFractions) {
    // The result is 1 when a is newer, 0 when it is older and -1 when both are equal, so its sign
    // says nothing about order. Digits after the point form a fraction: 1.9 beats 1.10 because .9
    // is more than .10.
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1.051", "1.05", 1},  // one more digit of build is newer
        {"1.05", "1.05", -1},
        {"1.10", "1.1", -1},   // the same number
        {"1.9", "1.10", 1},
        {"1.04", "1.05", 0},
        {"2.0", "1.999", 1},
        {"1.05", "", 1},       // no installed version at all
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, CUpdateInfo::CompareVersion(c.a, c.b)) << c.a << " " << c.b;
}

TEST(VersionRules, FileText) {
    const std::string xml = "<VERINFO><COMMON/></VERINFO>";
    // FF FE marks little-endian UTF-16, so each ASCII character follows as its own byte and then a
    // zero.
    std::vector<BYTE> utf16 = {0xFF, 0xFE};
    for (char c : xml) {
        utf16.push_back(static_cast<BYTE>(c));
        utf16.push_back(0);
    }
    EXPECT_STREQ(xml.c_str(), VersionInfoText(utf16));
    EXPECT_STREQ(xml.c_str(), VersionInfoText(std::vector<BYTE>(xml.begin(), xml.end())));
    // UTF-16 without its mark reads as a one-character text: too short to be the file.
    std::vector<BYTE> unmarked(utf16.begin() + 2, utf16.end());
    EXPECT_STREQ("", VersionInfoText(unmarked));
    EXPECT_STREQ("", VersionInfoText({}));
}

}  // namespace
