#include "SystemChecks.h"

#include <gtest/gtest.h>

#include "utility/JW_COM.h"

namespace {

TEST(SystemChecks, DefaultLanguageMatches) {
    struct Case {
        int langId;
        LANGID system;
        bool matches;
    } cases[] = {
        {9, 0x0411, true},       // English counts everywhere
        {1033, 0x0411, false},   // but only as the bare primary id
        {1033, 0x0809, true},    // English (US) on English (UK): the primary language counts
        {1036, 0x0C0C, true},    // French on French (Canada)
        {12, 0x040C, true},
        {7, 0x040C, false},
        {2052, 0x0404, false},   // Simplified on Traditional Chinese
        {2052, 0x0804, true},
        {1028, 0x0404, true},
        {4, 0x0804, false},      // Chinese needs its sub-language
        {1046, 0x0816, false},   // Brazilian on European Portuguese
        {2070, 0x0816, true},
        {1031, 0x0407, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.langId << " on " << c.system);
        EXPECT_EQ(c.matches, LanguageMatchesSystem(c.langId, c.system));
    }
}

TEST(SystemChecks, MediaCenterEdition) {
    WindowsVersion mce;
    mce.info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    mce.info.dwMajorVersion = 5;
    mce.info.dwMinorVersion = 1;
    mce.info.wProductType = VER_NT_WORKSTATION;
    mce.extended = true;
    mce.nativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    mce.mediaCenterMetric = 1;
    EXPECT_TRUE(IsMediaCenterSystem(mce));

    struct Case {
        const char* name;
        void (*change)(WindowsVersion&);
    } cases[] = {
        {"Windows 9x", [](WindowsVersion& v) { v.info.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS; }},
        {"no extended information", [](WindowsVersion& v) { v.extended = false; }},
        {"server", [](WindowsVersion& v) { v.info.wProductType = VER_NT_SERVER; }},
        {"x64", [](WindowsVersion& v) { v.nativeArchitecture = PROCESSOR_ARCHITECTURE_AMD64; }},
        {"NT 4", [](WindowsVersion& v) { v.info.dwMajorVersion = 4; }},
        {"Home edition", [](WindowsVersion& v) { v.info.wSuiteMask = VER_SUITE_PERSONAL; }},
        {"no Media Center metric", [](WindowsVersion& v) { v.mediaCenterMetric = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsVersion changed = mce;
        c.change(changed);
        EXPECT_FALSE(IsMediaCenterSystem(changed));
    }
}

// Wine's prefix: a 64-bit Windows 7 without Media Center. A 32-bit process (the shipped
// build) runs there under WOW64, a 64-bit one does not.
TEST(SystemChecks, ExportsOnThisSystem) {
    const int expectedWow64 = sizeof(void*) == 4 ? 1 : 0;
    EXPECT_EQ(expectedWow64, IsWow64());
    EXPECT_EQ(0, IsMCEVersion());
    EXPECT_EQ(1, IsDefaultLang(9));
    EXPECT_EQ(1, IsDefaultLang(LANGIDFROMLCID(GetSystemDefaultLCID())));
    WindowsVersion version;
    ASSERT_TRUE(ReadWindowsVersion(version));
    EXPECT_TRUE(version.extended);
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), version.info.dwPlatformId);
    EXPECT_EQ(PROCESSOR_ARCHITECTURE_AMD64, version.nativeArchitecture);
    EXPECT_TRUE(IsNt4OrLater());
}

}  // namespace
