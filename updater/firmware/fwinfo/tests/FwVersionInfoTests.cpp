/*
 * Checks the version, key and name conversions with fixed inputs and no device or server. The same
 * words, such as 0x6485 and 0x2223, are used for both directions, word to text and text to word,
 * so the two conversions are held to one layout. Functions with an output parameter are also
 * checked for leaving it alone on failure where the test gives it a marker value first.
 */
#include <gtest/gtest.h>

#include "fwinfo/FwVersionInfo.h"

namespace {

TEST(FwVersionText, SplitsTheWordIntoItsFourFields) {
    EXPECT_EQ(FwVersionText(0x6485), L"3.020405");
    EXPECT_EQ(FwVersionText(0x2223), L"1.010103");
    EXPECT_EQ(FwVersionText(0x0000), L"0.000000");
    // All bits set gives the largest value of each field: 7, 15, 15 and 31.
    EXPECT_EQ(FwVersionText(0xFFFF), L"7.151531");
}

TEST(FwVersionText, CorrectsTheKnownMisreportedVersion) {
    // Recorded and shown as 1.010103, not 1.010903.
    EXPECT_EQ(CorrectReportedVersion(0x3480, 0x2323), 0x2223);
    EXPECT_EQ(CorrectReportedVersion(0x2C80, 0x2323), 0x2223);
    EXPECT_EQ(FwVersionText(CorrectReportedVersion(0x3480, 0x2323)), L"1.010103");
    // The right version with another product, then the right product with another version: neither
    // may be changed.
    EXPECT_EQ(CorrectReportedVersion(0x3C80, 0x2323), 0x2323);
    EXPECT_EQ(CorrectReportedVersion(0x3480, 0x2324), 0x2324);
}

TEST(FwProductKey, ReplacesCommonAndAppendsTheId) {
    EXPECT_EQ(FwProductKey(L"COMMON", 0x3480), L"RELEASE_3480");
    EXPECT_EQ(FwProductKey(L"Common", 0x2C80), L"RELEASE_2C80");
    EXPECT_EQ(FwProductKey(L"PRO", 0x00AB), L"PRO_00AB");
    // The edition is compared as a whole, so a name that merely begins with COMMON is kept.
    EXPECT_EQ(FwProductKey(L"COMMONX", 0x1), L"COMMONX_0001");
    // A null edition counts as empty and leaves the underscore and the padded id.
    EXPECT_EQ(FwProductKey(nullptr, 0x1), L"_0001");
}

TEST(FwBootLoader, ReadsTheVersionReplyAndMapsTheOldLoader) {
    const BYTE oldLoader[8] = {0xF9, 0x01, 145, 0, 0, 0, 0, 0xF9};
    // The bytes 0x80, 0x0C are 0x0C80, which is 3200 in decimal, so this loader and the old one
    // end up with the same product key.
    const BYTE newLoader[8] = {0xF9, 0x01, 0x80, 0x0C, 0, 0, 0, 0xF9};
    // The second byte is not 0x01, so this is not a version reply even though the first byte
    // matches.
    const BYTE status[8] = {0xF9, 0x00, 0x1F, 0, 0, 0, 0, 0xF9};
    WORD version = 0;
    ASSERT_TRUE(ReadBootLoaderVersion(oldLoader, &version));
    EXPECT_EQ(version, 3200);
    // The old loader is looked up under the key of 3200 = 0x0C80.
    EXPECT_EQ(FwProductKey(L"COMMON", version), L"RELEASE_0C80");
    ASSERT_TRUE(ReadBootLoaderVersion(newLoader, &version));
    EXPECT_EQ(version, 0x0C80);
    // A marker value that both rejected packets must leave in place.
    version = 7;
    EXPECT_FALSE(ReadBootLoaderVersion(status, &version));
    EXPECT_FALSE(ReadBootLoaderVersion(nullptr, &version));
    EXPECT_EQ(version, 7);
}

TEST(FwTargetVersion, BuildsTheWordFromTheServersText) {
    // The last rows with digits guard the field limits. In "3.160000" the 16 shifted by 9 would
    // land on the lowest major bit, and in "3.000032" the 32 would set the lowest bit of the field
    // above it, giving 3.000100.
    const struct {
        const wchar_t* text;
        bool ok;
        WORD target;
    } cases[] = {
        {L"3.020405", true, 0x6485},
        {L"1.010103", true, 0x2223},
        {L"7.151531", true, 0xFFFF},
        {L"3.02040599", true, 0x6485},  // characters after the three fields are not read
        {L"3.0204", false, 0},          // too short
        {L"3,020405", false, 0},        // no dot
        {L"3.02x405", false, 0},        // not a digit
        {L"8.000000", false, 0},        // major too large for its three bits
        {L"3.160000", false, 0},        // minor field too large
        {L"3.000032", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        WORD target = 0;
        EXPECT_EQ(FwTargetVersion(c.text, &target), c.ok) << testing::PrintToString(std::wstring(c.text));
        // A rejected text leaves the target unwritten, so there is a value to compare only on
        // success.
        if (c.ok) {
            EXPECT_EQ(target, c.target);
        }
    }
    WORD target = 0;
    EXPECT_FALSE(FwTargetVersion(nullptr, &target));
}

TEST(FwDisplayVersion, InsertsADotBeforeTheLastFourCharacters) {
    EXPECT_EQ(FwDisplayVersion(L"3.020405"), L"3.02.0405");
    // Five characters is the shortest text that gets a dot; the next case, with four, stays as it
    // is.
    EXPECT_EQ(FwDisplayVersion(L"12345"), L"1.2345");
    EXPECT_EQ(FwDisplayVersion(L"1234"), L"1234");
    EXPECT_EQ(FwDisplayVersion(L""), L"");
}

TEST(FwProductName, CutsMarkersReplacesUnderscoresAndTrims) {
    // In the row with two markers the first cut leaves "Palmora_", so the later search finds
    // nothing. The row with leading blanks shows that white space is trimmed at the right end
    // only, tabs included.
    const struct {
        const wchar_t* display;
        const wchar_t* name;
    } cases[] = {
        {L"Palmora_IvyW", L"Palmora IvyW"},
        {L"Palmora_Ivy_EVALUATION_2", L"Palmora Ivy"},
        {L"Palmora TEST build", L"Palmora"},
        {L"Palmora_Retail  ", L"Palmora"},
        {L"Palmora_EVALUATION_Retail", L"Palmora"},
        {L"Palmora retail", L"Palmora retail"},  // the markers are matched with their case
        {L"  Palmora\t ", L"  Palmora"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FwProductName(c.display), c.name) << testing::PrintToString(std::wstring(c.display));
}

}  // namespace
