// The update run of CKelvoAutoUpdateManagerDlg: start, offer, the steps' timers,
// progress, Cancel and Finish, errors and the end.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "UpdaterResourceIds.h"
#include "cmdline/CmdLineParser.h"
#include "dialog/AutoUpdateDlg.h"
#include "dialog/UpdateDialogRules.h"
#include "framework/app/UpdaterProcess.h"
#include "framework/model/UpdateInfo.h"
#include "framework/transfer/Internet.h"
#include "dll/Cdll.h"
#include "sysutil/Folders.h"

namespace wizet {

namespace {

constexpr int kBannerWaitRounds = 1002;      // of 10 ms: about 10 seconds
constexpr int kTempFolderAttempts = 5;       // a folder that cannot be made is tried again after 1 s
constexpr DWORD kTrayWaitLimitMs = 60000;    // the offer gives up on a tray that never comes

// Drains the queue and returns at once when it is empty, so loops that sleep 10 ms between calls
// still let timers and painting run on the dialog's thread.
void PumpWaitingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Version 6.1 is Windows 7 and also Windows Server 2008 R2. If the call fails, the version fields
// stay zero and the answer is false.
bool IsWindows7() {
    OSVERSIONINFOA version = {sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExA(&version);
#pragma GCC diagnostic pop
    return version.dwMajorVersion == 6 && version.dwMinorVersion == 1;
}

}  // namespace

// Fails only when se, lang and automode are all absent; any one of them is enough to go on. quorra
// is optional and does not count, so a command line with quorra alone is refused.
bool CKelvoAutoUpdateManagerDlg::ReadCommandLine() {
    CCmdLineParserA parser(m_strCommandLine);
    int missing = 0;
    for (const char* name : {"se", "lang", "automode"})
        if (!parser.GetVal(name)) ++missing;
    if (const char* automode = parser.GetVal("automode")) m_nAutoMode = atoi(automode);
    if (const char* quorra = parser.GetVal("quorra")) m_nQuorra = atoi(quorra);
    m_strEdition = parser.GetVal("se") ? parser.GetVal("se") : "NOTDEFINED";
    m_strLanguage = parser.GetVal("lang") ? parser.GetVal("lang") : "NOTDEFINED";
    return missing < 3;
}

CStringA CKelvoAutoUpdateManagerDlg::UserApplicationDataFolder() const {
    return CStringA(GetSpecialFolderPath(CSIDL_APPDATA, FALSE));
}

// Prefers the user's application data and falls back to the installation folder. With neither, the
// result is empty, which PrepareTempFolder takes as having no place to work in.
CStringA CKelvoAutoUpdateManagerDlg::UserUpdateFolder() const {
    CString folder;
    const CString appData(UserApplicationDataFolder());
    const CStringA installFolder = InstallFolder();
    if (!appData.IsEmpty()) folder.Format(L"%s\\Ostrel\\%s\\Temp", appData.GetString(), L"Tapdeck");
    else if (!installFolder.IsEmpty()) folder.Format(L"%s\\Temp", CString(installFolder).GetString());
    return CStringA(folder);
}

// Leaves m_strTempFolder empty when no acceptable folder exists. StartRun ends the run on that,
// and CleanTempFolder does nothing with it.
void CKelvoAutoUpdateManagerDlg::PrepareTempFolder() {
    const CString folder(UserUpdateFolder());
    m_bWindows7 = IsWindows7();
    // Without either folder there is none to work in: never "\Temp" at a drive's top,
    // which the run would delete at its end.
    if (folder.IsEmpty() || !IsDeletableTempFolder(CStringA(folder))) {
        m_strTempFolder.Empty();
        return;
    }
    // Creation is judged by looking for the folder afterwards, not by a return value. Five
    // failures cost about five seconds, and the path is still stored, so a folder that was never
    // made shows up only in the steps that use it.
    for (int attempt = 0; attempt < kTempFolderAttempts; ++attempt) {
        CreateDirectories(folder);
        if (GetPathKind(folder) == kPathFolder) break;
        ::Sleep(1000);
    }
    m_strTempFolder = CStringA(folder);
}

// Checks the folder, command line and account before the version check, and ends silently if one
// of them fails. The check's result then picks the path: 1 offers an update, 4 offers an
// installation package, -1 with a detail may show a refusal, and the rest closes the dialog.
void CKelvoAutoUpdateManagerDlg::StartRun() {
    PrepareTempFolder();
    if (!ReadCommandLine() || m_strTempFolder.IsEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    const UpdateAccountDecision account = CheckAccount();
    if (!account.allowed) {
        EndDialog(IDCANCEL);
        return;
    }
    // Install reads this later to choose between the copy manager and loading the patch libraries
    // in this process.
    m_bElevatedCopier = account.elevatedCopier;

    m_nResult = RunVersionCheck();
    if (m_nResult == 1 || m_nResult == 4) {
        m_pBanner->StartDownload("");
        // The wait is bounded, so a banner that does not arrive delays the offer but does not stop
        // it.
        for (int round = 0; round < kBannerWaitRounds && m_pBanner->IsDownloading(); ++round) {
            PumpWaitingMessages();
            ::Sleep(10);
        }
    }
    if (m_nResult == 1) {
        m_version.SetText(CStringA("Tapdeck ") + VersionDisplayForm(NewVersion()));
        SetState(kStateOffer);
    } else if (m_nResult == 4) {
        CStringA label = CStringA("Tapdeck ") + VersionDisplayForm(NewVersion());
        if (m_bNewVersionIsBeta) label += " (Beta)";
        m_version.SetText(label);
        m_bInstallPackage = TRUE;
        SetState(kStateInstallPackage);
    } else if (m_nResult == -1 && m_nErrorDetail && !EndsQuietly(m_nErrorDetail, m_nAutoMode != 0)) {
        // A refusal returns before PostOffer, so m_bOffering stays unset and a later offer message
        // is dropped by TakeOfferAnswer.
        ShowRefusal(m_nErrorDetail);
        return;
    } else {
        EndDialog(IDCANCEL);
        return;
    }
    // Automatic mode posts the go-on answer itself with value 2 and skips the offer. Otherwise the
    // offer is posted and the run waits for the balloon's answer.
    PostOffer(m_nAutoMode ? kUpdateGoOn : kUpdateOffer, m_nAutoMode ? 2 : 0);
    if (m_bWindows7) {
        ShowWindow(SW_HIDE);
        UpdateLayered(TRUE, TRUE);
    }
}

void CKelvoAutoUpdateManagerDlg::ShowRefusal(int errorDetail) {
    // An update that is not the publisher's is no reason to stay silent: the user sees
    // why nothing is installed.
    m_nResult = -1;
    m_nErrorDetail = errorDetail;
    // Must be set before ShowWindow: while it is false, WindowProc strips the show flag from each
    // position change and the window would stay hidden.
    m_bAllowShow = TRUE;
    ShowError();
    if (!UpdateLayered(FALSE, FALSE)) {
        EndDialog(IDCANCEL);
        return;
    }
    ShowWindow(SW_SHOW);
}

void CKelvoAutoUpdateManagerDlg::ShowBalloon(int titleText, int bodyText) {
    if (!m_pTray) return;
    CStringA title, body;
    title.Format(Text(titleText), "Tapdeck");
    // The name is passed twice so that a body text may hold up to two placeholders; the title has
    // one.
    body.Format(Text(bodyText), "Tapdeck", "Tapdeck");
    m_pTray->ShowBalloon(body, title, NIIF_NONE, 30);
}

// Called for the offer and again by the retry timer. The tray object is made once and reused; a
// failed attempt starts a single one-second timer, and the first success stops it.
bool CKelvoAutoUpdateManagerDlg::AddTrayIcon() {
    if (!m_pTray) m_pTray = std::make_unique<CSystemTray>();
    HDC screen = ::GetDC(nullptr);
    const double scale = ::GetDeviceCaps(screen, LOGPIXELSY) / 96.0;
    ::ReleaseDC(nullptr, screen);
    // Picks the icon size from the screen's DPI: 96 gives 1.0 and 16 pixels, 120 gives 1.25 and
    // 24, 144 gives exactly 1.5 and still 24, 192 gives 2.0 and 32.
    const int size = scale > 1.5 ? 32 : scale > 1.0 ? 24 : 16;
    HICON icon = static_cast<HICON>(
        ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_UPDATER_ICON), IMAGE_ICON, size, size, 0));
    m_pTray->SetTargetWnd(m_hWnd);
    const BOOL added = m_pTray->Create(nullptr, WM_AU_TRAY_NOTIFY, "Tapdeck Auto Update Manager", icon, 0, FALSE, "", "",
                                       NIIF_WARNING, 10);
    m_pTray->SetBalloonMessage(WM_AU_TRAY_BALLOON);
    if (added) {
        if (m_bTrayRetry) KillTimer(kTimerTrayRetry);
        m_bTrayRetry = FALSE;
        return true;
    }
    if (!m_bTrayRetry) SetTimer(kTimerTrayRetry, 1000);
    m_bTrayRetry = TRUE;
    return false;
}

// m_bTrayRetry is cleared by AddTrayIcon when the retry timer fires, so this loop has to pump
// messages or it would run to its limit. It also ends when the window is destroyed meanwhile.
void CKelvoAutoUpdateManagerDlg::WaitForTrayIcon() {
    const DWORD start = ::GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps around to zero.
    while (m_bTrayRetry && IsWindow() && ::GetTickCount() - start < kTrayWaitLimitMs) {
        PumpWaitingMessages();
        ::Sleep(10);
    }
}

// Brings up the window after the offer is answered; how is 1 for a click on the balloon and 2 for
// automatic mode. The timer set at the end decides what follows: a plain redraw, or in automatic
// mode without a package, the download.
void CKelvoAutoUpdateManagerDlg::ShowFromOffer(LPARAM how) {
    m_bAllowShow = TRUE;
    if (m_bWindows7) {
        ShowWindow(SW_SHOW);
        if (!UpdateLayered(FALSE, FALSE)) {
            EndDialog(IDCANCEL);
            return;
        }
        HWND foreground = ::GetForegroundWindow();
        const DWORD foreignThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
        const DWORD ownThread = ::GetCurrentThreadId();
        const bool attach = foreignThread && foreignThread != ownThread;
        // Windows limits which threads may take the foreground. Sharing input with the thread that
        // owns it lets the calls below take effect, and the link must be undone afterwards or the
        // two threads would go on sharing input state.
        if (attach) ::AttachThreadInput(foreignThread, ownThread, TRUE);
        ::SetForegroundWindow(m_hWnd);
        if (::IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
        ::BringWindowToTop(m_hWnd);
        ::SetActiveWindow(m_hWnd);
        if (attach) ::AttachThreadInput(foreignThread, ownThread, FALSE);
    } else {
        if (!UpdateLayered(TRUE, FALSE)) {
            EndDialog(IDCANCEL);
            return;
        }
        if (how == 1) CSystemTray::ShowFromTray(m_hWnd, FALSE);
        ShowWindow(SW_SHOW);
    }
    if (m_bInstallPackage) SetTimer(kTimerRedrawForPackage, 1000);
    else if (m_nAutoMode) SetTimer(kTimerStartDownload, 500);
    else SetTimer(kTimerRedrawAfterShow, 1000);
}

// The flag has to be set before the message is handled, because TakeOfferAnswer drops offer codes
// while no offer is open.
void CKelvoAutoUpdateManagerDlg::PostOffer(WPARAM code, LPARAM value) {
    m_bOffering = TRUE;
    PostMessage(m_nUpdateMessage, code, value);
}

// Lets each offer be answered once: after the first valid answer, a late click or time-out returns
// false and is ignored. An answer outside 0 to 2 leaves the offer open and then falls through the
// caller's switch without effect.
bool CKelvoAutoUpdateManagerDlg::TakeOfferAnswer(WPARAM code, LPARAM value) {
    if (!m_bOffering) return false;
    // An answer (1001: timed out, clicked, automatic) closes the offer.
    if (code == kUpdateGoOn && value >= 0 && value <= 2) m_bOffering = FALSE;
    return true;
}

void CKelvoAutoUpdateManagerDlg::OnUpdateMessage(WPARAM code, LPARAM value) {
    if ((code == kUpdateOffer || code == kUpdateGoOn) && !TakeOfferAnswer(code, value)) return;
    if (code == kUpdateOffer) {
        // The balloon needs the icon, so a failed first attempt waits for the retries before the
        // window is hidden and the balloon shown.
        if (!AddTrayIcon()) WaitForTrayIcon();
        if (m_bWindows7) {
            ShowWindow(SW_HIDE);
            UpdateLayered(TRUE, TRUE);
        } else {
            CSystemTray::HideToTray(m_hWnd, FALSE);
        }
        ShowBalloon(kTextBalloonTitle, kTextBalloonOffer);
        return;
    }
    if (code != kUpdateGoOn) return;
    switch (value) {
    // Value 0 is an offer that ran out unanswered: the dialog closes and nothing is downloaded.
    case 0:
        EndDialog(IDOK);
        break;
    case 2:
        if (!AddTrayIcon()) WaitForTrayIcon();
        ShowBalloon(kTextBalloonTitle, kTextBalloonAutomatic);
        ShowFromOffer(2);
        break;
    case 1:
        ShowFromOffer(1);
        break;
    default:
        break;
    }
}

void CKelvoAutoUpdateManagerDlg::OnProgress(int filePercent, int overallPercent) {
    // Progress posted while a step ran can arrive after the run moved on (a patch
    // library's last message after its item was done): it must not write over the
    // done or error page.
    if (m_nState < kStateDownloading || m_nState > kStateInstalling) return;
    const int total = TotalBarValue(m_nState, overallPercent);
    const int file = filePercent > 100 ? 100 : filePercent;
    // Several messages can round to the same percents; those skip the text formatting and the
    // redraw.
    if (m_fileProgress.GetPos() == file && m_totalProgress.GetPos() == total) return;
    m_fileProgress.SetPos(file);
    m_totalProgress.SetPos(total);
    CStringA upper, lower;
    upper.Format("%s %d%%", Text(kTextFileProgress).GetString(), file);
    lower.Format("%s %d%%", Text(kTextTotalProgress).GetString(), total);
    m_upperText.SetText(upper);
    m_lowerText.SetText(lower);
    UpdateLayered(FALSE, FALSE);
}

// For a package the browser does the rest and the run finishes here. Otherwise the state changes
// at once and the worker starts a second later from the timer, which leaves a gap where Cancel can
// come before any worker exists.
void CKelvoAutoUpdateManagerDlg::OnStart() {
    if (m_bInstallPackage) {
        // The package address comes from the server: only a web address is opened.
        if (IsWebLink(m_strInstallPackageUrl)) ShellOpen(m_strInstallPackageUrl, "");
        OnFinish();
        return;
    }
    SetState(kStateDownloading);
    SetTimer(kTimerStartDownload, 1000);
}

void CKelvoAutoUpdateManagerDlg::OnCancel() {
    // The copy manager works on the update folder: the run waits for it to end, as it
    // does for an installation of its own.
    if (m_bCancel || m_bCopierStarted) return;
    switch (CancelActionFor(m_nState)) {
    // The worker is only asked to stop. The poll timer notices that it has ended, sees m_bCancel
    // and closes the dialog, so nothing is deleted under a running worker.
    case CancelAction::stopDownload:
    case CancelAction::stopUnpack:
        m_bCancel = TRUE;
        StopWorker();
        break;
    case CancelAction::ignore:
        break;
    case CancelAction::finish:
        OnFinish();
        break;
    case CancelAction::close:
        m_bCancel = TRUE;
        EnterFinishState();
        break;
    }
}

// Removes the temporary folder first, then either restarts Windows or opens the installed programs
// and closes. Before a restart no program is opened.
void CKelvoAutoUpdateManagerDlg::OnFinish() {
    SetState(kStateFinishing);
    CleanTempFolder();
    if (m_bReboot) {
        RestartWindows();
        return;
    }
    const CStringA folder = InstallFolder();
    // The further updater replaces the updaters with what this run installed: only
    // after a run that installed.
    if (!m_bError && !m_bCancel && (m_bSelfUpdateDownloader || m_bSelfUpdateCopier))
        ShellOpen(folder + "\\QvAuMng.exe", folder);
    ShellOpen(folder + "\\Tapdeck Manager.exe", folder);
    FadeOutAndClose(FALSE);
}

void CKelvoAutoUpdateManagerDlg::ShowError() {
    // Keeps OnFinish from starting the further updater after a failed run.
    m_bError = TRUE;
    SetState(kStateError);
    CleanTempFolder();
}

void CKelvoAutoUpdateManagerDlg::EnterFinishState() {
    SetState(kStateClosing);
    CleanTempFolder();
    // The dialog closes from the timer half a second later, so the closing state can be seen.
    SetTimer(kTimerClose, 500);
}

// Both ends of an installation come here: the last item done, or an error code, for which
// WindowProc has set m_nResult to -1. Only automatic mode counts down to Finish; otherwise the
// user has to press it.
void CKelvoAutoUpdateManagerDlg::InstallDone() {
    if (m_nResult == -1) {
        ShowError();
        return;
    }
    CleanTempFolder();
    SetState(kStateDone);
    if (m_nAutoMode) SetTimer(kTimerCountdown, 1000);
}

// Runs at several points of one run, such as the error page, Finish and the window's end, so a
// folder already gone is a normal case. The path is tested again here because the delete is
// recursive.
void CKelvoAutoUpdateManagerDlg::CleanTempFolder() {
    if (m_strTempFolder.IsEmpty() || !IsDeletableTempFolder(m_strTempFolder)) return;
    const CString folder(m_strTempFolder);
    if (GetPathKind(folder) != kPathFolder) return;
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    // Windows does not remove a folder that is a process's current directory, so the process first
    // moves out of it. The comparison ignores case, as Windows paths do.
    if (CString(current).Left(folder.GetLength()).CompareNoCase(folder) == 0) {
        ::SetCurrentDirectoryW(Cdll::SystemFolder().GetString());
    }
    // SHFileOperation takes a list of names that ends with an empty one.
    std::wstring from(folder.GetString());
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // No prompt or error box may appear, and without the undo flag the files are deleted instead
    // of going to the recycle bin.
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    ::SHFileOperationW(&operation);
}

void CKelvoAutoUpdateManagerDlg::ShellOpen(const CStringA& target, const CStringA& folder) {
    ::ShellExecuteA(m_hWnd, "open", target, nullptr, folder.IsEmpty() ? nullptr : folder.GetString(), SW_SHOWNORMAL);
}

// ExitWindowsEx needs the shutdown privilege, which a token normally holds but has disabled, so it
// is enabled first.
void CKelvoAutoUpdateManagerDlg::RestartWindows() {
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        // The 1 is the privilege count; the remaining fields start at zero.
        TOKEN_PRIVILEGES privileges = {1};
        ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        ::CloseHandle(token);
    }
    ::ExitWindowsEx(EWX_REBOOT, 0);
}

// Drives the run: the start timer launches the download, its poll timer launches the unpacking,
// and that one's poll timer starts the installation. One-shot timers kill themselves first, since
// a Windows timer repeats until it is killed.
void CKelvoAutoUpdateManagerDlg::OnTimer(UINT_PTR id) {
    int exitCode = 0, errorCode = 0;
    switch (id) {
    case kTimerStartDownload:
        KillTimer(id);
        UpdateLayered(FALSE, FALSE);
        // Catches a Cancel pressed between Start and this timer, when there was no worker to stop.
        if (m_bCancel) {
            EnterFinishState();
            break;
        }
        SetState(kStateDownloading);
        if (!StartDownloadWorker()) {
            m_nResult = -1;
            m_nErrorDetail = 2;
            ShowError();
            break;
        }
        SetTimer(kTimerPollDownload, 200);
        break;
    case kTimerPollDownload:
    case kTimerPollUnpack:
        if (!PollWorker(exitCode, errorCode)) break;
        // PollWorker has released the ended worker by now. Another tick of this timer would find
        // none and report -1, so it must stop before the next step.
        KillTimer(id);
        m_nResult = exitCode;
        m_nErrorDetail = errorCode;
        // Tested before the cancel flag, so a worker that failed shows its error even if Cancel
        // was pressed.
        if (m_nResult == -1) {
            ShowError();
        } else if (m_nResult == 3 || m_bCancel) {
            EnterFinishState();
        } else if (id == kTimerPollDownload) {
            SetState(kStateDownloaded);
            SetState(kStateUnpacking);
            if (!StartUnpackWorker()) {
                m_nResult = -1;
                m_nErrorDetail = 18;
                ShowError();
                break;
            }
            SetTimer(kTimerPollUnpack, 200);
        } else {
            SetState(kStateUnpacked);
            Install();
        }
        break;
    case kTimerCountdown: {
        const int limit = CountdownLimit(m_bReboot != FALSE);
        // With a limit of 5, the first four ticks show 4, 3, 2 and 1, and the fifth finishes.
        // Before a restart the limit is 15, so the texts run from 14 to 1.
        if (++m_nCountdown < limit) {
            CStringA lower;
            lower.Format(Text(m_bReboot ? kTextRestartCountdown : kTextCloseCountdown), limit - m_nCountdown);
            m_lowerText.SetText(lower);
            UpdateLayered(FALSE, FALSE);
        } else {
            KillTimer(id);
            OnFinish();
        }
        break;
    }
    case kTimerRedrawAfterShow:
    case kTimerRedrawForPackage:
        KillTimer(id);
        UpdateLayered(FALSE, FALSE);
        break;
    case kTimerClose:
        KillTimer(id);
        FadeOutAndClose(FALSE);
        break;
    case kTimerTrayRetry:
        AddTrayIcon();
        break;
    default:
        CQVWizetDlg::OnTimer(id);
        break;
    }
}

BOOL CKelvoAutoUpdateManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // lParam holds the control's handle for a button; menu and accelerator commands have zero
    // there and go to the base class.
    if (HIWORD(wParam) != BN_CLICKED || !lParam) return CQVWizetDlg::OnCommand(wParam, lParam);
    // Hidden while the copy manager runs: no button of it means anything then.
    if (m_bCopierStarted) return TRUE;
    switch (LOWORD(wParam)) {
    case IDC_AU_CLOSE:
    case IDC_AU_CANCEL: OnCancel(); return TRUE;
    case IDC_AU_START: OnStart(); return TRUE;
    case IDC_AU_FINISH: OnFinish(); return TRUE;
    default: return CQVWizetDlg::OnCommand(wParam, lParam);
    }
}

// The worker is stopped and waited for before the folder is cleaned, as it may still have files
// open there. While the copy manager runs the folder is left to it.
void CKelvoAutoUpdateManagerDlg::OnDestroy() {
    StopWorker();
    ReleaseWorker();
    if (!m_bCopierStarted) CleanTempFolder();
    if (m_bTrayRetry) KillTimer(kTimerTrayRetry);
    m_bTrayRetry = FALSE;
    if (m_pTray) m_pTray->RemoveIcon();
    if (m_pEngine) {
        m_pEngine->Cancel();
        m_pEngine->StopAll();
    }
    if (m_pModel) m_pModel->ClearItems();
    m_pStrings.reset();
    ::PostMessageA(HWND_BROADCAST, m_nUpdateMessage, kUpdaterClosed, 0);
    CQVWizetDlg::OnDestroy();
}

LRESULT CKelvoAutoUpdateManagerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The zero tests matter because message 0 is WM_NULL: a number that was not set must not match
    // it.
    if (m_nProbeMessage && message == m_nProbeMessage) return m_nProbeMessage;
    if (m_nUpdateMessage && message == m_nUpdateMessage) {
        OnUpdateMessage(wParam, lParam);
        return 0;
    }
    switch (message) {
    case WM_WINDOWPOSCHANGING:
        // Keeps the window hidden, whoever asks to show it, until ShowFromOffer or ShowRefusal
        // sets m_bAllowShow.
        if (!m_bAllowShow) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        break;
    case WM_AU_PROGRESS_PERCENT:
        OnProgress(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    // Turns a patch library's byte counts into percents and posts them as the progress message
    // handled above, so installing updates the bars through OnProgress too. Sizes that give no
    // percentage are dropped.
    case WM_AU_PATCH_PROGRESS: {
        long long before = 0, total = 0;
        int file = 0, overall = 0;
        if (PatchSizes(before, total) && PatchProgress(static_cast<long long>(wParam), static_cast<long long>(lParam),
                                                       before, total, file, overall))
            PostMessage(WM_AU_PROGRESS_PERCENT, file, overall);
        return 0;
    }
    case WM_AU_ITEM_DONE:
        // The flag is never cleared here, so one item that needs a restart makes the whole run end
        // with one.
        if (lParam == 2) m_bReboot = TRUE;
        OnItemInstalled();
        return 0;
    case WM_AU_ERROR_CODE:
        m_nResult = -1;
        m_nErrorDetail = static_cast<int>(wParam);
        InstallDone();
        return 0;
    case WM_AU_TRAY_NOTIFY:
        return 0;
    case WM_AU_TRAY_BALLOON:
        // In automatic mode the answer was already posted by StartRun, so balloon events are
        // ignored.
        if (!m_nAutoMode) PostMessage(m_nUpdateMessage, kUpdateGoOn, lParam);
        return 0;
    default:
        break;
    }
    return CQVWizetDlg::WindowProc(message, wParam, lParam);
}

}  // namespace wizet
