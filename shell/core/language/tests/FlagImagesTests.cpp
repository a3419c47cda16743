/*
 * Checks the flag table from outside, through the lookup by country code and the access by index.
 * One test looks up chosen codes, the other walks the whole table and feeds each code back into
 * the lookup, so both ways must agree on the entries.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "language/FlagImages.h"

namespace {

TEST(FlagImages, LookUpByTheFirstTwoLettersInAnyCase) {
    const struct { const wchar_t* code; const wchar_t* image; } cases[] = {
        {L"KR", L"187_South Korea.png"}, {L"kr", L"187_South Korea.png"}, {L"KR-Seoul", L"187_South Korea.png"},
        {L"AF", L"001_Afghanistan.png"}, {L"gb", L"218_United Kingdom.png"}, {L"ZW", L"234_Zimbabwe.png"},
        {L"AQ", L""},  // a country without picture
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, GetFlagImageName(c.code));
        EXPECT_STREQ(c.image, GetFlagImageName(c.code));
    }
    // Null, not the empty name, marks an unknown code; too short a code counts as unknown.
    for (const wchar_t* unknown : {L"XX", L"K", L"", L"1", static_cast<const wchar_t*>(nullptr)})
        EXPECT_EQ(nullptr, GetFlagImageName(unknown));
}

// 247 distinct upper-case codes; 215 pictures "NNN_Name.png" in rising number
// order, then 32 codes without picture.
TEST(FlagImages, TableShape) {
    ASSERT_EQ(247, GetFlagImageCount());
    EXPECT_EQ(nullptr, GetFlagImageCode(247));
    std::set<std::wstring> codes;
    int lastNumber = 0;
    for (int i = 0; i < GetFlagImageCount(); ++i) {
        const std::wstring code = GetFlagImageCode(i);
        // The fatal check comes first because the next line reads both characters.
        ASSERT_EQ(2u, code.size());
        EXPECT_TRUE(iswupper(code[0]) && iswupper(code[1])) << i;
        EXPECT_TRUE(codes.insert(code).second) << "twice: " << i;
        const std::wstring image = GetFlagImageName(code.c_str());
        if (i >= 215) {
            EXPECT_TRUE(image.empty()) << i;
            continue;
        }
        // "NNN_" and ".png" take 8 characters, so a longer name leaves at least one for the
        // country and keeps the substr calls in range.
        ASSERT_GT(image.size(), 8u) << i;
        const int number = std::stoi(image.substr(0, 3));
        EXPECT_EQ(L'_', image[3]);
        EXPECT_EQ(L".png", image.substr(image.size() - 4));
        EXPECT_GT(number, lastNumber) << i;
        lastNumber = number;
    }
}

}  // namespace
