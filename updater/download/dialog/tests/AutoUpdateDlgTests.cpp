#include "dialog/AutoUpdateDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "UpdaterResourceIds.h"
#include "dialog/UpdateDialogRules.h"
#include "UpdateDialogTestSupport.h"

using namespace wizet;
using namespace updtest;

namespace {

// The dialog with scripted steps: what the check answers, how the workers end, and
// records of what it opened, restarted and announced.
class ScriptedUpdateDlg : public ScriptedDialog<CKelvoAutoUpdateManagerDlg> {
public:
    ScriptedUpdateDlg(const CString& folder, const char* commandLine) : ScriptedDialog(folder) {
        m_strCommandLine = commandLine;
    }

    int checkResult = 1;
    int checkRefusal = 0;  // with checkResult -1: why the check refused the update
    std::vector<std::pair<int, int>> workerEnds = {{0, 0}, {0, 0}};  // download, unpack
    bool holdWorker = false;                                        // until stopped
    bool holdInstall = false;  // the installation goes on until the test ends it
    LPARAM patchResult = 0;
    int checks = 0, stops = 0, downloadStarts = 0;

protected:
    int RunVersionCheck() override {
        ++checks;
        m_strInstallPackageUrl = "http://up.example/Tapdeck_Setup.exe";
        m_nErrorDetail = checkRefusal;
        return checkResult;
    }
    CStringA NewVersion() override { return "1.001234"; }
    UpdateAccountDecision CheckAccount() override { return {TRUE, FALSE}; }
    bool StartDownloadWorker() override {
        ++downloadStarts;
        return true;
    }
    bool StartUnpackWorker() override { return true; }
    bool PollWorker(int& exitCode, int& errorCode) override {
        if (holdWorker) return false;
        exitCode = workerEnds.front().first;
        errorCode = workerEnds.front().second;
        if (workerEnds.size() > 1) workerEnds.erase(workerEnds.begin());
        return true;
    }
    void StopWorker() override {
        ++stops;
        if (holdWorker) {
            holdWorker = false;
            workerEnds = {{3, 20}};
        }
    }
    bool PatchSizes(long long& before, long long& total) override {
        before = 300;
        total = 1000;
        return true;
    }
    void Install() override {
        SetState(kStateInstalling);
        if (!holdInstall) PostMessage(WM_AU_ITEM_DONE, 3, patchResult);
    }
};

// The dialog that hands its installation to the copy manager (Windows Vista and
// later). The copy manager is an event the test sets; while it "runs", the installer
// closes the download manager (WM_CLOSE) and Cancel is pressed; then the copy manager
// looks at its update folder and ends.
class CopierHandOffDlg : public ScriptedUpdateDlg {
public:
    static constexpr UINT kCopierLooks = WM_APP + 700;
    using ScriptedUpdateDlg::ScriptedUpdateDlg;
    ~CopierHandOffDlg() override {
        if (copier) CloseHandle(copier);
    }
    HANDLE copier = nullptr;
    bool copierSawItsFolder = false;
    int preparations = 0;

protected:
    UpdateAccountDecision CheckAccount() override { return {TRUE, TRUE}; }
    void Install() override { CKelvoAutoUpdateManagerDlg::Install(); }
    void PrepareInstallation(const updprotocol::InstallFlags& flags) override {
        ++preparations;
        EXPECT_TRUE(flags.elevatedCopier);
    }
    bool HandOffToCopyManager(CStringA& folder, HANDLE& copyManager) override {
        folder = "C:\\Tapdeck";
        copier = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!DuplicateHandle(GetCurrentProcess(), copier, GetCurrentProcess(), &copyManager, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            return false;
        PostMessage(WM_CLOSE);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_AU_CANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDC_AU_CANCEL)));
        PostMessage(kCopierLooks);
        return true;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kCopierLooks) {
            copierSawItsFolder = GetFileAttributesA(m_strTempFolder) != INVALID_FILE_ATTRIBUTES;
            SetEvent(copier);
            return 0;
        }
        return ScriptedUpdateDlg::WindowProc(message, wParam, lParam);
    }
};

class UpdateDialogTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        WriteLanguageFile(folder / L"AUM_ENG.dat");
        CreateDirectoryW(folder / L"Temp", nullptr);
    }
    void TearDown() override {
        if (dlg && dlg->IsWindow()) dlg->DestroyWindow();
        dlg.reset();
    }
    bool Open(const char* commandLine, int checkResult = 1) {
        dlg = std::make_unique<ScriptedUpdateDlg>(folder.Path(), commandLine);
        dlg->checkResult = checkResult;
        const BOOL created = dlg->Create(IDD_UPDATER_DIALOG);
        if (dlg->IsWindow()) dlg->m_strTempFolder = CStringA(folder / L"Temp");
        return created && dlg->IsWindow();
    }
    void Click(UINT id) {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg->GetDlgItem(id)));
    }
    bool Gone() const { return !dlg->IsWindow(); }
    std::string Upper() const { return std::string(CStringA(dlg->m_upperText.GetText())); }
    std::string Lower() const { return std::string(CStringA(dlg->m_lowerText.GetText())); }
    bool TempFolderExists() { return GetFileAttributesW(folder / L"Temp") != INVALID_FILE_ATTRIBUTES; }

    CTempFolder folder;
    std::unique_ptr<ScriptedUpdateDlg> dlg;
};

TEST_F(UpdateDialogTest, WithoutEditionLanguageAndModeTheRunEndsBeforeAnyCheck) {
    EXPECT_FALSE(Open("QvAUDnldMng.exe /quorra:1"));
    EXPECT_EQ(0, dlg->checks);
}

TEST_F(UpdateDialogTest, NothingNewerEndsTheRunUnseen) {
    EXPECT_FALSE(Open("QvAUDnldMng.exe /automode:1", 2));
    EXPECT_EQ(1, dlg->checks);
    EXPECT_TRUE(dlg->balloons.empty());
}

TEST_F(UpdateDialogTest, AnOfferWaitsForTheBalloonAndThenForStart) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    EXPECT_EQ(kStateOffer, dlg->GetState());
    EXPECT_EQ("Tapdeck 1.00.1234", std::string(CStringA(dlg->m_version.GetText())));
    EXPECT_EQ("Press Start", Upper());
    ASSERT_TRUE(RunUntil([&] { return !dlg->balloons.empty(); }));
    EXPECT_EQ((std::pair<int, int>{kTextBalloonTitle, kTextBalloonOffer}), dlg->balloons[0]);
    EXPECT_FALSE(dlg->m_bAllowShow);

    dlg->SendMessage(WM_AU_TRAY_BALLOON, 100, 1);  // the balloon was clicked
    ASSERT_TRUE(RunUntil([&] { return dlg->m_bAllowShow != FALSE; }));
    EXPECT_EQ(kStateOffer, dlg->GetState());  // nothing starts before Start
    EXPECT_TRUE(IsWindowEnabled(dlg->m_start));
    EXPECT_FALSE(IsWindowEnabled(dlg->m_finish));
}

TEST_F(UpdateDialogTest, ABalloonThatTimesOutEndsTheRun) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    ASSERT_TRUE(RunUntil([&] { return !dlg->balloons.empty(); }));
    dlg->SendMessage(WM_AU_TRAY_BALLOON, 100, 0);
    EXPECT_TRUE(RunUntil([&] { return Gone(); }));
}

TEST_F(UpdateDialogTest, StartRunsDownloadUnpackAndInstallToARestartRequest) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    dlg->patchResult = 2;  // the patch library asks for a restart
    Click(IDC_AU_START);
    EXPECT_EQ(kStateDownloading, dlg->GetState());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ("Restart needed", Upper());
    EXPECT_EQ("Press Finish", Lower());
    EXPECT_TRUE(IsWindowEnabled(dlg->m_finish));
    EXPECT_FALSE(TempFolderExists());
    Click(IDC_AU_FINISH);
    EXPECT_EQ(1, dlg->restarts);
    EXPECT_TRUE(dlg->opened.empty());  // a restart instead of the manager
}

TEST_F(UpdateDialogTest, AutomaticModeStartsByItselfAndClosesAfterTheCountdown) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:1"));
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ((std::pair<int, int>{kTextBalloonTitle, kTextBalloonAutomatic}), dlg->balloons.at(0));
    EXPECT_EQ("Completed", Upper());
    EXPECT_EQ("Closing in 5", Lower());
    ASSERT_TRUE(RunUntil([&] { return Lower() == "Closing in 4"; }));
    ASSERT_TRUE(RunUntil([&] { return Gone(); }, 20000));
    ASSERT_EQ(1u, dlg->opened.size());
    EXPECT_NE(std::string::npos, dlg->opened[0].find("\\Tapdeck Manager.exe"));
}

TEST_F(UpdateDialogTest, CancelDuringTheDownloadStopsTheWorkerAndCloses) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    dlg->holdWorker = true;
    Click(IDC_AU_START);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDownloading && dlg->stops == 0; }));
    ASSERT_TRUE(RunUntil([&] { return dlg->downloadStarts == 1; }));  // the download has started
    Click(IDC_AU_CANCEL);
    EXPECT_EQ(1, dlg->stops);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateClosing; }));
    EXPECT_EQ("Update failed", Upper());
    EXPECT_FALSE(TempFolderExists());
    EXPECT_TRUE(RunUntil([&] { return Gone(); }));
}

// An installation under way is never cut off: the close the installer sends, and
// Cancel, leave it running; it ends as it would have.
TEST_F(UpdateDialogTest, ACloseWhileInstallingWaitsForTheInstallation) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:1"));
    dlg->holdInstall = true;
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateInstalling; }));
    dlg->SendMessage(WM_CLOSE);
    Click(IDC_AU_CANCEL);
    Click(IDC_AU_CLOSE);
    EXPECT_FALSE(Gone());
    EXPECT_EQ(kStateInstalling, dlg->GetState());
    EXPECT_TRUE(TempFolderExists());

    dlg->PostMessage(WM_AU_ITEM_DONE, 3, 0);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ("Completed", Upper());
}

// Once the copy manager runs, the update folder is its own: a close (the installer's)
// or Cancel waits for it, and the run then ends as usual, with the manager started.
TEST_F(UpdateDialogTest, ACloseWhileTheCopyManagerRunsWaitsForIt) {
    auto handOff = std::make_unique<CopierHandOffDlg>(folder.Path(), "QvAUDnldMng.exe /se:PRO /lang:ENG /automode:1");
    CopierHandOffDlg& copier = *handOff;
    dlg = std::move(handOff);
    ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    dlg->m_strTempFolder = CStringA(folder / L"Temp");
    ASSERT_TRUE(RunUntil([&] { return copier.copier && WaitForSingleObject(copier.copier, 0) == WAIT_OBJECT_0; },
                         30000));
    EXPECT_TRUE(copier.copierSawItsFolder);
    EXPECT_EQ(1, copier.preparations);
    ASSERT_TRUE(RunUntil([&] { return Gone(); }));
    ASSERT_EQ(1u, dlg->opened.size());
    EXPECT_EQ("C:\\Tapdeck\\Tapdeck Manager.exe", dlg->opened[0]);
    EXPECT_FALSE(TempFolderExists());  // what the copy manager left goes once it ended
}

TEST_F(UpdateDialogTest, AFailedTransferShowsTheErrorWithItsCode) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    dlg->workerEnds = {{-1, 21}};
    Click(IDC_AU_START);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ("Update failed (Error : 21).", Upper());
    EXPECT_TRUE(IsWindowEnabled(dlg->m_finish));
    EXPECT_FALSE(IsWindowEnabled(dlg->m_cancel));
    Click(IDC_AU_CANCEL);  // in the error state Cancel finishes
    EXPECT_EQ(1u, dlg->opened.size());
}

// An update that is not signed by the publisher (or names a source that is not a
// server's) is refused with the error page, not silently.
TEST_F(UpdateDialogTest, ARefusedUpdateShowsItsError) {
    dlg = std::make_unique<ScriptedUpdateDlg>(folder.Path(), "QvAUDnldMng.exe /se:PRO /lang:ENG /automode:1");
    dlg->checkResult = -1;
    dlg->checkRefusal = 30;
    ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    EXPECT_EQ(kStateError, dlg->GetState());
    EXPECT_TRUE(dlg->m_bAllowShow);
    EXPECT_EQ("Update failed (Error : 30).", Upper());
    EXPECT_TRUE(IsWindowEnabled(dlg->m_finish));
    EXPECT_TRUE(dlg->balloons.empty());
}

// On a system that cannot check updates at all (Windows XP has no CNG) an automatic
// check ends quietly, as it would come back at every log-on; a check the user asked
// for says why nothing is installed.
TEST_F(UpdateDialogTest, ASystemThatCannotCheckEndsAnAutomaticRunQuietly) {
    dlg = std::make_unique<ScriptedUpdateDlg>(folder.Path(), "QvAUDnldMng.exe /se:PRO /lang:ENG /automode:1");
    dlg->checkResult = -1;
    dlg->checkRefusal = 33;
    dlg->Create(IDD_UPDATER_DIALOG);
    EXPECT_TRUE(RunUntil([&] { return Gone(); }));
    EXPECT_FALSE(dlg->m_bAllowShow);

    dlg = std::make_unique<ScriptedUpdateDlg>(folder.Path(), "QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0");
    dlg->checkResult = -1;
    dlg->checkRefusal = 33;
    ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    EXPECT_EQ(kStateError, dlg->GetState());
    EXPECT_TRUE(dlg->m_bAllowShow);
    EXPECT_EQ("Update failed (Error : 33).", Upper());
}

// The answers to the offer (the balloon timed out, was clicked, the automatic start)
// count only while the offer is open: a late answer, or another program's balloon
// (the manager's), neither ends a running update nor starts a second download.
TEST_F(UpdateDialogTest, AnswersToTheOfferCountOnlyWhileItIsOpen) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:1"));
    dlg->holdWorker = true;
    ASSERT_TRUE(RunUntil([&] { return dlg->downloadStarts == 1; }));
    const UINT update = RegisterWindowMessageA("Tapdeck AUTOUPDATE Apps IPC Msg");
    for (LPARAM answer : {0, 1, 2}) {
        dlg->PostMessage(update, 1001, answer);
        dlg->PostMessage(update, 1000, 0);
    }
    RunUntil([] { return false; }, 1500);  // long enough for any timer they could set
    EXPECT_FALSE(Gone());
    EXPECT_EQ(kStateDownloading, dlg->GetState());
    EXPECT_EQ(1, dlg->downloadStarts);
    EXPECT_EQ(1u, dlg->balloons.size());  // the automatic start's, no other
}

// The further updater replaces the updaters with what a run installed: never after
// an error, even when the update asked for it.
TEST_F(UpdateDialogTest, AfterAnErrorTheFurtherUpdaterIsNotStarted) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    dlg->m_bSelfUpdateDownloader = TRUE;
    dlg->workerEnds = {{-1, 31}};
    Click(IDC_AU_START);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    Click(IDC_AU_FINISH);
    ASSERT_EQ(1u, dlg->opened.size());
    EXPECT_NE(std::string::npos, dlg->opened[0].find("\\Tapdeck Manager.exe"));
}

TEST_F(UpdateDialogTest, ProgressFillsTheBarsAndTheirTexts) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    dlg->holdWorker = true;
    Click(IDC_AU_START);
    dlg->SendMessage(WM_AU_PROGRESS_PERCENT, 40, 61);
    EXPECT_EQ(40, dlg->m_fileProgress.GetPos());
    EXPECT_EQ(30, dlg->m_totalProgress.GetPos());
    EXPECT_EQ("File 40%", Upper());
    EXPECT_EQ("Total 30%", Lower());
}

TEST_F(UpdateDialogTest, PatchProgressCountsTheItemsBeforeTheCurrentOne) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    dlg->SetState(kStateInstalling);
    dlg->SendMessage(WM_AU_PATCH_PROGRESS, 50, 200);
    ASSERT_TRUE(RunUntil([&] { return dlg->m_fileProgress.GetPos() == 25; }));
    EXPECT_EQ(35, dlg->m_totalProgress.GetPos());
    dlg->SendMessage(WM_AU_PATCH_PROGRESS, 50, 0);  // an item without a size shows nothing
}

TEST_F(UpdateDialogTest, AnInstallationPackageIsOfferedAsADownloadInTheBrowser) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0", 4));
    EXPECT_EQ(kStateInstallPackage, dlg->GetState());
    EXPECT_EQ("Press Download", Upper());
    EXPECT_EQ("Tapdeck needs a new installation", Lower());
    Click(IDC_AU_START);
    ASSERT_GE(dlg->opened.size(), 1u);
    EXPECT_EQ("http://up.example/Tapdeck_Setup.exe", dlg->opened[0]);
}

TEST_F(UpdateDialogTest, TheProbeIsAnsweredWithItsOwnId) {
    ASSERT_TRUE(Open("QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0"));
    const UINT probe = RegisterWindowMessageA("Tapdeck_QVUPDATER_ARE_YOU_ME");
    EXPECT_EQ(static_cast<LRESULT>(probe), dlg->SendMessage(probe));
}

}  // namespace
