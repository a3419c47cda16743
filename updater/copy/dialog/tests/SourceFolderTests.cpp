// What the elevated copy manager takes from the user's folder, and how it replaces its
// own program file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderLink.h"
#include "TempFolder.h"
#include "dialog/ProgramReplacement.h"
#include "dialog/SourceFolder.h"

namespace {

std::string Ansi(const CString& wide) { return std::string(CStringA(wide)); }

void Write(const std::string& path, const std::string& text) {
    CTempFolder::WriteBytes(CString(path.c_str()), text.data(), text.size());
}

std::string Read(const std::string& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(CString(path.c_str()));
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class SourceFolderTest : public testing::Test {
protected:
    SourceFolderTest() : source(Ansi(temp / L"Temp")) {
        CreateDirectoryA(source.c_str(), nullptr);
        Write(source + "\\LocalUpdateInfo.xml", "<LocalUpdateInfo/>");
        Write(source + "\\Update.dll", "library");
        Write(source + "\\keep.txt", "the user's");
    }
    CTempFolder temp;
    std::string source;
};

// Only the expected folder itself, and in it only plain files by plain name; what it
// used goes at the end, nothing else.
TEST_F(SourceFolderTest, TakesPlainFilesOfTheExpectedFolderAndRemovesOnlyThose) {
    CSourceFolder folder;
    EXPECT_FALSE(folder.Open((source + "\\..\\Temp2").c_str(), source.c_str()));
    EXPECT_FALSE(folder.Open(source.c_str(), (source + "2").c_str()));
    ASSERT_TRUE(folder.Open((source + "\\").c_str(), source.c_str()));

    for (const char* refused : {"..\\keep.txt", "Sub\\a.dll", "missing.dll", "", "C:\\Windows\\win.ini"})
        EXPECT_FALSE(folder.OpenFile(refused)) << refused;
    CreateDirectoryA((source + "\\Folder.dll").c_str(), nullptr);
    EXPECT_FALSE(folder.OpenFile("Folder.dll"));

    ASSERT_TRUE(folder.OpenFile("LocalUpdateInfo.xml"));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(folder.ReadFile("LocalUpdateInfo.xml", bytes, 1024));
    EXPECT_EQ("<LocalUpdateInfo/>", std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(folder.ReadFile("LocalUpdateInfo.xml", bytes, 4));  // longer than allowed
    ASSERT_TRUE(folder.OpenFile("Update.dll"));
    // Held: the user cannot change it while it is copied.
    HANDLE writer = CreateFileA((source + "\\Update.dll").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    // A copy no larger than allowed (what a signature covers): a longer file leaves none.
    const std::string staged = Ansi(temp / L"Staged.dll");
    EXPECT_FALSE(folder.CopyFileTo("Update.dll", staged.c_str(), 6));
    EXPECT_FALSE(Exists(staged));
    ASSERT_TRUE(folder.CopyFileTo("Update.dll", staged.c_str(), 7));
    EXPECT_EQ("library", Read(staged));

    folder.RemoveOpenedFiles();
    folder.Close();
    EXPECT_FALSE(Exists(source + "\\LocalUpdateInfo.xml"));
    EXPECT_FALSE(Exists(source + "\\Update.dll"));
    EXPECT_EQ("the user's", Read(source + "\\keep.txt"));
}

// A link anywhere on the way (a folder above, or the folder itself) leads elsewhere:
// the folder is refused although its path is the expected one.
TEST_F(SourceFolderTest, AFolderReachedThroughALinkIsRefused) {
    const std::string above = Ansi(temp / L"Above");
    ASSERT_TRUE(linktest::MakeFolderLink(above, Ansi(temp.Path())));
    CSourceFolder folder;
    EXPECT_FALSE(folder.Open((above + "\\Temp").c_str(), (above + "\\Temp").c_str()));
    linktest::RemoveFolderLink(above);

    const std::string itself = Ansi(temp / L"Itself");
    ASSERT_TRUE(linktest::MakeFolderLink(itself, source));
    EXPECT_FALSE(folder.Open(itself.c_str(), itself.c_str()));
    linktest::RemoveFolderLink(itself);
    EXPECT_TRUE(Exists(source + "\\keep.txt"));
}

// A user's application-data folder may itself be reached through a link (redirected,
// or a profile moved to another drive): the update folder below it is taken where the
// link leads, and its files with it. A link below that folder is still refused.
TEST_F(SourceFolderTest, AnApplicationDataFolderReachedThroughALinkIsFollowed) {
    const std::string moved = Ansi(temp / L"Moved"), appData = Ansi(temp / L"AppData");
    CreateDirectoryA(moved.c_str(), nullptr);
    CreateDirectoryA((moved + "\\Ostrel").c_str(), nullptr);
    ASSERT_TRUE(MoveFileA(source.c_str(), (moved + "\\Ostrel\\Temp").c_str()));
    ASSERT_TRUE(linktest::MakeFolderLink(appData, moved));
    const std::string update = appData + "\\Ostrel\\Temp";

    CSourceFolder folder;
    EXPECT_FALSE(folder.Open(update.c_str(), update.c_str()));  // without the base: a link on the way
    EXPECT_FALSE(folder.Open(update.c_str(), update.c_str(), (appData + "\\Ostrel\\Temp\\x").c_str()));
    ASSERT_TRUE(folder.Open(update.c_str(), update.c_str(), appData.c_str()));
    ASSERT_TRUE(folder.OpenFile("Update.dll"));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(folder.ReadFile("Update.dll", bytes, 1024));
    EXPECT_EQ("library", std::string(bytes.begin(), bytes.end()));
    folder.RemoveOpenedFiles();
    folder.Close();
    EXPECT_FALSE(Exists(moved + "\\Ostrel\\Temp\\Update.dll"));
    EXPECT_EQ("the user's", Read(moved + "\\Ostrel\\Temp\\keep.txt"));
    linktest::RemoveFolderLink(appData);

    // Below the base, the user's own links lead anywhere: refused.
    CreateDirectoryA(appData.c_str(), nullptr);
    ASSERT_TRUE(linktest::MakeFolderLink(appData + "\\Ostrel", moved + "\\Ostrel"));
    EXPECT_FALSE(folder.Open(update.c_str(), update.c_str(), appData.c_str()));
    linktest::RemoveFolderLink(appData + "\\Ostrel");
}

// The copy manager's own file is in use while it runs: the waiting copy takes its name
// and the running one steps aside.
TEST(ProgramReplacement, AWaitingCopyTakesThePlaceOfTheRunningProgram) {
    CTempFolder temp;
    const std::string program = Ansi(temp / L"QvAUCpyMng.exe"), waiting = Ansi(temp / L"_QvAUCpyMng.exe"),
                      aside = Ansi(temp / L"QvAUCpyMng.old");
    EXPECT_FALSE(ReplaceRunningProgram(program.c_str(), waiting.c_str(), aside.c_str()));  // nothing waits

    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    ASSERT_TRUE(CopyFileA(self, program.c_str(), FALSE));
    Write(waiting, "the new copy manager");
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION running = {};
    // The old program runs (suspended) from its file meanwhile.
    ASSERT_TRUE(CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &running));
    EXPECT_TRUE(ReplaceRunningProgram(program.c_str(), waiting.c_str(), aside.c_str()));
    TerminateProcess(running.hProcess, 0);
    WaitForSingleObject(running.hProcess, 5000);
    CloseHandle(running.hThread);
    CloseHandle(running.hProcess);
    EXPECT_EQ("the new copy manager", Read(program));
    EXPECT_FALSE(Exists(waiting));
    DeleteFileA(aside.c_str());
}

}  // namespace
