#include "shellicons/ShellIcons.h"

#include <gtest/gtest.h>

#include <fstream>

#include "imghelper/GdipImgHelper.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"

namespace {

GroupIconEntry Entry(int width, int bitCount) {
    GroupIconEntry e;
    e.width = e.height = width;
    e.bitCount = bitCount;
    return e;
}

TEST(GroupIconChoice, WidestDeepestEntryNotWiderThanWanted) {
    struct Case {
        const char* name;
        std::vector<GroupIconEntry> entries;
        int wanted, expected;
    } cases[] = {
        // The 256-pixel entry's width byte is 0: it never beats a wider entry of equal depth.
        {"four sizes", {Entry(16, 32), Entry(32, 32), Entry(48, 32), Entry(0, 32)}, 128, 2},
        {"smaller wanted", {Entry(16, 32), Entry(32, 32), Entry(48, 32)}, 32, 1},
        {"none fits: first", {Entry(48, 32), Entry(32, 32)}, 16, 0},
        {"deeper wins at equal width", {Entry(32, 8), Entry(32, 32)}, 128, 1},
        {"shallower and narrower loses", {Entry(48, 32), Entry(32, 8)}, 128, 0},
        {"wider but shallower still taken", {Entry(32, 32), Entry(48, 8)}, 128, 1},
        {"empty", {}, 128, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, ChooseGroupIconEntry(c.entries, c.wanted)) << c.name;
}

TEST(GroupIconChoice, ShortOrEmptyGroupsAreRefused) {
    BYTE group[6 + 14 * 2] = {0, 0, 1, 0, 2, 0};
    std::vector<GroupIconEntry> entries;
    EXPECT_TRUE(ParseGroupIcon(group, sizeof(group), &entries));
    EXPECT_EQ(2u, entries.size());
    EXPECT_FALSE(ParseGroupIcon(group, 19, &entries));            // under 20 bytes
    EXPECT_FALSE(ParseGroupIcon(group, 6 + 14 * 2 - 1, &entries)); // one entry cut short
    group[4] = 0;
    EXPECT_FALSE(ParseGroupIcon(group, sizeof(group), &entries));  // no entry
}

class ShellIcons : public GdiplusTest {
protected:
    static CString ModulePath(LPCWSTR name) {
        WCHAR exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        CString path(exe);
        return path.Left(path.ReverseFind(L'\\') + 1) + name;
    }
};

TEST_F(ShellIcons, ModuleIconOfTheWantedSize) {
    HICON icon = nullptr;
    int size = 0;
    ASSERT_EQ(S_OK, ExtractModuleIcon(&icon, ModulePath(L"shellicons_iconmodule.dll"), 128, &size));
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(48, size);
    DestroyIcon(icon);

    EXPECT_TRUE(FAILED(ExtractModuleIcon(&icon, ModulePath(L"no_such_module.dll"), 128, &size)));
    EXPECT_EQ(nullptr, icon);
}

TEST_F(ShellIcons, ModulePictureKeepsTheIconsColours) {
    CGdipImgHelper picture;
    ASSERT_TRUE(LoadFileIconImage(ModulePath(L"shellicons_iconmodule.dll"), &picture));
    if (picture.GetWidth() == 128) GTEST_SKIP() << "the shell gave its own picture";
    ASSERT_EQ(48u, picture.GetWidth());
    Gdiplus::Color pixel;
    picture.GetImage()->GetPixel(24, 24, &pixel);
    EXPECT_EQ(255, pixel.GetA());
    EXPECT_EQ(255, pixel.GetB());  // the 48-pixel entry is blue
    EXPECT_EQ(0, pixel.GetR());
}

TEST_F(ShellIcons, DocumentWithoutShellPictureGetsTheFileIconAt32) {
    CTempFolder folder;
    const CString path = folder.Path() + L"\\note.txt";
    std::ofstream(path.GetString()) << "text";
    if (HBITMAP shellPicture = GetShellThumbnail(path)) {
        DeleteObject(shellPicture);
        GTEST_SKIP() << "the shell gives this document a picture";
    }
    CGdipImgHelper picture;
    ASSERT_TRUE(LoadFileIconImage(path, &picture));
    EXPECT_EQ(32u, picture.GetWidth());
    EXPECT_EQ(32u, picture.GetHeight());
}

TEST_F(ShellIcons, NothingForAMissingFileOrWindow) {
    CGdipImgHelper picture;
    EXPECT_FALSE(LoadFileIconImage(L"C:\\no\\such\\program.exe", &picture));
    EXPECT_TRUE(GetWindowProgramPath(nullptr).IsEmpty());
}

TEST_F(ShellIcons, ProgramPathOfOwnWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"Program path test", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    WCHAR exe[MAX_PATH] = {}, longExe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    GetLongPathNameW(exe, longExe, MAX_PATH);
    EXPECT_EQ(0, GetWindowProgramPath(window).CompareNoCase(longExe)) << GetWindowProgramPath(window).GetString();
    DestroyWindow(window);
}

}  // namespace
