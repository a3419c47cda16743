/*
 * Checks three independent helpers: the lightness of a colour, a tokenizer that works from the end
 * of the text, and a record that copies its name into bounded storage. Each test compares results
 * with fixed expectations and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysutil/Luminance.h"
#include "sysutil/MixerControlRecord.h"
#include "sysutil/StringToken.h"

namespace {

// The expected numbers are CIE L* values from 0 to 100. For RGB(5, 5, 5), 5 / 255 = 0.0196,
// divided by 12.92 gives 0.001518, and times 903.3 gives 1.3709.
TEST(Luminance, KnownColours) {
    struct Case {
        COLORREF colour;
        double lightness;
    } cases[] = {
        {RGB(255, 255, 255), 100.0}, {RGB(0, 0, 0), 0.0},       {RGB(255, 0, 0), 53.2329},
        {RGB(0, 255, 0), 87.7370},   {RGB(0, 0, 255), 32.3026}, {RGB(128, 128, 128), 53.5850},
        // Dark enough for the linear segments of both curves.
        {RGB(5, 5, 5), 1.3709},
    };
    for (const Case& c : cases) {
        // A COLORREF holds red in its lowest byte, so pure red is traced as ff and pure blue as
        // ff0000.
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        EXPECT_NEAR(c.lightness, GetRelativeLuminance(c.colour), 0.001);
    }
}

// Uses up the caller's tokenizer, which is passed by reference and has no tokens left afterwards.
std::vector<std::wstring> AllTokens(CStringToken& tokens) {
    std::vector<std::wstring> out;
    while (tokens.HasMoreTokens()) out.push_back(tokens.NextToken().GetString());
    return out;
}

TEST(StringToken, TokensComeFromTheEnd) {
    struct Case {
        const wchar_t* text;
        const wchar_t* delimiter;
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"  first   second ", L" ", {L"second", L"first"}},
        {L"one two three", L" ", {L"three", L"two", L"one"}},
        {L"single", L" ", {L"single"}},
        {L"   ", L" ", {}},
        {L"", L" ", {}},
        {L"a,b,c", L",", {L"c", L"b", L"a"}},
        {L"a, b", L",", {L" b", L"a"}},  // a token keeps what follows the delimiter
        {L"a b", L"", {L"a b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.text).GetString());
        CStringToken tokens(c.text, c.delimiter);
        // The count is read before AllTokens consumes the tokens. Runs of delimiters yield no
        // empty tokens, and an empty delimiter leaves the text whole.
        EXPECT_EQ(static_cast<int>(c.tokens.size()), tokens.GetTokenCount());
        EXPECT_EQ(c.tokens, AllTokens(tokens));
        EXPECT_FALSE(tokens.HasMoreTokens());
        // Asking past the end is allowed and gives an empty text.
        EXPECT_STREQ(L"", tokens.NextToken());
    }
}

TEST(MixerControlRecord, FillsFieldsAndBoundsTheName) {
    // The numeric arguments all differ, so two swapped fields would show. The current value is not
    // among them and is expected to start at 0.
    const MixerControlRecord speakers(L"Speakers", 1, 7, 2, 0x10000, 42, -10, 65535, 3);
    EXPECT_EQ(1, speakers.group);
    EXPECT_EQ(7, speakers.index);
    EXPECT_EQ(2, speakers.controlClass);
    EXPECT_EQ(0x10000u, speakers.lineId);
    EXPECT_EQ(42u, speakers.controlId);
    EXPECT_STREQ(L"Speakers", speakers.name);
    EXPECT_EQ(-10, speakers.minimum);
    EXPECT_EQ(65535, speakers.maximum);
    EXPECT_EQ(0u, speakers.current);
    EXPECT_EQ(3u, speakers.itemCount);

    EXPECT_STREQ(L"", MixerControlRecord(nullptr, 0, 0, 0, 0, 0, 0, 0, 0).name);
    const std::wstring longName(100, L'n');
    // A name of 100 characters is cut to 63, and the comparison also needs a terminator right
    // after them.
    EXPECT_EQ(std::wstring(63, L'n'), MixerControlRecord(longName.c_str(), 0, 0, 0, 0, 0, 0, 0, 0).name);
}

}  // namespace
