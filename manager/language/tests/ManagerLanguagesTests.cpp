/*
 * Checks the language lookups in both directions: from installer code to the index of the language
 * shown, and from index to updater value, file code and native name. The index is the common key,
 * so the expected arrays are written in index order and checked position by position. No state is
 * shared between the tests; each compares plain results with fixed tables, including values just
 * outside the valid ranges.
 */
#include "language/ManagerLanguages.h"

#include <gtest/gtest.h>

namespace {

TEST(ManagerLanguages, InstallerCodesChooseTheShownLanguage) {
    const struct {
        DWORD code;
        int index;
    } cases[] = {
        {100, 7}, {101, 2}, {102, 3}, {103, 6}, {104, 0}, {105, 4}, {108, 1}, {111, 5}, {112, 8},
        // Codes of languages the manager lacks show French, Portuguese included.
        {106, 3}, {110, 3}, {116, 3}, {122, 3},
        // Outside the installer's codes: English.
        {99, 2}, {123, 2}, {130, 2}, {0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.index, ManagerLanguageFromInstallerCode(c.code));
    }
}

TEST(ManagerLanguages, CodeNamesForTheUpdaters) {
    const struct {
        DWORD code;
        LPCWSTR name;
    } names[] = {{100, L"KOR"}, {108, L"CHNTC"}, {110, L"HUN"}, {121, L"TUK"}, {122, L"LAST"}};
    for (const auto& n : names) EXPECT_STREQ(n.name, GetInstallerLanguageName(n.code)) << n.code;
    // 99 and 123 lie directly beside the named codes 100 and 122, so a bound that is off by one
    // shows up here.
    EXPECT_EQ(nullptr, GetInstallerLanguageName(99));
    EXPECT_EQ(nullptr, GetInstallerLanguageName(123));

    // Position is the language index: entry 3 is 102, and code 102 leads back to index 3 in the
    // loop below.
    const DWORD updaterValues[kManagerLanguageCount] = {104, 108, 101, 102, 105, 111, 103, 100, 112};
    for (int index = 0; index < kManagerLanguageCount; ++index) {
        EXPECT_EQ(updaterValues[index], GetUpdaterLanguageValue(index)) << index;
        // Each language's value is an installer code that shows that same language.
        EXPECT_EQ(index, ManagerLanguageFromInstallerCode(GetUpdaterLanguageValue(index))) << index;
    }
    // An index out of range gives 101, the same value as index 2, rather than a failure result.
    EXPECT_EQ(101u, GetUpdaterLanguageValue(-1));
    EXPECT_EQ(101u, GetUpdaterLanguageValue(kManagerLanguageCount));
}

TEST(ManagerLanguages, NineLanguagesWithTheirFileCodesAndNames) {
    const LPCWSTR codes[kManagerLanguageCount] = {L"CHNS", L"CHNT", L"ENG", L"FRA", L"GER",
                                                  L"ITA",  L"JPN",  L"KOR", L"SPA"};
    for (int index = 0; index < kManagerLanguageCount; ++index) EXPECT_STREQ(codes[index], GetManagerLanguageCode(index));
    EXPECT_EQ(nullptr, GetManagerLanguageCode(-1));
    EXPECT_EQ(nullptr, GetManagerLanguageCode(kManagerLanguageCount));

    CStringArray names;
    names.Add(L"kept");
    // The list is appended to, not replaced: "kept" stays at 0 and language index 4 lands at
    // position 5.
    GetLanguageList(names);
    ASSERT_EQ(1 + kManagerLanguageCount, names.GetSize());
    EXPECT_STREQ(L"kept", names[0]);
    EXPECT_FALSE(names[1 + kManagerLanguageEnglish].IsEmpty());
    EXPECT_EQ(names[1 + 4], GetManagerLanguageName(4));
    // Past the end, a name is an empty string, while the file code above is a null pointer.
    EXPECT_TRUE(GetManagerLanguageName(kManagerLanguageCount).IsEmpty());
}

}  // namespace
