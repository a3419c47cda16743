/*
 * Tries the zip reader on files in a temporary folder: which entry names it accepts, what it
 * writes and with which date, and how it answers archives that do not open. After Open the reader
 * is stepped with GotoFirstEntry and GotoNextEntry, and UnzipCurrent and ReadEntryInfo work on the
 * entry it stands at. The last test turns to the model, whose scan accepts an item when its
 * archive holds a single library with a name that stays inside the folder.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestZip.h"
#include "framework/model/UpdateInfo.h"
#include "framework/unzip/Unzipper.h"

namespace {

// The unnamed namespace keeps this helper apart from the one of the same name in the process
// tests.
std::string Ansi(const CString& wide) { return CStringA(wide.GetString()).GetString(); }

TEST(Unzipper, EntryNamesThatStayInsideTheFolder) {
    struct Case { const char* name; bool safe; };
    // Refused are a part of exactly two dots, a leading slash of either kind, a colon after a
    // drive letter or before a stream name, and the empty name. "..x.dll" passes because its dots
    // only begin a longer name; "sub\\.." fails although it would end in the folder itself.
    const Case cases[] = {
        {"Update.dll", true}, {"sub\\Update.dll", true}, {"a/b/c.dll", true}, {"..x.dll", true},
        {"..\\evil.dll", false}, {"a/../../evil.dll", false}, {"sub\\..", false}, {"\\Windows\\x.dll", false},
        {"/etc/x", false}, {"C:\\x.dll", false}, {"x.dll:stream", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.safe, CUnzipper::IsSafeEntryName(c.name)) << c.name;
}

TEST(Unzipper, WritesEntriesWithTheirDateAndNothingOutsideTheFolder) {
    CTempFolder temp;
    const std::string folder = Ansi(temp.Path());
    const std::string zip = folder + "\\Update.zip";
    ASSERT_TRUE(WriteTestFile(zip, BuildTestZip({{"Patch.DLL", "library bytes"},
                                                 {"../escaped.dll", "evil"},
                                                 {"sub/", ""},
                                                 {"sub/readme.txt", "hello"},
                                                 {"broken.dll", "changed on the way", true}})));
    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.Open(zip.c_str()));
    EXPECT_EQ(5, unzipper.GetEntryCount());
    EXPECT_STREQ((folder + "\\Update").c_str(), unzipper.GetDefaultFolder());
    // The test does not create this folder; unpacking the first entry has to.
    const std::string out = folder + "\\out";
    std::vector<BOOL> results;
    ASSERT_TRUE(unzipper.GotoFirstEntry());
    // The first entry is already current here, so it is unpacked before the step to the next one.
    do {
        results.push_back(unzipper.UnzipCurrent(out.c_str()));
    } while (unzipper.GotoNextEntry());
    // One result for each entry in archive order: the escaping name and the corrupt entry fail,
    // and neither failure keeps the walk from going on.
    EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE, TRUE, TRUE, FALSE}), results);

    EXPECT_EQ("library bytes", ReadTestFile(out + "\\Patch.DLL"));
    EXPECT_EQ("hello", ReadTestFile(out + "\\sub\\readme.txt"));
    // The escaping entry wrote nothing anywhere, the corrupt one left no file behind.
    EXPECT_EQ((std::vector<std::string>{"Update.zip", "out"}), FolderNames(folder));
    EXPECT_EQ((std::vector<std::string>{"Patch.DLL", "sub"}), FolderNames(out));

    HANDLE file = CreateFileA((out + "\\Patch.DLL").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    FILETIME written, local;
    SYSTEMTIME time;
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
    // File times are kept in UTC, while the date of a zip entry carries no time zone, so the time
    // is made local before its parts are compared.
    FileTimeToLocalFileTime(&written, &local);
    FileTimeToSystemTime(&local, &time);
    EXPECT_EQ(2020, time.wYear);
    EXPECT_EQ(17, time.wDay);
    EXPECT_EQ(12, time.wHour);
    EXPECT_EQ(30, time.wMinute);

    // The extension filter skips to matching entries, in any case.
    ASSERT_TRUE(unzipper.GotoFirstEntry("txt"));
    UnzipEntryInfo entry;
    ASSERT_TRUE(unzipper.ReadEntryInfo(entry));
    // Stored in the archive as "sub/readme.txt"; the reader hands the name out with a backslash.
    EXPECT_STREQ("sub\\readme.txt", entry.name);
    EXPECT_FALSE(unzipper.GotoNextEntry("txt"));
}

TEST(Unzipper, ArchivesThatDoNotOpen) {
    CTempFolder temp;
    const std::string folder = Ansi(temp.Path());
    const std::string full = BuildTestZip({{"a.dll", std::string(5000, 'a')}});
    // A zip keeps its directory at the end, so the first half alone has entry data but nothing to
    // find it by.
    ASSERT_TRUE(WriteTestFile(folder + "\\cut.zip", full.substr(0, full.size() / 2)));
    ASSERT_TRUE(WriteTestFile(folder + "\\text.zip", "not a zip archive at all"));
    CUnzipper unzipper;
    EXPECT_FALSE(unzipper.Open((folder + "\\cut.zip").c_str()));
    EXPECT_FALSE(unzipper.Open((folder + "\\text.zip").c_str()));
    EXPECT_FALSE(unzipper.Open((folder + "\\missing.zip").c_str()));
    EXPECT_FALSE(unzipper.Open(""));
    // After failed opens the reader counts no entries and refuses to unpack, instead of working on
    // something half open.
    EXPECT_EQ(0, unzipper.GetEntryCount());
    EXPECT_FALSE(unzipper.UnzipCurrent(folder.c_str()));
}

// ScanArchives over one item with the given archive content.
struct ScanCase {
    const char* what;
    std::string archive;
    bool usable;
};

TEST(ScanArchives, AcceptsOneLibraryPerArchive) {
    const std::string good = BuildTestZip({{"Patch.DLL", "abc"}});
    const ScanCase cases[] = {
        {"one library, any case", good, true},
        {"two entries", BuildTestZip({{"a.dll", "a"}, {"b.dll", "b"}}), false},
        {"no library", BuildTestZip({{"readme.txt", "a"}}), false},
        {"a name leaving the folder", BuildTestZip({{"..\\a.dll", "a"}}), false},
        {"empty archive", BuildTestZip({}), false},
        {"not an archive", "plain text", false},
    };
    for (const auto& c : cases) {
        // A new folder and a new model for each case, so that nothing is left over from the one
        // before.
        CTempFolder temp;
        const std::string path = Ansi(temp.Path()) + "\\Update.zip";
        ASSERT_TRUE(WriteTestFile(path, c.archive));
        CUpdateInfo info(L"Software\\PalmoraTests\\NoSuchKey");
        auto item = std::make_unique<CUpdateItem>();
        item->m_strArchivePath = path.c_str();
        info.AddItem(std::move(item));
        // Comparing the BOOL with TRUE gives a bool, the type of the expected value.
        EXPECT_EQ(c.usable, info.ScanArchives() == TRUE) << c.what;
        if (c.usable) {
            EXPECT_EQ(kItemExamined, info.GetItem(0)->m_nState);
            EXPECT_EQ(1, info.GetItem(0)->m_nEntryCount);
            // The name keeps the spelling it has in the archive, although the extension is matched
            // in any case.
            EXPECT_STREQ("Patch.DLL", info.GetItem(0)->m_strPatchLibraryName);
            // The three bytes of "abc".
            EXPECT_EQ(3, info.GetTotalUnpackedSize());
        }
    }
    // A model without items fails the scan rather than passing for want of a bad archive.
    CUpdateInfo empty(L"Software\\PalmoraTests\\NoSuchKey");
    EXPECT_FALSE(empty.ScanArchives());
}

}  // namespace
