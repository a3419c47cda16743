/*
 * Writes small theme files into temporary folders and loads them through CThemeColors, so that
 * parsing, the size cap, the fallback and the lookup are tested together. The set names tell the
 * outcomes apart: "Night" comes from a test's file, while "Easter" in first place means that the
 * built-in sets were used. The hex parser is also tested directly. The test of the process-wide
 * store clears it again at its end.
 */
#include "themecolors/ThemeColors.h"

#include <gtest/gtest.h>

#include <string>

#include "RegistryRedirect.h"
#include "TempFolder.h"

namespace {

// A set element with the given number of colours 000001, 000002, ...
std::string SetXml(const char* element, const char* title, int colours, bool withColor = true) {
    // A null title leaves out the title element, and withColor false the whole color element, so a
    // test can build each kind of incomplete set.
    std::string xml = std::string("<") + element + ">";
    if (title) xml += std::string("<title>") + title + "</title>";
    if (withColor) {
        xml += "<color>";
        for (int i = 1; i <= colours; ++i) {
            char bgr[32];
            // Colour number i reads back as RGB(0, 0, i), so the entry at index n has the blue
            // value n + 1 and a lookup shows which entry it hit.
            sprintf(bgr, "<bgr>%06X</bgr>", i);
            xml += bgr;
        }
        xml += "</color>";
    }
    return xml + "</" + element + ">";
}

// The file name is the same on every call, so a test that calls this twice with one folder relies
// on the later theme replacing the earlier one.
CString WriteTheme(const CTempFolder& folder, const std::string& body) {
    const CString path = folder / L"Theme.xml";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>" + body + "</root>";
    CTempFolder::WriteBytes(path, xml.data(), xml.size());
    return path;
}

std::vector<CString> Names(const CThemeColors& colors) {
    std::vector<CString> names;
    for (const CThemeColorSet& set : colors.Sets()) names.push_back(set.m_strName);
    return names;
}

// In "1000000001" the last 1 gives 0x01; the first is ten places from the right, position 9, and 9
// % 8 = 1 puts it four bits up as 0x10. Together they make 0x11.
TEST(ThemeHexColor, ReadsDigitsFromTheEnd) {
    struct Case {
        const wchar_t* text;
        DWORD value;
    } cases[] = {
        {L"ff8000", 0xFF8000}, {L"FF8000", 0xFF8000}, {L"#FF8000", 0xFF8000}, {L"0xff8000", 0xFF8000},
        {L"ff80", 0x00FF80},   {L"", 0},               {L"zz", 0},            {L"12345678", 0x12345678},
        {L"1000000001", 0x11},  // the ninth and tenth digits wrap onto the first and second
        {L"g1", 0x01},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, ParseHexColor(c.text)) << c.text;
    EXPECT_EQ(0, HexDigitValue(L'0'));
    EXPECT_EQ(9, HexDigitValue(L'9'));
    EXPECT_EQ(10, HexDigitValue(L'a'));
    EXPECT_EQ(15, HexDigitValue(L'f'));
    EXPECT_EQ(0, HexDigitValue(L'F'));  // callers lower-case first
    EXPECT_EQ(0, HexDigitValue(L'g'));
}

TEST(ThemeFile, OnlyCompleteSetsAreTaken) {
    CTempFolder folder;
    // "Short" misses the minimum by a single colour, and the others lack a color element or a
    // title. The element names differ on purpose: any child of the root may be a set.
    const CString path = WriteTheme(folder, SetXml("set", "Night", 25) + SetXml("set", "Short", 24) +
                                                SetXml("other", "NoColor", 0, false) + SetXml("x", nullptr, 30) +
                                                SetXml("theme", "Long", 40));
    CThemeColors colors(path);
    ASSERT_EQ((std::vector<CString>{L"Night", L"Long"}), Names(colors));
    EXPECT_EQ(CString(L"Night"), colors.m_strCurrent);
    // Colours beyond the minimum are kept, not cut off at 25.
    EXPECT_EQ(40u, colors.Sets()[1].m_colors.size());
    colors.SelectDefaultTheme();  // no set titled Tapdeck: the first stays current
    EXPECT_EQ(CString(L"Night"), colors.m_strCurrent);
    EXPECT_EQ(RGB(0, 0, 3), colors.GetColor(2, L"night"));
    // 25 % 25 = 0, so this is the first colour, 000001.
    EXPECT_EQ(RGB(0, 0, 1), colors.GetColor(25, L"Night"));  // wraps after 25
}

TEST(ThemeFile, OnlyTheFirstTitleAndColorCount) {
    CTempFolder folder;
    std::string set = "<s><title>First</title><title>Second</title><color><bgr>ff0000</bgr>";
    // With the red one this makes exactly 25 colours in the first color element. Had the second
    // element been read instead, its single colour would have disqualified the set.
    for (int i = 0; i < 24; ++i) set += "<bgr>000000</bgr>";
    set += "</color><color><bgr>00ff00</bgr></color></s>";
    CThemeColors colors(WriteTheme(folder, set));
    ASSERT_EQ(1u, colors.Sets().size());
    EXPECT_EQ(CString(L"First"), colors.Sets()[0].m_strName);
    EXPECT_EQ(0xFF0000u, colors.Sets()[0].m_colors[0]);
}

TEST(ThemeFile, AnythingUnusableGivesTheBuiltInSets) {
    CTempFolder folder;
    const std::vector<CString> builtIn = {L"Easter", L"HTPC",      L"Rainbow",   L"Aqua",  L"Indigo",
                                          L"Beige",  L"Romantic",  L"Christmas", L"Green", L"Tapdeck"};
    const std::string broken = "<root><set><title>Half";
    CTempFolder::WriteBytes(folder / L"broken.xml", broken.data(), broken.size());
    // This file parses well but yields no set, so the fallback has to depend on the list being
    // empty and not on whether the reading succeeded.
    const CString noSets = WriteTheme(folder, SetXml("set", "Short", 10));
    for (const CString& path : {CString(folder / L"missing.xml"), CString(folder / L"broken.xml"), noSets}) {
        SCOPED_TRACE(path.GetString());
        CThemeColors colors(path);
        EXPECT_EQ(builtIn, Names(colors));
        EXPECT_EQ(CString(L"Easter"), colors.m_strCurrent);
        for (const CThemeColorSet& set : colors.Sets()) EXPECT_EQ(25u, set.m_colors.size());
        colors.SelectDefaultTheme();
        EXPECT_EQ(CString(L"Tapdeck"), colors.m_strCurrent);
    }
}

// A theme never needs a document type declaration: one with a declaration, its
// entities nested to expand far beyond the file, is refused as a whole, and the same
// theme without it is read.
TEST(ThemeFile, ADocumentTypeDeclarationIsRefused) {
    CTempFolder folder;
    std::string colours;
    for (int i = 0; i < 25; ++i) colours += "<bgr>000001</bgr>";
    const std::string sets = SetXml("set", "Night", 25) + "<set><title>&e4;</title><color>" + colours + "</color></set>";
    std::string entities = "<!ENTITY e0 \"xxxxxxxxxx\">";
    // Each level repeats the one before ten times: e0 has 10 characters, so e4 would expand to
    // 100,000.
    for (int i = 1; i <= 4; ++i) {
        const std::string previous = "&e" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += previous;
        entities += "<!ENTITY e" + std::to_string(i) + " \"" + value + "\">";
    }
    const std::string declared = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE root [" + entities +
                                 "]>\r\n<root>" + sets + "</root>";
    const CString path = folder / L"Theme.xml";
    CTempFolder::WriteBytes(path, declared.data(), declared.size());
    // "Night" is complete and uses no entity, so finding "Easter" first shows that the whole file
    // was refused and not just the set that uses &e4;.
    EXPECT_EQ(CString(L"Easter"), Names(CThemeColors(path))[0]);

    CThemeColors plain(WriteTheme(folder, SetXml("set", "Night", 25)));
    EXPECT_EQ((std::vector<CString>{L"Night"}), Names(plain));
}

// A theme file over the size cap is not read (a comment pads a valid one); the file
// itself is kept as it is.
TEST(ThemeFile, AFileOverTheSizeCapIsNotRead) {
    CTempFolder folder;
    // Apart from the padding the file takes a little over 500 bytes, so the first size stays below
    // the cap and the second goes over it.
    for (const size_t padding : {kMaxThemeFileBytes - 2048, kMaxThemeFileBytes}) {
        SCOPED_TRACE(padding);
        const CString path = WriteTheme(folder, "<!--" + std::string(padding, 'x') + "-->" + SetXml("set", "Night", 25));
        const std::vector<BYTE> before = CTempFolder::ReadBytes(path);
        CThemeColors colors(path);
        // Compares two truths: "Night" must come first when the padding is below the cap, and must
        // not when it reaches the cap.
        EXPECT_EQ(padding < kMaxThemeFileBytes, Names(colors)[0] == L"Night");
        EXPECT_EQ(before, CTempFolder::ReadBytes(path));
    }
}

TEST(ThemeColors, GetColorCyclesThroughTheNamedSet) {
    // An empty path skips the reading, so the test works on the built-in sets whatever theme file
    // the user has.
    CThemeColors colors(L"");
    EXPECT_EQ(RGB(0xFF, 0xA1, 0x2D), colors.GetColor(27, L"Tapdeck"));  // index 2: FFA12D
    EXPECT_EQ(RGB(0xB1, 0x4B, 0xF5), colors.GetColor(0, L"TAPDECK"));
    EXPECT_EQ(RGB(0xB3, 0xB3, 0xB3), colors.GetColor(24, L"Tapdeck"));
    EXPECT_EQ(RGB(0xEB, 0x9B, 0x00), colors.GetColor(0, L"Easter"));
    EXPECT_EQ(kNeutralThemeColor, colors.GetColor(-1, L"Aqua"));
    EXPECT_EQ(0u, colors.GetColor(-2, L"Aqua"));
    EXPECT_EQ(0u, colors.GetColor(3, L"Nowhere"));
    // The name is looked up before the index is considered, so even -1 gives 0 and not the grey
    // when the set is unknown.
    EXPECT_EQ(0u, colors.GetColor(-1, L"Nowhere"));
    // A null name is compared as an empty one, which matches no built-in title.
    EXPECT_EQ(0u, colors.GetColor(3, nullptr));
}

TEST(ThemeColors, ReadsTheUsersThemeFile) {
    // The user's application data is a folder of the test's own, so the prefix's
    // own theme file is never touched.
    CTempFolder home;
    // The redirection must be in place before the path is asked for, since the application-data
    // folder is looked up then.
    CRegistryRedirect registry;
    ASSERT_TRUE(registry.IsActive());
    CRegistryRedirect::SetText(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                               L"AppData", home.Path());
    const CString path = CThemeColors::ThemeFilePath();
    EXPECT_EQ(0, path.CompareNoCase(home / L"OSTREL\\Theme.xml")) << CStringA(path).GetString();
    // ThemeFilePath only puts the path together below the data folder, so the test makes this
    // subfolder itself before writing into it.
    CreateDirectoryW(home / L"OSTREL", nullptr);
    const std::string xml = "<root>" + SetXml("a", "Dusk", 25) + SetXml("b", "tapdeck", 26) + "</root>";
    CTempFolder::WriteBytes(home / L"OSTREL\\Theme.xml", xml.data(), xml.size());
    CThemeColors colors;
    EXPECT_EQ((std::vector<CString>{L"Dusk", L"tapdeck"}), Names(colors));
    EXPECT_EQ(CString(L"Dusk"), colors.m_strCurrent);
    colors.SelectDefaultTheme();
    // The title is matched in any case, but the current name takes the file's own spelling.
    EXPECT_EQ(CString(L"tapdeck"), colors.m_strCurrent);
}

TEST(ThemeColors, InstanceIsCreatedOnceAndReplaceable) {
    CThemeColors* first = CThemeColors::Instance();
    EXPECT_EQ(first, CThemeColors::Instance());
    auto* replacement = new CThemeColors(L"");
    // The store now owns the replacement, so the test does not delete it, and first must not be
    // used from here on.
    CThemeColors::SetInstance(replacement);
    EXPECT_EQ(replacement, CThemeColors::Instance());
    // Deletes the replacement and leaves no store, so a later Instance call makes a new one
    // instead of finding this test's.
    CThemeColors::SetInstance(nullptr);
}

}  // namespace
