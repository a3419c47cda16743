/*
 * Exercises the temporary folder and the placing of the image on real files below a CTempFolder,
 * so the outcome is read from the disk as well as from return values. The retry tests pass a
 * lambda instead of the default Sleep: it records each requested pause, which keeps the tests fast
 * and lets them count the retries.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "TempFolder.h"
#include "fwinfo/FwTempFolder.h"
#include "sysutil/Folders.h"

namespace {

TEST(FwTempFolderPath, FollowsTheWindowsFamily) {
    // The application data folder ends in a backslash here, and the result must not double it.
    EXPECT_EQ(FwTempFolderPath(true, L"C:\\Users\\u\\AppData\\Roaming\\", L"C:\\Prog"),
              L"C:\\Users\\u\\AppData\\Roaming\\Ostrel\\Tapdeck\\Temp");
    EXPECT_EQ(FwTempFolderPath(false, L"C:\\AppData", L"C:\\Program Files\\Tapdeck"),
              L"C:\\Program Files\\Tapdeck\\Temp");
    // Without a base folder there is no temporary folder (never "\Temp" at a drive's root).
    EXPECT_TRUE(FwTempFolderPath(false, L"C:\\AppData", L"").IsEmpty());
    EXPECT_TRUE(FwTempFolderPath(true, L"", L"C:\\Prog").IsEmpty());
}

TEST(FwTempFolder, CreatesEveryLevelAndCleansWithContents) {
    CTempFolder root;
    const CString path = root / L"Ostrel\\Tapdeck\\Temp";
    std::vector<DWORD> sleeps;
    ASSERT_TRUE(CreateFolderLevels(path, 3, 1000, [&](DWORD ms) { sleeps.push_back(ms); }));
    // No pause is asked for when each level succeeds at the first attempt.
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(GetPathKind(path), kPathFolder);
    // An existing folder is fine as it is.
    EXPECT_TRUE(CreateFolderLevels(path, 3, 1000, [&](DWORD ms) { sleeps.push_back(ms); }));

    CTempFolder::WriteBytes(path + L"\\fw.zip", "zip", 3);
    // A subfolder with a file of its own makes the deletion prove that it goes down the tree.
    CreateDirectoryW(path + L"\\sub", nullptr);
    CTempFolder::WriteBytes(path + L"\\sub\\x.bin", "x", 1);
    CleanTempFolder(path);
    EXPECT_EQ(GetPathKind(path), kPathNone);
    // Just the last level is deleted; the folders above it stay.
    EXPECT_EQ(GetPathKind(root / L"Ostrel\\Tapdeck"), kPathFolder);
    CleanTempFolder(path);  // nothing left: nothing happens
    CleanTempFolder(L"");
}

TEST(FwTempFolder, RetriesALevelThatCannotBeMadeAndGivesUp) {
    CTempFolder root;
    // A level below a file can never be made: each level gets its retries, spaced as asked.
    CTempFolder::WriteBytes(root / L"file", "f", 1);
    std::vector<DWORD> sleeps;
    // The level "file" ends at once because the name already exists, without a pause. Only
    // "file\Temp" uses its two retries, hence two recorded sleeps and not four.
    EXPECT_FALSE(CreateFolderLevels(root / L"file\\Temp", 2, 1000, [&](DWORD ms) { sleeps.push_back(ms); }));
    EXPECT_EQ(sleeps, (std::vector<DWORD>{1000, 1000}));
    // An empty path fails before the loop, so the recorder is not called.
    EXPECT_FALSE(CreateFolderLevels(L"", 2, 1000, [&](DWORD ms) { sleeps.push_back(ms); }));
}

TEST(FwExtractedImage, ReplacesTheArchiveByTheImage) {
    CTempFolder folder;
    const CString archive = folder / L"fw_3480.zip";
    CTempFolder::WriteBytes(archive, "zip", 3);
    CTempFolder::WriteBytes(folder / L"IMAGE.HEX", "new", 3);
    // An older image of the target name; the different contents show below which of the two files
    // survived.
    CTempFolder::WriteBytes(folder / L"fw_3480.bin", "old", 3);
    CString image;
    ASSERT_EQ(PlaceExtractedImage(archive, L"IMAGE.HEX", &image), 0);
    EXPECT_EQ(image, folder / L"fw_3480.bin");
    EXPECT_EQ(CTempFolder::ReadBytes(image), (std::vector<BYTE>{'n', 'e', 'w'}));
    EXPECT_EQ(GetPathKind(archive), kPathNone);
    EXPECT_EQ(GetPathKind(folder / L"IMAGE.HEX"), kPathNone);
}

TEST(FwExtractedImage, RefusesFoldersMissingEntriesAndEntriesOutsideTheFolder) {
    CTempFolder folder;
    CreateDirectoryW(folder / L"work", nullptr);
    const CString archive = folder / L"work\\fw.zip";
    CreateDirectoryW(folder / L"work\\adir", nullptr);
    CTempFolder::WriteBytes(folder / L"outside.bin", "o", 1);
    // The first two names are plain and fail at the check of the disk, one being a folder and the
    // other absent. The remaining four are refused by their form alone.
    for (const wchar_t* entry : {L"adir", L"missing.bin", L"..\\outside.bin", L"C:\\outside.bin", L"\\x", L""}) {
        // Written anew for each entry, because every call deletes the archive.
        CTempFolder::WriteBytes(archive, "zip", 3);
        // A marker value, to show that the output is left alone on failure.
        CString image = L"unchanged";
        EXPECT_EQ(PlaceExtractedImage(archive, entry, &image), kFwImageRenameError)
            << testing::PrintToString(std::wstring(entry));
        EXPECT_EQ(image, L"unchanged");
        EXPECT_EQ(GetPathKind(archive), kPathNone);  // the archive is gone either way
    }
    // This file really exists one level above the archive, so "..\outside.bin" would have found it
    // had the name been accepted.
    EXPECT_EQ(GetPathKind(folder / L"outside.bin"), kPathFile);
    EXPECT_EQ(GetPathKind(folder / L"work\\adir"), kPathFolder);
}

}  // namespace
