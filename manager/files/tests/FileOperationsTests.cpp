/*
 * Checks the file operations against real files in a temporary folder that belongs to the fixture.
 * The tests write small texts, run an operation, and then look at both its result and what is left
 * on disk, so a refused operation must also leave its source unchanged. Two groups cover refusals:
 * folder sources, which have an error code of their own, and bad paths. The last two tests cover
 * how a path is split into levels and how the missing levels are created.
 */
#include "files/FileOperations.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

namespace {

void WriteText(const CString& path, const char* text) { CTempFolder::WriteBytes(path, text, strlen(text)); }

std::string ReadText(const CString& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class FileOperationsTest : public testing::Test {
protected:
    CTempFolder m_temp;
};

TEST_F(FileOperationsTest, CopiesRenamesAndDeletesFiles) {
    const CString original = m_temp / L"QvAUCpyMng.exe";
    WriteText(original, "new copy manager");

    // The source is read again after the copy, since a move would also pass the check on the
    // target.
    ASSERT_TRUE(CopyPath(original, m_temp / L"Copy.exe"));
    EXPECT_EQ("new copy manager", ReadText(m_temp / L"Copy.exe"));
    EXPECT_EQ("new copy manager", ReadText(original));

    // A copy replaces an existing file without asking.
    WriteText(m_temp / L"Old.exe", "old");
    ASSERT_TRUE(CopyPath(original, m_temp / L"Old.exe"));
    EXPECT_EQ("new copy manager", ReadText(m_temp / L"Old.exe"));

    ASSERT_TRUE(RenamePath(m_temp / L"Copy.exe", m_temp / L"Renamed.exe"));
    // Both names are checked, because a rename that left the old file behind would be a copy.
    EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"Copy.exe"));
    EXPECT_EQ("new copy manager", ReadText(m_temp / L"Renamed.exe"));

    ASSERT_TRUE(DeletePath(m_temp / L"Renamed.exe"));
    EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"Renamed.exe"));
}

TEST_F(FileOperationsTest, PatternsTakeFilesOnly) {
    WriteText(m_temp / L"a.tmp", "a");
    WriteText(m_temp / L"b.tmp", "b");
    WriteText(m_temp / L"keep.txt", "k");
    // The folder's name matches the pattern as well, so its survival shows that a wildcard delete
    // passes over folders.
    ASSERT_TRUE(CreateDirectoryW(m_temp / L"folder.tmp", nullptr));

    ASSERT_TRUE(DeletePath(m_temp / L"*.tmp"));
    EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"a.tmp"));
    EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"b.tmp"));
    EXPECT_EQ(kPathFile, GetPathKind(m_temp / L"keep.txt"));
    EXPECT_EQ(kPathFolder, GetPathKind(m_temp / L"folder.tmp"));
}

TEST_F(FileOperationsTest, FolderSourcesAreRefusedWithTheirOwnError) {
    const CString folder = m_temp / L"Update";
    ASSERT_TRUE(CreateDirectoryW(folder, nullptr));
    WriteText(folder + L"\\inside.dat", "x");

    // The lambdas give the three operations one signature, so that a single loop can hold them to
    // the same rule; delete simply ignores its second path.
    const struct {
        const char* what;
        BOOL (*run)(const CString& folder, const CString& other);
    } operations[] = {
        {"copy", [](const CString& f, const CString& o) { return CopyPath(f, o); }},
        {"delete", [](const CString& f, const CString&) { return DeletePath(f); }},
        {"rename", [](const CString& f, const CString& o) { return RenamePath(f, o); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.what);
        // Clearing the last error first means that the code checked below must come from this
        // operation and not from an earlier call.
        SetLastError(0);
        EXPECT_FALSE(operation.run(folder, m_temp / L"Other"));
        EXPECT_EQ(kErrorSourceIsFolder, GetLastError());
        // The folder must be intact after each refusal, also because the next operation uses it
        // again.
        EXPECT_EQ("x", ReadText(folder + L"\\inside.dat"));
        EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"Other"));
    }
}

TEST_F(FileOperationsTest, BadPathsFailWithoutTouchingAnyFile) {
    const CString file = m_temp / L"victim.dat";
    WriteText(file, "v");
    // A path too long for the shell must not be cut down to the name of another file.
    CString tooLong = file;
    while (tooLong.GetLength() <= kMaxShellPathChars) tooLong += L"\\x";

    // By now tooLong still starts with the full path of victim.dat and has grown by two characters
    // a pass until it was over kMaxShellPathChars.
    SetLastError(0);
    EXPECT_FALSE(DeletePath(tooLong));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), GetLastError());
    EXPECT_FALSE(CopyPath(file, tooLong));
    EXPECT_FALSE(RenamePath(file, tooLong));

    EXPECT_FALSE(DeletePath(L""));
    EXPECT_FALSE(DeletePath(nullptr));
    EXPECT_FALSE(CopyPath(file, L""));
    EXPECT_FALSE(RenamePath(file, nullptr));
    EXPECT_FALSE(CopyPath(m_temp / L"missing.dat", m_temp / L"copy.dat"));
    EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"copy.dat"));
    // One final read covers all the calls above: had a single one deleted, moved or overwritten
    // the file, its text would no longer be "v".
    EXPECT_EQ("v", ReadText(file));
}

// A level ends before each backslash from the third character on, and the whole path is the last
// level. In C:\a\b the backslashes at positions 2 and 4 give "C:" and "C:\a", then comes the full
// path. A trailing backslash therefore adds one more level, and the two leading backslashes of a
// server path produce none.
TEST(DirectoryPathLevels, StartAfterTheFirstTwoCharacters) {
    const struct {
        LPCWSTR path;
        std::vector<std::wstring> levels;
    } cases[] = {
        {L"C:\\a\\b", {L"C:", L"C:\\a", L"C:\\a\\b"}},
        {L"C:\\a\\b\\", {L"C:", L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\"}},
        {L"\\\\server\\share\\a", {L"\\\\server", L"\\\\server\\share", L"\\\\server\\share\\a"}},
        {L"a", {L"a"}},
        {L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.path).GetString());
        std::vector<std::wstring> levels;
        // Converted to std::wstring so that the two vectors can be compared as wholes and printed
        // on failure.
        for (const CString& level : DirectoryPathLevels(c.path)) levels.push_back(level.Str());
        EXPECT_EQ(c.levels, levels);
    }
}

TEST_F(FileOperationsTest, CreatesEveryLevelAndKeepsWhatExists) {
    ASSERT_TRUE(CreateDirectoryW(m_temp / L"Have", nullptr));
    WriteText(m_temp / L"Have\\file.txt", "kept");

    // Two levels are missing here, New and Deeper, so creating just the last one would fail.
    EXPECT_TRUE(CreateDirectoryPath(m_temp / L"Have\\New\\Deeper"));
    EXPECT_EQ(kPathFolder, GetPathKind(m_temp / L"Have\\New\\Deeper"));
    EXPECT_EQ("kept", ReadText(m_temp / L"Have\\file.txt"));
    EXPECT_TRUE(CreateDirectoryPath(m_temp / L"Have\\New\\Deeper"));  // all there already

    // A file standing where a folder should be stops the path.
    EXPECT_FALSE(CreateDirectoryPath(m_temp / L"Have\\file.txt\\Below"));
    // The file in the way must keep its contents; it is not replaced by a folder.
    EXPECT_EQ("kept", ReadText(m_temp / L"Have\\file.txt"));
    EXPECT_FALSE(CreateDirectoryPath(L""));
}

}  // namespace
