/*
 * These tests run the file utilities against real files in a temporary folder, and the pure text
 * functions against tables. The file steps build on each other: a file is made, renamed and
 * deleted, and its kind is asked after each step to see what the disk really holds. The folder
 * deletion test changes the process's current directory and has to put it back.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include "TempFolder.h"
#include "classlib/String.h"
#include "framework/files/UpdateFiles.h"

namespace {

CStringA Ansi(const CString& wide) { return CStringA(wide.GetString()); }

// A failed ASSERT in here leaves only this helper; the calling test runs on and fails at its own
// checks.
void WriteFile(const CStringA& path, const char* content) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    ::WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
    CloseHandle(file);
}

TEST(UpdateFiles, PathTexts) {
    struct Case { const char* folder; const char* path; BOOL inside; };
    const Case cases[] = {
        {"C:\\A", "C:\\A\\b", TRUE},
        {"c:\\a", "C:\\A\\B\\c.dll", TRUE},
        {"C:\\A", "C:\\AB", FALSE},
        {"C:\\A", "C:\\A\\", FALSE},   // the folder itself with its "\"
        {"C:\\A", "C:\\A", FALSE},
        {"C:\\A", "D:\\A\\b", FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(c.inside, IsInsideFolder(c.folder, c.path)) << c.folder << " " << c.path;

    struct Root { const char* path; char letter; };
    // The letter comes back in the case it was given. "C:" followed by two backslashes is no root,
    // since only one may follow the colon.
    const Root roots[] = {{"C:", 'C'}, {"d:\\", 'd'}, {"C:\\A", 0}, {"1:", 0}, {"C", 0}, {"", 0}, {"C:\\\\", 0}};
    for (const auto& r : roots) EXPECT_EQ(r.letter, GetDriveRootLetter(r.path)) << r.path;

    EXPECT_TRUE(IsConnectedState(INTERNET_CONNECTION_LAN));
    EXPECT_TRUE(IsConnectedState(INTERNET_CONNECTION_MODEM | INTERNET_CONNECTION_CONFIGURED));
    // Offline outweighs a LAN connection, and the next row shows that a merely configured
    // connection does not count.
    EXPECT_FALSE(IsConnectedState(INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_OFFLINE));
    EXPECT_FALSE(IsConnectedState(INTERNET_CONNECTION_CONFIGURED));
}

TEST(UpdateFiles, KindsDeleteAndRename) {
    CTempFolder temp;
    const CStringA folder = Ansi(temp.Path());
    const CStringA file = folder + "\\a.zip";
    WriteFile(file, "zip");
    EXPECT_EQ(kPathFolder, GetPathKind(folder));
    EXPECT_EQ(kPathFolder, GetPathKind(folder + "\\"));
    EXPECT_EQ(kPathFile, GetPathKind(file));
    EXPECT_EQ(kPathNone, GetPathKind(folder + "\\missing"));
    // 265 characters are too long for a path, so the answer is given without asking the disk.
    EXPECT_EQ(kPathNone, GetPathKind(CStringA('x', MAX_PATH + 5)));

    // Folders are refused by the file operations, with their own last error.
    CreateDirectoryA(folder + "\\sub", nullptr);
    EXPECT_FALSE(DeletePath(folder + "\\sub", TRUE));
    // The last error has to be read right after the refused call, before another system call can
    // replace it.
    EXPECT_EQ(kErrorPathIsFolder, GetLastError());
    EXPECT_FALSE(MovePath(folder + "\\sub", folder + "\\sub2", TRUE));
    // Still finding "sub" proves that neither refused call touched the folder.
    EXPECT_EQ(kPathFolder, GetPathKind(folder + "\\sub"));

    EXPECT_TRUE(MovePath(file, folder + "\\b.dll", TRUE));
    EXPECT_EQ(kPathNone, GetPathKind(file));
    EXPECT_EQ(kPathFile, GetPathKind(folder + "\\b.dll"));
    EXPECT_TRUE(DeletePath(folder + "\\b.dll", TRUE));
    EXPECT_EQ(kPathNone, GetPathKind(folder + "\\b.dll"));
    DeleteFileQuietly(folder + "\\sub");  // a folder stays
    EXPECT_EQ(kPathFolder, GetPathKind(folder + "\\sub"));
}

TEST(UpdateFiles, DeleteFolderLeavesTheCurrentDirectoryFirst) {
    CTempFolder temp;
    const CStringA folder = Ansi(temp.Path()) + "\\Update";
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder + "\\deep", nullptr));
    WriteFile(folder + "\\deep\\x.dll", "x");
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    // The current directory lies two levels inside what is to be deleted, so the deletion must
    // move it up twice: to "Update", then to the temporary folder.
    ASSERT_TRUE(SetCurrentDirectoryA(folder + "\\deep"));

    EXPECT_TRUE(DeleteFolder(folder, TRUE));
    EXPECT_EQ(kPathNone, GetPathKind(folder));
    char now[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_STREQ(Ansi(temp.Path()), now);
    // The old directory is restored before the temporary folder is cleaned up, as a current
    // directory cannot be removed.
    SetCurrentDirectoryA(before);
}

TEST(UpdateFiles, FreeSpaceIsStrictlyMore) {
    CTempFolder temp;
    const CStringA folder = Ansi(temp.Path());
    ULARGE_INTEGER available = {};
    // This only proves that the query works here. The amount is not compared, because free space
    // can change between two calls.
    ASSERT_TRUE(GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr));
    EXPECT_TRUE(HasFreeSpace(folder, 0));
    // ~0ULL is the largest 64-bit value, so no disk can have strictly more.
    EXPECT_FALSE(HasFreeSpace(folder, ~0ULL));
    // For a missing folder the query fails, which counts as no space even when 0 bytes are asked
    // for.
    EXPECT_FALSE(HasFreeSpace(folder + "\\missing\\deeper", 0));
}

}  // namespace
