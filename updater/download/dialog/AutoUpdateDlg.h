// CKelvoAutoUpdateManagerDlg: the one window of the download manager and the
// conductor of an update run: it offers the update by a tray balloon (or starts it
// by itself in automatic mode), follows the download, unpack and install steps with
// its skinned controls, and ends by restarting Windows or the programs.
//
// The steps themselves (version check, download, unpacking, patch libraries, the
// copy manager's hand-off) are the update framework's workers and protocol; the
// dialog reaches them through the virtual step operations below
// (AutoUpdateDlgSteps.cpp), which tests may script.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/String.h"
#include "framework/app/UpdaterProcess.h"
#include "framework/model/UpdateInfo.h"
#include "framework/patch/PatchDll.h"
#include "framework/protocol/UpdateProtocol.h"
#include "framework/banner/QVWizetBanner.h"
#include "framework/strings/StringRSCHelper.h"
#include "framework/tray/SystemTray.h"
#include "framework/widgets/QVWizetButton.h"
#include "framework/widgets/QVWizetLabel.h"
#include "framework/widgets/QVWizetPicture.h"
#include "framework/widgets/QVWizetProgress.h"
#include "framework/wizetdlg/QVWizetDlg.h"

class CAutoUpdateSettings;
class CDownloadProcess;
class CInternet;
class CUnzipProcess;
class CUpdateInfo;

namespace wizet {

// Messages the workers and the dialog post to the dialog.
constexpr UINT WM_AU_ERROR_CODE = WM_APP + 2;     // wParam an error code
constexpr UINT WM_AU_ITEM_DONE = WM_APP + 4;      // wParam 3, lParam the patch result
constexpr UINT WM_AU_PROGRESS_PERCENT = WM_APP + 10;  // wParam file %, lParam overall %
constexpr UINT WM_AU_PATCH_PROGRESS = WM_APP + 18;    // wParam bytes done, lParam item size
constexpr UINT WM_AU_TRAY_NOTIFY = WM_APP + 30;
constexpr UINT WM_AU_TRAY_BALLOON = WM_APP + 31;

// Codes of the update message "Tapdeck AUTOUPDATE Apps IPC Msg".
constexpr WPARAM kUpdateOffer = 1000;
constexpr WPARAM kUpdateGoOn = 1001;      // lParam 0 timed out, 1 clicked, 2 automatic
constexpr WPARAM kUpdaterClosed = 1002;

// Timers of the dialog.
constexpr UINT_PTR kTimerStartDownload = 100;
constexpr UINT_PTR kTimerPollDownload = 101;
constexpr UINT_PTR kTimerPollUnpack = 102;
constexpr UINT_PTR kTimerCountdown = 103;
constexpr UINT_PTR kTimerRedrawAfterShow = 104;
constexpr UINT_PTR kTimerClose = 105;
constexpr UINT_PTR kTimerTrayRetry = 200;
constexpr UINT_PTR kTimerRedrawForPackage = 300;

class CKelvoAutoUpdateManagerDlg : public CQVWizetDlg {
public:
    CKelvoAutoUpdateManagerDlg(UINT templateId = 102, CWnd* parent = nullptr);
    ~CKelvoAutoUpdateManagerDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The display state 0..10 and its controls' look; the window is redrawn.
    void SetState(int state);
    int GetState() const { return m_nState; }

    // The command line the run reads (the process's by default).
    CStringA m_strCommandLine;
    // The result of the last worker, and the error shown by the error state.
    int m_nResult = -1;
    int m_nErrorDetail = 0;
    int m_nAutoMode = 0;
    int m_nQuorra = 0;
    BOOL m_bReboot = FALSE;
    BOOL m_bCancel = FALSE;
    BOOL m_bError = FALSE;
    BOOL m_bWindows7 = FALSE;
    BOOL m_bElevatedCopier = FALSE;
    BOOL m_bCopierStarted = FALSE;
    BOOL m_bAllowShow = FALSE;
    BOOL m_bInstallPackage = FALSE;
    CStringA m_strInstallPackageUrl;
    BOOL m_bSelfUpdateDownloader = FALSE, m_bSelfUpdateCopier = FALSE;
    BOOL m_bTrayRetry = FALSE;
    // From the offer until the window was shown (or the offer ended): the only time the
    // answers to the offer (codes 1000 and 1001) mean anything. A balloon of another
    // program, or a repeated answer, never ends or restarts a run that goes on.
    BOOL m_bOffering = FALSE;
    int m_nCountdown = 0;
    CStringA m_strTempFolder;
    CStringA m_strEdition, m_strLanguage;
    BOOL m_bNewVersionIsBeta = FALSE;

    CQVWizetLabel m_title, m_version, m_upperText, m_lowerText;
    CQVWizetButton m_close, m_start, m_cancel, m_finish;
    CQVWizetPicture m_stageDownload, m_stageInstall, m_stageDone;
    CQVWizetProgress m_fileProgress, m_totalProgress;
    std::unique_ptr<CQVWizetBanner> m_pBanner;
    std::unique_ptr<CStringRSCHelper> m_pStrings;
    std::unique_ptr<CSystemTray> m_pTray;

protected:
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // --- the steps (AutoUpdateDlgSteps.cpp) ---
    // The version check, with a time limit: 1 newer version (the item sizes are known
    // and the self-update flags set), 4 new installation package (its address and beta
    // mark kept), anything else ends the run; -1 with m_nErrorDetail 30, 33 or 34 when
    // the update was refused (a missing or wrong signature, a refused source).
    virtual int RunVersionCheck();
    // Starts the download or unpack worker; false when it could not start.
    virtual bool StartDownloadWorker();
    virtual bool StartUnpackWorker();
    // Whether the running worker ended, with its exit code and error code.
    virtual bool PollWorker(int& exitCode, int& errorCode);
    // Tells the running worker to stop (it reports as cancelled).
    virtual void StopWorker();
    // The installation after the unpacking: the manager closed and the flags written,
    // then the copy manager's hand-off (from Windows Vista on) or the patch libraries.
    virtual void Install();
    // An item's patch library finished: its file goes, then the next one, or the end
    // of the install.
    virtual void OnItemInstalled();
    // The patch sizes of the items before the current one, and of all items; false
    // while they are not measured.
    virtual bool PatchSizes(long long& sizesBefore, long long& total);
    // The version the server offers (the last item's, or the package's).
    virtual CStringA NewVersion();
    // Hands the prepared update to the elevated copy manager and waits for it
    // (Windows Vista and later).
    void RunCopyManager();
    // Writes the local update list into the temporary folder and starts the copy
    // manager of the installation folder (folder) elevated; its process comes back for
    // the wait (tests give a handle of their own). False when either failed.
    virtual bool HandOffToCopyManager(CStringA& folder, HANDLE& copyManager);
    // Asks the manager and the main programs to close and writes the installation's
    // flags (tests record it: the request reaches every program of the session).
    virtual void PrepareInstallation(const updprotocol::InstallFlags& flags);
    // What a patch library must show before it is loaded (the settings' key); false
    // when the settings hold no valid key.
    virtual bool PatchTrustFor(PatchTrust& trust);
    // The installed version ("Ver" followed by "Bld"), read now.
    virtual CStringA InstalledVersion() { return CUpdateInfo::ReadInstalledVersion(); }
    // The account check (administrator; the copy manager installs from Vista on).
    virtual UpdateAccountDecision CheckAccount() { return CheckUpdateAccount(); }
    // A new banner strip (tests give one with their own server).
    virtual std::unique_ptr<CQVWizetBanner> MakeBanner() { return std::make_unique<CQVWizetBanner>(); }
    // The language file's path.
    virtual CString LanguageFilePath();
    // Starts a program of the installation folder ("Tapdeck Manager.exe",
    // "QvAuMng.exe") or opens an address; tests record it.
    virtual void ShellOpen(const CStringA& target, const CStringA& folder);
    // Restarts Windows.
    virtual void RestartWindows();
    // Shows the tray balloon (tests watch it).
    virtual void ShowBalloon(int titleText, int bodyText);

    // The run: from the initialisation to the offer (the copy manager's differs).
    virtual void StartRun();
    virtual void OnUpdateMessage(WPARAM code, LPARAM value);
    void OnProgress(int filePercent, int overallPercent);
    void OnStart();
    // Cancel and the close button; nothing while the copy manager runs.
    void OnCancel() override;
    // As the close button: an installation under way is never cut off, nor is the
    // copy manager's (the close waits for it).
    void OnSystemClose() override { OnCancel(); }
    virtual void OnFinish();
    void ShowError();
    void EnterFinishState();
    void InstallDone();
    // Removes the temporary folder and what is in it (never a folder at a drive's top).
    virtual void CleanTempFolder();
    // Measures every item's patch library, then installs the first; errors are posted.
    void InstallPatchLibraries();
    // Installs the current item's patch library, or posts error 3 without one. An item
    // not newer than the installation (read now) and every item before it is refused.
    void InstallCurrentItem();
    // Posts the offer (or the automatic start) to this dialog and opens the offer.
    void PostOffer(WPARAM code, LPARAM value);
    // Takes the answer to the offer: false (and nothing is done) unless it is open.
    bool TakeOfferAnswer(WPARAM code, LPARAM value);
    // Shows the error page for an update that was refused before it was offered.
    void ShowRefusal(int errorDetail);
    // Ends the running worker (waiting for its thread) and frees it.
    void ReleaseWorker();
    // Fetches the update framework's parts (the program's singletons).
    void AttachUpdateParts();
    bool AddTrayIcon();
    void WaitForTrayIcon();
    void ShowFromOffer(LPARAM how);
    void PrepareTempFolder();
    // The user's own folder for updates ("%APPDATA%\Ostrel\Tapdeck\Temp"), or the
    // installation's "Temp" folder without an application-data folder; "" without either.
    CStringA UserUpdateFolder() const;
    // The user's application-data folder ("%APPDATA%"); "" when there is none.
    CStringA UserApplicationDataFolder() const;
    // Parses the switches; false when none of se, lang and automode was given.
    bool ReadCommandLine();
    CStringA Text(int number) const;
    CStringA InstallFolder() const;

    UINT m_nUpdateMessage = 0;
    UINT m_nProbeMessage = 0;

    // The update framework's parts (the program's singletons).
    CInternet* m_pEngine = nullptr;
    CUpdateInfo* m_pModel = nullptr;
    CAutoUpdateSettings* m_pSettings = nullptr;
    std::unique_ptr<CDownloadProcess> m_pDownload;
    std::unique_ptr<CUnzipProcess> m_pUnzip;
    CPatchDll m_patch;
    int m_nItemIndex = 0;

private:
    void CreateControls();
    void SetupButton(CQVWizetButton& button, UINT id, UINT normal, UINT hover, UINT pressed, UINT disabled,
                     int x, int y, int width, int height, const CStringA& text, float fontSize);
    void SetupLabel(CQVWizetLabel& label, UINT id, int x, int y, int width, int height, float size, BOOL bold,
                    COLORREF colour, const CStringA& text);
    void ShowLayer(CWnd& control, bool visible) { SetLayerState(visible ? 1 : 0, &control); }
    CQVWizetLayer* LayerOf(CWnd& control);

    int m_nState = -1;
};

}  // namespace wizet
