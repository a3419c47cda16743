#include "shellicons/ShellIcons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "imghelper/GdipImgHelper.h"
#include "pictures/PictureFacts.h"
#include "PictureSamples.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "shellicons/IconBounds.h"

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

// Icon files and modules made at run time, each holding one image.
class CraftedIcons : public ShellIcons {
protected:
    enum Kind { iconFile, cursorFile, library, program };

    // A file of that kind holding the image: an icon or cursor file, or a copy of the
    // icon module whose only icon group names the image (a program is such a copy
    // named ".exe", whose icon the system extracts itself). A module may hold the
    // image in a second language too, with other bytes.
    CString Holding(Kind kind, const PictureBytes& image, int side, const PictureBytes& secondLanguage = {}) {
        const CString path = m_temp / (kind == library ? L"crafted.dll" : kind == program ? L"crafted.exe"
                                       : kind == cursorFile ? L"crafted.cur" : L"crafted.ico");
        DeleteFileW(path);
        if (kind == iconFile || kind == cursorFile) {
            PictureBytes file = IconHolding({{image, side, side}});
            if (kind == cursorFile) file[2] = 2;
            EXPECT_TRUE(WritePictureFile(path, file));
            return path;
        }
        EXPECT_TRUE(CopyFileW(ModulePath(L"shellicons_iconmodule.dll"), path, FALSE));
        const BYTE sideByte = static_cast<BYTE>(side >= 256 ? 0 : side);
        const DWORD bytes = static_cast<DWORD>(image.size());
        const BYTE group[6 + 14] = {0, 0, 1, 0, 1, 0, sideByte, sideByte, 0, 0, 1, 0, 32, 0,
                                    static_cast<BYTE>(bytes), static_cast<BYTE>(bytes >> 8),
                                    static_cast<BYTE>(bytes >> 16), static_cast<BYTE>(bytes >> 24), 1, 0};
        HANDLE update = BeginUpdateResourceW(path, TRUE);
        EXPECT_NE(nullptr, update);
        const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
        EXPECT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(1), neutral,
                                    const_cast<BYTE*>(group), sizeof(group)));
        EXPECT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(3) /* RT_ICON */, MAKEINTRESOURCEW(1), neutral,
                                    const_cast<uint8_t*>(image.data()), bytes));
        if (!secondLanguage.empty()) {
            EXPECT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(1),
                                        MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), const_cast<uint8_t*>(secondLanguage.data()),
                                        static_cast<DWORD>(secondLanguage.size())));
        }
        EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
        return path;
    }

    // Marks the program as built for ARM64 processors; false when it cannot be changed.
    static bool ForAnotherProcessor(const CString& path) {
        std::fstream file(path.GetString(), std::ios::in | std::ios::out | std::ios::binary);
        IMAGE_DOS_HEADER dos = {};
        if (!file.read(reinterpret_cast<char*>(&dos), sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
        const WORD machine = IMAGE_FILE_MACHINE_ARM64;
        file.seekp(dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, FileHeader.Machine));
        return static_cast<bool>(file.write(reinterpret_cast<const char*>(&machine), sizeof(machine)));
    }

    CTempFolder m_temp;
};

// An image beyond the bounds is refused on our side of every road to the system's
// icon functions, whichever one the system would take: the module's chosen image we
// hand over, and the program or icon file the shell reads itself. The sides are
// cheap to decode, so that the system, handed them, would answer with an icon.
TEST_F(CraftedIcons, AnIconImageBeyondTheBoundsNeverReachesTheSystem) {
    const PictureBytes png = EncodedPicture(48, 48, L"image/png");
    const PictureBytes bitmap = IconBitmapImage(48, 48);
    const PictureBytes widePng = BlackPng(kTooWide, 1);
    const PictureBytes wideBitmap = IconBitmapImage(kTooWide, 1);
    const struct {
        const char* name;
        Kind kind;
        const PictureBytes& image;
        int side;
        bool within;
    } cases[] = {
        {"library with a png image", library, png, 48, true},
        {"library with a bitmap image", library, bitmap, 48, true},
        {"library with a png image too wide", library, widePng, 256, false},
        {"library with a bitmap image too wide", library, wideBitmap, 256, false},
        {"program with a png image too wide", program, widePng, 256, false},
        {"program with a bitmap image too wide", program, wideBitmap, 256, false},
        {"icon file with a png image", iconFile, png, 48, true},
        {"icon file with a png image too wide", iconFile, widePng, 256, false},
        {"icon file with a bitmap image too wide", iconFile, wideBitmap, 256, false},
        {"cursor file with a bitmap image too wide", cursorFile, wideBitmap, 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.image.empty());
        const CString path = Holding(c.kind, c.image, c.side);
        EXPECT_EQ(c.within, AreFileIconsWithinBounds(path));

        HICON icon = nullptr;
        int size = 0;
        if (c.kind == library || c.kind == program) {
            EXPECT_EQ(S_OK, ExtractModuleIcon(&icon, path, 128, &size));
            EXPECT_EQ(c.within, icon != nullptr);
            if (icon) DestroyIcon(icon);
        }
        if (!c.within) {
            EXPECT_FALSE(LoadFileIcon(path, &icon));
            EXPECT_EQ(nullptr, icon);
            EXPECT_EQ(nullptr, GetShellThumbnail(path));
        }
        CGdipImgHelper picture;
        EXPECT_EQ(c.within, LoadFileIconImage(path, &picture));
    }
}

// Only what the files' own headers claim is read, so even a claim no decoder could
// serve is refused at once. Files the shell takes no icon from pass unread.
TEST_F(CraftedIcons, FilesAreJudgedByTheIconImagesTheyHold) {
    // A PNG header and a bitmap header each claiming hundreds of millions of pixels, in a few bytes.
    PictureBytes hugePng = BlackPng(kHugeThumbnailSide, 1);
    const size_t pngHeight = 8 + 4 + 4 + 4;  // signature, chunk length and type, width
    hugePng[pngHeight + 2] = kHugeThumbnailSide >> 8, hugePng[pngHeight + 3] = kHugeThumbnailSide & 0xFF;
    const PictureBytes hugeBitmapHeader = {40, 0, 0, 0, 0x20, 0x4E, 0, 0, 0x40, 0x9C, 0, 0, 1, 0, 32, 0,
                                           0,  0, 0, 0, 0,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0,  0,
                                           0,  0, 0, 0, 0,    0,    0, 0};  // 20000 x 40000, 32 bits
    const struct {
        const char* name;
        Kind kind;
        const PictureBytes& image;
    } refused[] = {
        {"icon file with a png claiming 20000 x 20000", iconFile, hugePng},
        {"icon file with a bitmap header claiming 20000 x 40000", iconFile, hugeBitmapHeader},
        {"cursor file with a png claiming 20000 x 20000", cursorFile, hugePng},
        {"library with a png claiming 20000 x 20000", library, hugePng},
        {"program with a bitmap header claiming 20000 x 40000", program, hugeBitmapHeader},
    };
    for (const auto& c : refused) EXPECT_FALSE(AreFileIconsWithinBounds(Holding(c.kind, c.image, 256))) << c.name;

    // Which language of an image the system takes depends on who asks: every one counts.
    const PictureBytes png = BlackPng(48, 48);
    EXPECT_FALSE(AreFileIconsWithinBounds(Holding(library, png, 48, hugePng)));
    EXPECT_TRUE(AreFileIconsWithinBounds(Holding(library, png, 48, png)));

    EXPECT_TRUE(AreFileIconsWithinBounds(ModulePath(L"shellicons_iconmodule.dll")));
    const CString document = m_temp / L"note.txt";
    std::ofstream(document.GetString()) << "text";
    EXPECT_TRUE(AreFileIconsWithinBounds(document));
    // What cannot be read first is not handed over either.
    EXPECT_FALSE(AreFileIconsWithinBounds(m_temp / L"missing.exe"));
    const CString notAModule = m_temp / L"text.exe";
    std::ofstream(notAModule.GetString()) << "MZ but no program";
    EXPECT_FALSE(AreFileIconsWithinBounds(notAModule));
}

// The system decodes an animated cursor's frames for its icon, and an Internet
// shortcut shows the icon of the file its "IconFile" names: each is judged by the icon
// images the system would decode. A shortcut naming anything that cannot be judged so
// (another kind of file, another shortcut, a web address) shows the default picture.
TEST_F(CraftedIcons, AnimatedCursorsAndShortcutsAreJudgedByTheImagesTheSystemWouldDecode) {
    const PictureBytes png = BlackPng(48, 48), widePng = BlackPng(kTooWide, 1);
    auto written = [&](LPCWSTR name, const PictureBytes& bytes) {
        const CString path = m_temp / name;
        EXPECT_TRUE(WritePictureFile(path, bytes));
        return path;
    };
    int shortcuts = 0;
    auto shortcut = [&](const CString& iconFile) {
        CString name;
        name.Format(L"shortcut%d.url", ++shortcuts);
        const std::string text = "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\n" +
                                 (iconFile.IsEmpty() ? "" : "IconFile=" + std::string(CStringA(iconFile)) + "\r\n") +
                                 "IconIndex=0\r\n";
        return written(name, PictureBytes(text.begin(), text.end()));
    };
    const CString icon = written(L"within.ico", IconHolding({{png, 48, 48}}));
    const CString wideIcon = written(L"wide.ico", IconHolding({{widePng, 256, 256}}));
    const CString cursor = written(L"within.ani", AnimatedCursorOf({IconHolding({{png, 48, 48}})}));
    const CString wideCursor =
        written(L"wide.ani", AnimatedCursorOf({IconHolding({{png, 48, 48}}), IconHolding({{widePng, 256, 256}})}));
    // An image outside the frame list, and more frames than any cursor has, each tiny.
    const PictureBytes frame = IconHolding({{png, 48, 48}});
    const CString hiddenWideCursor =
        written(L"hidden.ani", AnimatedCursorFile({AnimatedCursorHeader(1, 1), AnimatedCursorFrames({frame}),
                                                   RiffChunk("icon", IconHolding({{widePng, 256, 256}}))}));
    const CString longCursor =
        written(L"long.ani", AnimatedCursorOf(std::vector<PictureBytes>(kMaxAnimatedCursorFrames + 1, frame)));
    const CString wideProgram = Holding(program, widePng, 256);
    const CString text = written(L"note.txt", {'t', 'e', 'x', 't'});
    SetEnvironmentVariableW(L"PALMORA_ICON_FOLDER", m_temp.Path());
    const struct {
        const char* name;
        CString path;
        bool within;
    } cases[] = {
        {"animated cursor", cursor, true},
        {"animated cursor with a frame too wide", wideCursor, false},
        {"animated cursor with an image too wide outside its frame list", hiddenWideCursor, false},
        {"animated cursor of more frames than any may have", longCursor, false},
        {"shortcut without an icon file of its own", shortcut(L""), true},
        {"shortcut naming an icon file", shortcut(icon), true},
        {"shortcut naming an icon file by an environment variable", shortcut(L"%PALMORA_ICON_FOLDER%\\within.ico"),
         true},
        {"shortcut naming an icon file too wide", shortcut(wideIcon), false},
        {"shortcut naming an animated cursor with a frame too wide", shortcut(wideCursor), false},
        {"shortcut naming an animated cursor with an image too wide outside its frame list", shortcut(hiddenWideCursor),
         false},
        {"shortcut naming a program with an image too wide", shortcut(wideProgram), false},
        {"shortcut naming a text file", shortcut(text), false},
        {"shortcut naming another shortcut", shortcut(shortcut(icon)), false},
        {"shortcut naming a missing file", shortcut(m_temp / L"missing.ico"), false},
        {"shortcut naming a file by a relative path", shortcut(L"within.ico"), false},
        {"shortcut naming a web address", shortcut(L"http://127.0.0.1/favicon.ico"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.within, AreFileIconsWithinBounds(c.path));
        if (c.within) continue;
        HICON shown = nullptr;
        EXPECT_FALSE(LoadFileIcon(c.path, &shown));
        EXPECT_EQ(nullptr, GetShellThumbnail(c.path));
        CGdipImgHelper picture;
        EXPECT_FALSE(LoadFileIconImage(c.path, &picture));
    }
    SetEnvironmentVariableW(L"PALMORA_ICON_FOLDER", nullptr);
}

// A program is read as a data file, mapped whole: laid out as an image, its sections
// would be copied one by one, which under Wine holds the process's memory lock that
// every HID read of the device link takes too. A program for another processor, which
// the system will not lay out as an image here, shows it: its icons are judged as any.
TEST_F(CraftedIcons, ProgramsAreReadAsDataFiles) {
    const struct {
        const char* name;
        PictureBytes image;
        int side;
        bool within;
    } cases[] = {
        {"with a png image", EncodedPicture(48, 48, L"image/png"), 48, true},
        {"with a png image too wide", BlackPng(kTooWide, 1), 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = Holding(program, c.image, c.side);
        ASSERT_TRUE(ForAnotherProcessor(path));
        if (HMODULE image = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
            FreeLibrary(image);
            GTEST_SKIP() << "the system lays such a program out as an image";
        }
        EXPECT_EQ(c.within, AreFileIconsWithinBounds(path));
    }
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
