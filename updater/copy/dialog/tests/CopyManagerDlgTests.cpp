#include "dialog/CopyManagerDlg.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FolderLink.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "UpdateDialogTestSupport.h"
#include "UpdaterResourceIds.h"
#include "dialog/UpdateDialogRules.h"

using namespace wizet;
using namespace updtest;

namespace {

class ScriptedCopyDlg : public ScriptedDialog<CCopyManagerDlg> {
public:
    ScriptedCopyDlg(const CString& folder, const std::string& commandLine) : ScriptedDialog(folder) {
        m_strCommandLine = commandLine.c_str();
    }
    bool listReadable = true;
    CStringA ownFolder;  // the user's own update folder, as the test gives it
    LPARAM patchResult = 0;
    std::map<std::wstring, DWORD> flags;
    int installs = 0, replacements = 0;

protected:
    bool ReadLocalUpdateList() override { return listReadable; }
    CStringA ExpectedSourceFolder() override { return ownFolder; }
    void ReplaceOwnProgram() override { ++replacements; }
    CString UpdateListName() override { return L"AUPatchInfo.xml"; }
    DWORD ReadUserFlag(LPCWSTR name) override { return flags[name]; }
    void WriteUserFlag(LPCWSTR name, DWORD value) override { flags[name] = value; }
    void Install() override {
        ++installs;
        PostMessage(WM_AU_ITEM_DONE, 3, patchResult);
    }
};

class CopyManagerTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        WriteLanguageFile(folder / L"AUM_ENG.dat");
        CreateDirectoryW(folder / L"Temp", nullptr);
        HANDLE list = CreateFileW(folder / L"Temp\\AUPatchInfo.xml", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(list);
    }
    void TearDown() override {
        if (dlg && dlg->IsWindow()) dlg->DestroyWindow();
        dlg.reset();
    }
    // acceptSource: the test's folder stands for the user's own update folder (else the
    // user's own is another).
    void Open(const std::string& commandLine, bool listReadable = true, bool acceptSource = true) {
        dlg = std::make_unique<ScriptedCopyDlg>(folder.Path(), commandLine);
        dlg->listReadable = listReadable;
        dlg->ownFolder = acceptSource ? CStringA(folder / L"Temp") : CStringA("C:\\users\\someone\\Temp");
        dlg->flags[L"AUWAITCOPYER"] = 1;
        ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    }
    std::string Source() const { return "/source:\"" + std::string(CStringA(folder / L"Temp")) + "\""; }
    std::string Upper() const { return std::string(CStringA(dlg->m_upperText.GetText())); }
    void Click(UINT id) {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg->GetDlgItem(id)));
    }
    bool SourceExists() { return GetFileAttributesW(folder / L"Temp") != INVALID_FILE_ATTRIBUTES; }

    CTempFolder folder;
    std::unique_ptr<ScriptedCopyDlg> dlg;
};

TEST_F(CopyManagerTest, StartedWithoutSwitchesItShowsErrorTwentySevenAndFinishReleasesTheWait) {
    Open("QvAUCpyMng.exe");
    EXPECT_FALSE(IsWindowEnabled(dlg->m_start));
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError && dlg->m_bAllowShow; }));
    EXPECT_EQ("Update failed (Error : 27).", Upper());
    EXPECT_TRUE(dlg->balloons.empty());
    EXPECT_EQ(0, dlg->installs);
    Click(IDC_AU_FINISH);
    EXPECT_EQ(0u, dlg->flags[L"AUWAITCOPYER"]);
    EXPECT_TRUE(dlg->opened.empty());
}

TEST_F(CopyManagerTest, AnUnreadableListIsErrorTwentySevenToo) {
    Open("QvAUCpyMng.exe /automode:1 " + Source(), false);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ(0, dlg->installs);
    EXPECT_TRUE(dlg->balloons.empty());
}

TEST_F(CopyManagerTest, AutomaticModeInstallsCountsDownAndStartsTheFurtherUpdaterWhenAsked) {
    Open("QvAUCpyMng.exe /automode:1 " + Source());
    dlg->flags[L"UP_AU_COPY"] = 1;
    EXPECT_EQ(folder / L"Temp\\AUPatchInfo.xml", dlg->GetListFile());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ((std::pair<int, int>{kTextBalloonTitle, kTextBalloonAutomatic}), dlg->balloons.at(0));
    EXPECT_EQ(1, dlg->installs);
    EXPECT_FALSE(SourceExists());  // the prepared folder goes with the run
    ASSERT_TRUE(RunUntil([&] { return !dlg->IsWindow(); }, 20000));
    ASSERT_EQ(1u, dlg->opened.size());
    EXPECT_NE(std::string::npos, dlg->opened[0].find("\\QvAuMng.exe"));
    EXPECT_EQ(0u, dlg->flags[L"AUWAITCOPYER"]);
}

TEST_F(CopyManagerTest, ARestartKeepsTheDownloadManagerWaiting) {
    Open("QvAUCpyMng.exe /automode:0 " + Source());
    dlg->patchResult = 2;
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ("Restart needed", Upper());
    Click(IDC_AU_FINISH);
    EXPECT_EQ(1, dlg->restarts);
    EXPECT_EQ(1u, dlg->flags[L"AUWAITCOPYER"]);
}

// Elevated, it takes only the user's own update folder as its source, and at the end
// removes only what it used there.
TEST_F(CopyManagerTest, ASourceElsewhereIsRefusedAndNothingIsDeleted) {
    const CString canary = folder / L"Temp\\keep.txt";
    CloseHandle(CreateFileW(canary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Open("QvAUCpyMng.exe /automode:1 " + Source(), true, false);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ("Update failed (Error : 27).", Upper());
    EXPECT_EQ(0, dlg->installs);
    Click(IDC_AU_FINISH);
    dlg->DestroyWindow();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(canary));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Temp\\AUPatchInfo.xml"));
}

// A link on a folder above the source (the user's "...\Ostrel" made to lead into
// "C:\Windows", say) would let the elevated run delete files there: the source is
// taken only when what it finally is is the user's own folder itself.
TEST_F(CopyManagerTest, ASourceReachedThroughALinkIsRefusedAndNothingIsDeleted) {
    const std::string elsewhere = std::string(CStringA(folder.Path())) + "\\Elsewhere";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    CreateDirectoryA((elsewhere + "\\Temp").c_str(), nullptr);
    const std::string list = elsewhere + "\\Temp\\AUPatchInfo.xml";
    CloseHandle(CreateFileA(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const std::string link = std::string(CStringA(folder.Path())) + "\\Linked";
    ASSERT_TRUE(linktest::MakeFolderLink(link, elsewhere));

    dlg = std::make_unique<ScriptedCopyDlg>(folder.Path(), "QvAUCpyMng.exe /automode:1 /source:\"" + link + "\\Temp\"");
    dlg->ownFolder = (link + "\\Temp").c_str();  // the path is the user's own; where it leads is not
    dlg->flags[L"AUWAITCOPYER"] = 1;
    ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ("Update failed (Error : 27).", Upper());
    EXPECT_EQ(0, dlg->installs);
    Click(IDC_AU_FINISH);
    dlg->DestroyWindow();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(list.c_str()));
    linktest::RemoveFolderLink(link);
}

TEST_F(CopyManagerTest, OnlyTheFilesItUsedAreRemoved) {
    const CString canary = folder / L"Temp\\keep.txt";
    CloseHandle(CreateFileW(canary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Open("QvAUCpyMng.exe /automode:0 " + Source());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Temp\\AUPatchInfo.xml"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(canary));
    EXPECT_TRUE(SourceExists());
}

// After an error the further updater is not started, whatever the flags say.
TEST_F(CopyManagerTest, AfterAnErrorTheFurtherUpdaterIsNotStarted) {
    Open("QvAUCpyMng.exe");
    dlg->flags[L"UP_AU_DNLD"] = 1;
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    Click(IDC_AU_FINISH);
    EXPECT_TRUE(dlg->opened.empty());
    EXPECT_EQ(0u, dlg->flags[L"AUWAITCOPYER"]);
}

TEST_F(CopyManagerTest, ItAnswersItsOwnProbe) {
    Open("QvAUCpyMng.exe");
    const UINT probe = RegisterWindowMessageA("Tapdeck_QVUPDATERCPY_ARE_YOU_ME");
    EXPECT_EQ(static_cast<LRESULT>(probe), dlg->SendMessage(probe));
}

}  // namespace
