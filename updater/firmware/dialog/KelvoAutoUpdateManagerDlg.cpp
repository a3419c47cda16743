/*
 * Runs the updater's window and carries out what the update flow asks for. OnInitDialog builds the
 * widgets and posts a start message; StartFlow then hands the command line to the flow, and from
 * there WindowProc, OnTimer and OnCommand feed it events while it calls back through the host
 * methods. Those methods pass the work to helper objects that exist only part of the time: the
 * update service from the first version check, the flasher from the first flash, the touch library
 * between LoadTouch and UnloadTouch. Without its helper a method does nothing or returns a fixed
 * fallback. OnDestroy takes everything down in a set order.
 */
#include "dialog/KelvoAutoUpdateManagerDlg.h"

#include "cmdline/CmdLineParser.h"
#include "devicelink/KelvoRC.h"
#include "dialog/FwDialogIds.h"
#include "dialog/FwSystem.h"
#include "flash/FwReports.h"
#include "fwinfo/FwRegistry.h"
#include "fwinfo/FwTempFolder.h"
#include "framework/protocol/UpdateProtocol.h"
#include "programs/FwPrograms.h"
#include "strings/FwNames.h"
#include "sysutil/Folders.h"
#include "sysutil/WindowFront.h"
#include "watcher/DeviceChangeCodes.h"

namespace {

// Posted to itself once the window exists, so the first check runs from the loop.
const UINT kStartFlowMessage = WM_APP + 100;
const UINT kTrayIconId = 1;
const int kDialogWidth = 500;
const int kDialogHeight = 450;
const int kTempFolderRetries = 5;
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

CKelvoAutoUpdateManagerDlg::CKelvoAutoUpdateManagerDlg(UINT templateId, CWnd* parent)
    : CQVWizetDlg(templateId, parent) {
    // Before the first window: the probe and the protocol messages.
    RegisterFwMessages();
}

CKelvoAutoUpdateManagerDlg::~CKelvoAutoUpdateManagerDlg() {
    // LoadImageW was called without LR_SHARED, so the dialog owns both icons and must free them.
    // They stay null if OnInitDialog never ran.
    if (m_icon) DestroyIcon(m_icon);
    if (m_smallIcon) DestroyIcon(m_smallIcon);
}

BOOL CKelvoAutoUpdateManagerDlg::OnInitDialog() {
    CQVWizetDlg::OnInitDialog();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_FW_MAINFRAME), IMAGE_ICON, 32, 32, 0));
    m_smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_FW_MAINFRAME), IMAGE_ICON, 16, 16, 0));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));

    // Loaded before SetUpWidgets, which takes its captions from Text(); with m_strings still null
    // they would come from the built-in texts.
    m_strings = std::make_unique<fw::CStringRSCHelper>(FwLanguageFilePath());
    m_strings->Load();

    ::SetWindowTextW(m_hWnd, L"FW Update Manager");
    SetSize(kDialogWidth, kDialogHeight, TRUE);
    SetBackground(IDB_FW_BACKGROUND, 255);
    SetUpWidgets();
    // The widgets are placed in unscaled coordinates, so the zoom comes after them, and the window
    // is centred after the zoom.
    ZoomToSystemDpi();
    // Centres in the primary monitor's work area, which leaves out the taskbar. With a work area
    // of 1920 by 1040 at 0,0 and a window of 500 by 450, the corner lands at 710,295.
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - m_nWidth) / 2,
                 work.top + (work.bottom - work.top - m_nHeight) / 2, m_nWidth, m_nHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    // Registered before the start message is posted, so a device change during the first check
    // already reaches WindowProc.
    m_notifications.RegisterAll(m_hWnd);
    ::PostMessageW(m_hWnd, kStartFlowMessage, 0, 0);
    return TRUE;
}

void CKelvoAutoUpdateManagerDlg::PlaceWidget(CWnd& widget, UINT id, UINT kind, int x, int y, int width, int height,
                                             int visible) {
    // The casts find the widget's own class, because SubclassDlgItem is called on that class and
    // not on CWnd. A widget of none of these four classes still gets its layer below but is not
    // attached to its control here.
    if (auto* button = dynamic_cast<wizet::CQVWizetButton*>(&widget)) button->SubclassDlgItem(id, this);
    else if (auto* label = dynamic_cast<wizet::CQVWizetLabel*>(&widget)) label->SubclassDlgItem(id, this);
    else if (auto* picture = dynamic_cast<wizet::CQVWizetPicture*>(&widget)) picture->SubclassDlgItem(id, this);
    else if (auto* bar = dynamic_cast<wizet::CQVWizetProgress*>(&widget)) bar->SubclassDlgItem(id, this);
    AddLayer(&widget, visible, kind, x, y, width, height);
}

// Positions are in the unscaled 500 by 450 window. The last argument of PlaceWidget is the layer's
// first state: 1 shows it, 0 keeps it hidden until something such as ShowPage turns it on.
void CKelvoAutoUpdateManagerDlg::SetUpWidgets() {
    using namespace wizet;
    PlaceWidget(m_title, IDC_FW_TITLE, kLayerKindLabel, 9, 3, 300, 25, 1);
    m_title.SetFontWide(L"tahoma", 14, TRUE, FALSE, FALSE, FALSE);
    m_title.SetTextColor(kWhite, 255);
    m_title.SetText(L"FW Update Manager");

    PlaceWidget(m_close, IDC_FW_CLOSE, kLayerKindButton, kDialogWidth - 26, 7, 16, 16, 1);
    m_close.SetImages(IDB_FW_CLOSE_NORMAL, IDB_FW_CLOSE_PRESSED, IDB_FW_CLOSE_HOVER, 0);

    PlaceWidget(m_product, IDC_FW_PRODUCT, kLayerKindLabel, 67, 58, 375, 25, 1);
    m_product.SetFontWide(L"tahoma", 14, TRUE, FALSE, FALSE, FALSE);
    m_product.SetTextColor(kBlack, 255);
    m_product.SetText(L"Tapdeck");

    PlaceWidget(m_message, IDC_FW_MESSAGE, kLayerKindLabel, 72, 170, 356, 120, 1);
    m_message.SetFontWide(L"tahoma", 12, FALSE, FALSE, FALSE, FALSE);
    m_message.SetTextColor(kBlack, 255);
    m_message.SetTextFormat(DT_LEFT | DT_TOP | DT_WORDBREAK);
    m_message.SetText(Text(kFwTextCurrent));

    // This line and the two bars lie inside the message's first rectangle, which runs from y 170
    // to 290, so they start hidden. ShowPage gives the message a new top and height when the page
    // needs the room.
    PlaceWidget(m_total, IDC_FW_TOTAL, kLayerKindLabel, 72, 250, 356, 20, 0);
    m_total.SetFontWide(L"tahoma", 12, FALSE, FALSE, FALSE, FALSE);
    m_total.SetTextColor(kBlack, 255);
    m_total.SetText(Text(kFwTextTotal));

    // The buttons stand 81 apart, 73 wide with a gap of 8: 256, 337 and 418, the last one ending
    // at 491.
    struct ButtonPlace {
        CQVWizetButton* button;
        UINT id;
        int x;
        int textId;
    } buttons[] = {{&m_start, IDC_FW_START, 256, kFwTextStart},
                   {&m_cancel, IDC_FW_CANCEL, 337, kFwTextCancel},
                   {&m_finish, IDC_FW_FINISH, 418, kFwTextFinish}};
    for (const ButtonPlace& b : buttons) {
        PlaceWidget(*b.button, b.id, kLayerKindButton, b.x, 311, 73, 21, 1);
        b.button->SetImages(IDB_FW_BUTTON_NORMAL, IDB_FW_BUTTON_PRESSED, IDB_FW_BUTTON_HOVER, IDB_FW_BUTTON_DISABLED);
        // The firmware updater's captions: UTF-16 texts on one line (format 36, plain
        // mode), at zoom 100.
        b.button->SetFontWide(L"Tahoma", 12, FALSE, FALSE, FALSE, FALSE);
        b.button->Caption().m_nTextFormat = DT_VCENTER | DT_SINGLELINE;
        b.button->Caption().m_nTextMode = kTextModePlain;
        b.button->SetText(Text(b.textId));
    }
    m_finish.SetEnabledLook(FALSE);

    PlaceWidget(m_stageDownload, IDC_FW_STAGE_DOWNLOAD, kLayerKindButton, 105, 104, 64, 64, 0);
    m_stageDownload.SetImage(IDB_FW_STAGE_DOWNLOAD);
    PlaceWidget(m_stageFlash, IDC_FW_STAGE_FLASH, kLayerKindButton, 218, 104, 64, 64, 0);
    m_stageFlash.SetImage(IDB_FW_STAGE_FLASH);
    PlaceWidget(m_stageDone, IDC_FW_STAGE_DONE, kLayerKindButton, 331, 104, 64, 64, 0);
    m_stageDone.SetImage(IDB_FW_STAGE_DONE);

    PlaceWidget(m_banner, IDC_FW_BANNER, kLayerKindButton, 9, 341, 480, 100, 0);

    PlaceWidget(m_itemBar, IDC_FW_ITEM_BAR, kLayerKindProgress, 72, 220, 356, 13, 0);
    PlaceWidget(m_totalBar, IDC_FW_TOTAL_BAR, kLayerKindProgress, 72, 270, 356, 13, 0);
    // Positions run from 0 to 100, the scale ShowPage's itemBar and totalBar values must use.
    for (CQVWizetProgress* bar : {&m_itemBar, &m_totalBar}) {
        bar->SetImages(IDB_FW_BAR_TRACK, IDB_FW_BAR_FILL);
        bar->SetRange(0, 100);
        bar->SetPos(0);
    }
}

void CKelvoAutoUpdateManagerDlg::StartFlow() {
    FwCommandLine commandLine;
    CCmdLineParser parser(GetCommandLineW());
    // A null from GetVal means there is no value to take, and the field keeps its FwCommandLine
    // default.
    if (const wchar_t* edition = parser.GetVal(fwnames::kOptionEdition)) commandLine.edition = edition;
    if (const wchar_t* language = parser.GetVal(fwnames::kOptionLanguage)) commandLine.language = language;
    commandLine.forceAll = parser.HasKey(fwnames::kOptionAll);
    m_flow.Start(commandLine, IsAdministratorAccount());
}

LRESULT CKelvoAutoUpdateManagerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Answering with the message's own number lets the sender recognise this window, since default
    // handling would return 0. The test against 0 matters because WM_NULL is message 0 and would
    // match an id that was never registered.
    if (message == FwProbeMessage() && message != 0) return static_cast<LRESULT>(message);
    // PostSelf and Broadcast send this same message, so codes from this window and from other
    // programs reach the flow by one path.
    if (message == FwUpdateManagerMessage() && message != 0) {
        m_flow.OnFwMessage(wParam, lParam);
        return 0;
    }
    switch (message) {
    // Windows sends this before a ShowWindow or SetWindowPos takes effect, so dropping
    // SWP_SHOWWINDOW keeps the window hidden whichever code asked for it. Moves and resizes still
    // go through.
    case WM_WINDOWPOSCHANGING:
        // Hidden until the user accepts the offer or an error must be shown.
        if (!m_flow.MayShow()) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        break;
    // Breaks instead of returning, so the base class sees the message too and its result goes back
    // to Windows.
    case WM_DEVICECHANGE:
        m_flow.OnDeviceChange(ParseDeviceChangeNotification(wParam, lParam));
        break;
    case kStartFlowMessage: StartFlow(); return 0;
    case kFwLinkMessage: m_flow.OnLinkNotification(wParam); return 0;
    case kFwFlashMessage: m_flow.OnFlashCode(static_cast<int>(wParam), lParam); return 0;
    case kFwTouchMessage: m_flow.OnTouchNotification(wParam, lParam); return 0;
    case kFwErrorMessage: m_flow.OnError(static_cast<int>(wParam)); return 0;
    case kFwImageDoneMessage: m_flow.OnImageDone(wParam, lParam); return 0;
    case kFwProgressMessage: m_flow.OnProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case kFwDownloadProgressMessage: m_flow.OnDownloadProgress(static_cast<LONGLONG>(wParam), lParam); return 0;
    // Nothing to do here: the icon's own window handles the shell's callbacks in
    // CFwTrayIcon::OnTrayNotification.
    case kFwTrayCallback: return 0;
    case kFwTrayAnswerMessage:
        // Only lParam 1 accepts the offer; any other balloon event is passed on as false.
        // CFwTrayIcon sends the same pair when the icon itself is clicked.
        if (wParam == wizet::kBalloonEventCode) m_flow.OnTrayAnswer(lParam == 1);
        return 0;
    default: break;
    }
    return CQVWizetDlg::WindowProc(message, wParam, lParam);
}

void CKelvoAutoUpdateManagerDlg::OnTimer(UINT_PTR id) {
    // These two timers belong to the base class; every other id goes to the flow. A new flow timer
    // must not reuse either id, or the flow would never see it.
    if (id == wizet::kFadeTimerId || id == wizet::kReservedTimerId) {
        CQVWizetDlg::OnTimer(id);
        return;
    }
    m_flow.OnTimer(static_cast<UINT>(id));
}

BOOL CKelvoAutoUpdateManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        // The close cross takes the same path as Cancel, so the flow decides whether the window
        // may go.
        case IDC_FW_CLOSE:
        case IDC_FW_CANCEL: m_flow.OnCancel(); return TRUE;
        case IDC_FW_START: m_flow.OnStart(); return TRUE;
        case IDC_FW_FINISH: m_flow.OnFinish(); return TRUE;
        default: break;
        }
    }
    return CQVWizetDlg::OnCommand(wParam, lParam);
}

// The order counts. The window handle is still valid here, and the touch library, tray and
// notifications that were given it are released before the base class runs last.
void CKelvoAutoUpdateManagerDlg::OnDestroy() {
    UnloadTouch(false);
    // Workers first: one still downloading or unpacking would write into the cleaned folder.
    m_update.reset();  // stops the engine and any worker, and drops the model
    // The service is already gone, so this call only cleans the folder.
    CleanTempFolder();
    ::KillTimer(m_hWnd, kFwTimerTrayRetry);
    RemoveTrayIcon();
    m_strings.reset();
    // Posted, not sent, so the shutdown does not wait for other programs to react.
    Broadcast(kFwCodeCheckOver, 0);
    m_flasher.reset();
    m_notifications.UnregisterAll();
    KelvoRC_Uninit();
    CQVWizetDlg::OnDestroy();
}

// --- devices ---

void CKelvoAutoUpdateManagerDlg::SetActiveDevice(const CString& path) { KelvoRC_SetActiveDevice(path); }

void CKelvoAutoUpdateManagerDlg::SendBootVersionQuery() {
    const FwReport report = FwVersionQueryReport(true);
    KelvoRC_Hid_SendData(report.data(), 1, -1);
}

// The caller's buffer must have room for 8 bytes.
void CKelvoAutoUpdateManagerDlg::GetPacket(BYTE* packet8) { KelvoRC_GetPacket(packet8, 8, -1); }

void CKelvoAutoUpdateManagerDlg::RefreshLink(int changeCode) { KelvoRC_RefreshOnDeviceChange(changeCode); }

// Handles every waiting message, then sleeps. Handlers run inside this call, so the flow can be
// entered again and the window can even be destroyed before it returns; callers must not count on
// state being unchanged. Nothing is handled during the sleep itself, so long waits are made of
// many short calls.
void CKelvoAutoUpdateManagerDlg::PumpAndSleep(DWORD ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from the outer loop, so it is posted
            // again. The break is needed because the next PeekMessageW would find it once more and
            // the loop would never end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    ::Sleep(ms);
}

// --- files ---

bool CKelvoAutoUpdateManagerDlg::PrepareTempFolder() {
    // The result tells only whether this is Windows 7, the kind of flag HideToTray and ShowDialog
    // take. It does not report whether the folder could be made.
    const FwWindowsVersion version = GetFwWindowsVersion();
    m_tempFolder = FwTempFolderPath(version.ntFamily, GetAppDataFolder(), ReadTapdeckInstallFolder());
    CreateFolderLevels(m_tempFolder, kTempFolderRetries, 1000);
    // On a first call there is usually no service yet; RunVersionCheck then hands it the folder
    // when it creates it. This method must therefore run before the first check.
    if (m_update) m_update->SetTempFolder(m_tempFolder);
    return version.IsWindows7();
}

void CKelvoAutoUpdateManagerDlg::CleanTempFolder() {
    // Lets go of the image StartFlash had the service hold, before its file is to be removed.
    if (m_update) m_update->ReleaseImage();
    ::CleanTempFolder(m_tempFolder);
}

void CKelvoAutoUpdateManagerDlg::DeleteFile(const CString& path) {
    if (m_update) m_update->ReleaseImage();
    // Only a plain file is deleted; a folder or a missing path is left alone.
    if (GetPathKind(path) == kPathFile) ::DeleteFileW(path);
}

// --- the update framework ---

void CKelvoAutoUpdateManagerDlg::ClearItems() {
    if (m_update) m_update->ClearItems();
}

int CKelvoAutoUpdateManagerDlg::RunVersionCheck(const CString& productKey, const CString& language,
                                                const CString& currentVersion) {
    if (!m_update) {
        // Made on the first check: a start with no device to check needs no transfer threads.
        m_update = std::make_unique<CFwUpdateService>(m_hWnd);
        m_update->SetTempFolder(m_tempFolder);
    }
    return m_update->CheckVersion(productKey, language, currentVersion);
}

// Without a service the size is -1, which can't be mistaken for a measured 0 bytes, while
// ItemCount gives 0 so that a loop over the items does not run.
LONGLONG CKelvoAutoUpdateManagerDlg::MeasureItems() { return m_update ? m_update->MeasureItems() : -1; }

int CKelvoAutoUpdateManagerDlg::ItemCount() { return m_update ? m_update->ItemCount() : 0; }

CString CKelvoAutoUpdateManagerDlg::ItemVersion(int index) {
    return m_update ? m_update->ItemVersion(index) : CString();
}

CString CKelvoAutoUpdateManagerDlg::ItemImageFile(int index) {
    return m_update ? m_update->ItemImageFile(index) : CString();
}

CString CKelvoAutoUpdateManagerDlg::ProductDisplayText() {
    return m_update ? m_update->ProductDisplayText() : CString();
}

LONGLONG CKelvoAutoUpdateManagerDlg::ItemSize(int index) { return m_update ? m_update->ItemSize(index) : 0; }

void CKelvoAutoUpdateManagerDlg::StartDownload() {
    if (m_update) m_update->StartDownload();
}

// Makes the same call as StopUnpack: the service cancels its worker whichever of the two jobs it
// was started for.
void CKelvoAutoUpdateManagerDlg::StopDownload() {
    if (m_update) m_update->CancelWorker();
}

void CKelvoAutoUpdateManagerDlg::StartUnpack() {
    if (m_update) m_update->StartUnpack();
}

void CKelvoAutoUpdateManagerDlg::StopUnpack() {
    if (m_update) m_update->CancelWorker();
}

FwWorkerEnd CKelvoAutoUpdateManagerDlg::PollWorker() { return m_update ? m_update->PollWorker() : FwWorkerEnd{}; }

// --- touch library ---

void CKelvoAutoUpdateManagerDlg::LoadTouch() {
    // A loader from an earlier call is shut down first, so the library is not initialised twice
    // from here.
    UnloadTouch(false);
    m_touch = std::make_unique<CTouchApiLoader>();
    // An entry point can be null, so each one is tested before use. The library's notifications
    // come back to WindowProc as kFwTouchMessage.
    if (m_touch->m_pfnInit) m_touch->m_pfnInit(m_hWnd, kFwTouchMessage);
}

bool CKelvoAutoUpdateManagerDlg::TouchDeviceCount(int* count) {
    if (!m_touch || !m_touch->m_pfnGetNumDevice) return false;
    // The library answers 0 for success, the opposite sense of the bool returned here.
    return m_touch->m_pfnGetNumDevice(count) == 0;
}

bool CKelvoAutoUpdateManagerDlg::TouchDevice(int index, FwTouchDevice* device) {
    if (!m_touch || !m_touch->m_pfnGetDeviceInfo) return false;
    PMR_TOUCH_DEVICE_INFO info = {};
    if (m_touch->m_pfnGetDeviceInfo(index, &info) != 0) return false;
    // Ends the text after at most 259 characters, so copying it into the CString stops even if the
    // library wrote no terminator. On the failure paths above, *device is left as it was.
    info.hidInstance[259] = L'\0';
    device->id = info.deviceId;
    device->hidInstance = info.hidInstance;
    device->monitorRect = info.monitorRect;
    return true;
}

int CKelvoAutoUpdateManagerDlg::StartTouchHandling() {
    // -1 stands for a missing library or entry point; otherwise the library's own result is passed
    // on.
    if (!m_touch || !m_touch->m_pfnStartHandle) return -1;
    return m_touch->m_pfnStartHandle();
}

int CKelvoAutoUpdateManagerDlg::RequestConnectionType(int touchDeviceId) {
    if (!m_touch || !m_touch->m_pfnRequestUsbConnectionType) return 1;
    // The library takes a 16-bit id, so only the low 16 bits of touchDeviceId reach it.
    return m_touch->m_pfnRequestUsbConnectionType(static_cast<WORD>(touchDeviceId));
}

// The order is fixed: stop handling if asked, prepare the unload, uninitialise, then drop the
// loader, after which its entry points can no longer be called. A second call finds no loader and
// returns at once.
void CKelvoAutoUpdateManagerDlg::UnloadTouch(bool stopHandling) {
    if (!m_touch) return;
    if (stopHandling && m_touch->m_pfnStopHandle) m_touch->m_pfnStopHandle();
    if (m_touch->m_pfnRequestPrepareUnload) m_touch->m_pfnRequestPrepareUnload();
    if (m_touch->m_pfnUninit) m_touch->m_pfnUninit();
    m_touch.reset();
}

// --- the run ---

void CKelvoAutoUpdateManagerDlg::CloseOtherPrograms(bool* managerClosed, bool* kelvoClosed) {
    // The wait goes through PumpAndSleep, so this window keeps handling messages while the others
    // close.
    const FwClosedPrograms closed =
        ::CloseOtherPrograms({FwAutoUpdateMessage(), FwShellMessage()}, [this](DWORD ms) { PumpAndSleep(ms); });
    m_managerClosed = m_managerClosed || closed.manager;
    m_kelvoClosed = m_kelvoClosed || closed.kelvo;
    *managerClosed = closed.manager;
    *kelvoClosed = closed.kelvo;
}

// True only when the flasher's Start returns 1. An image the service refuses to hold ends the call
// before any flasher is made. The flasher is created once, reused for later images, and reports
// through kFwFlashMessage.
bool CKelvoAutoUpdateManagerDlg::StartFlash(const CString& imageFile, WORD target) {
    // Only the image unpacking left, unchanged, goes to the device.
    if (m_update && !m_update->HoldImage(imageFile)) return false;
    if (!m_flasher) m_flasher = std::make_unique<CFwUpdateHelper>(m_hWnd, kFwFlashMessage);
    return m_flasher->Start(imageFile, target) == 1;
}

void CKelvoAutoUpdateManagerDlg::CancelFlash() {
    if (m_flasher) m_flasher->Cancel();
}

// Packets and device changes that come while there is no flasher are dropped.
void CKelvoAutoUpdateManagerDlg::FlashPacket(const BYTE* packet8) {
    if (m_flasher) m_flasher->OnPacket(packet8);
}

void CKelvoAutoUpdateManagerDlg::FlashDeviceChange() {
    if (m_flasher) m_flasher->OnDeviceChange();
}

void CKelvoAutoUpdateManagerDlg::RestartWindows() { updprotocol::RebootSystem(0, 1); }

// The pair selects which program to restart: the manager alone here, the other one in StartKelvo.
void CKelvoAutoUpdateManagerDlg::StartManager() { RestartClosedPrograms({true, false}); }

void CKelvoAutoUpdateManagerDlg::StartKelvo() { RestartClosedPrograms({false, true}); }

bool CKelvoAutoUpdateManagerDlg::WriteSkipAutoUpdate() { return ::WriteSkipAutoUpdate(); }

// --- window, tray and messages ---

CString CKelvoAutoUpdateManagerDlg::Text(int id) { return m_strings ? m_strings->GetString(id) : FwBuiltInText(id); }

// Label, total and bars are touched only when their changed flag is set and otherwise keep what
// the last page gave them; captions, button states and pictures are set each time. All changes are
// drawn together by the one present at the end.
void CKelvoAutoUpdateManagerDlg::ShowPage(const FwPageView& view) {
    m_start.SetText(Text(view.startCaption));
    m_start.SetEnabledLook(view.startEnabled);
    m_cancel.SetEnabledLook(view.cancelEnabled);
    m_finish.SetEnabledLook(view.finishEnabled);
    // At most one picture matches, and the other two are hidden. With IDC_FW_STAGE_FLASH the three
    // states become 0, 1, 0; an id that matches none hides all three.
    SetLayerState(view.picture == IDC_FW_STAGE_DOWNLOAD, &m_stageDownload);
    SetLayerState(view.picture == IDC_FW_STAGE_FLASH, &m_stageFlash);
    SetLayerState(view.picture == IDC_FW_STAGE_DONE, &m_stageDone);
    if (view.labelChanged) {
        // The texts break their lines with CR LF; the drawing breaks at LF and would
        // show the CR as a box.
        CString drawn = view.label;
        drawn.Replace(L"\r\n", L"\n");
        m_message.SetText(drawn);
        KeepAsWindowText(m_message, view.label);
        // PlaceWidget keeps no pointer to the layer, so it is found through its owner. Only top
        // and height change; 72 and 356 repeat the values from SetUpWidgets.
        for (INT_PTR i = 0; i < m_layers.GetSize(); ++i)
            if (m_layers[i]->m_pOwner == &m_message) m_layers[i]->SetRect(72, view.labelY, 356, view.labelHeight);
    }
    if (view.totalChanged) {
        m_total.SetText(view.totalText);
        SetLayerState(view.totalShown ? 1 : 0, &m_total);
    }
    if (view.barsChanged) {
        m_itemBar.SetPos(view.itemBar);
        m_totalBar.SetPos(view.totalBar);
        SetLayerState(view.barsShown ? 1 : 0, &m_totalBar);
        // The item bar gets its position but stays hidden; barsShown governs only the total bar.
        SetLayerState(0, &m_itemBar);
    }
    PresentIfAllowed();
}

void CKelvoAutoUpdateManagerDlg::SetProductLabel(const CString& text) {
    m_product.SetText(text);
    PresentIfAllowed();
}

void CKelvoAutoUpdateManagerDlg::KeepAsWindowText(CWnd& widget, const CString& text) {
    // The layered window draws the texts itself; the widgets keep them as their window
    // texts too, where screen readers and other programs read a dialog's texts.
    if (widget.m_hWnd) ::SetWindowTextW(widget.m_hWnd, text);
}

// A window that may not be shown yet counts as success, not failure. The widgets already hold the
// new content, and ShowDialog draws it when the time comes.
bool CKelvoAutoUpdateManagerDlg::PresentIfAllowed() {
    if (!m_flow.MayShow()) return true;
    return UpdateLayered(FALSE, TRUE) != FALSE;
}

LRESULT CFwTrayIcon::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    const WORD event = LOWORD(lParam);
    // A double click also brings its button-up events, so one gesture can send the answer more
    // than once and the receiver must put up with repeats.
    if (event == WM_LBUTTONUP || event == WM_LBUTTONDBLCLK) {
        if (m_answerTarget) ::SendMessageW(m_answerTarget, m_answerMessage, wizet::kBalloonEventCode, 1);
        return 1;
    }
    return CSystemTray::OnTrayNotification(wParam, lParam);
}

bool CKelvoAutoUpdateManagerDlg::AddTrayIcon() {
    if (m_trayAdded) return true;
    HDC screen = ::GetDC(nullptr);
    // Above 96 dpi the 32-pixel icon is used: 120 / 96 is 1.25 and picks it, 96 / 96 is 1.0 and
    // keeps the 16-pixel one.
    const bool large = GetDeviceCaps(screen, LOGPIXELSY) / 96.0 > 1.0;
    ::ReleaseDC(nullptr, screen);
    // The targets are set before Create, so the first event from the shell already finds somewhere
    // to go.
    m_tray.m_answerMessage = kFwTrayAnswerMessage;
    m_tray.m_answerTarget = m_hWnd;
    m_tray.SetBalloonMessage(kFwTrayAnswerMessage);
    m_tray.SetTargetWnd(m_hWnd);
    // The icon's own window takes the shell's callbacks and turns clicks and balloon
    // events into the answers the dialog waits for.
    m_trayAdded = m_tray.Create(nullptr, kFwTrayCallback, "FW Update Manager", large ? m_icon : m_smallIcon,
                                kTrayIconId) != FALSE &&
                  !m_tray.IsPending();
    // An icon still pending counts as not added, so the caller can try again.
    return m_trayAdded;
}

void CKelvoAutoUpdateManagerDlg::RemoveTrayIcon() {
    // Tests the tray window and not m_trayAdded, because a pending icon has been created while
    // m_trayAdded is still false.
    if (m_tray.IsWindow()) m_tray.RemoveIcon();
    m_trayAdded = false;
}

// The timeout is cut to whole seconds: 4500 ms becomes 4, and anything under 1000 ms becomes 0.
void CKelvoAutoUpdateManagerDlg::ShowBalloon(const CString& title, const CString& text, UINT timeoutMs) {
    // The tray speaks the ANSI code page.
    m_tray.ShowBalloon(CStringA(text), CStringA(title), NIIF_INFO, timeoutMs / 1000);
}

void CKelvoAutoUpdateManagerDlg::WaitForBanner() {
    if (m_bannerStarted) return;
    // Set before the wait, because PumpAndSleep dispatches messages and a nested call must return
    // at once.
    m_bannerStarted = true;
    m_banner.StartDownload(CStringA());
    // Gives up after 1000 rounds of 10 ms, about ten seconds plus the time the handlers take.
    for (int i = 0; i < 1000 && m_banner.IsDownloading(); ++i) PumpAndSleep(10);
}

// Must pair with ShowDialog: a window hidden through CSystemTray comes back through ShowFromTray,
// which runs there only when restoreFromTray is set.
void CKelvoAutoUpdateManagerDlg::HideToTray(bool windows7) {
    if (windows7) ::ShowWindow(m_hWnd, SW_HIDE);
    else wizet::CSystemTray::HideToTray(m_hWnd, FALSE);
}

bool CKelvoAutoUpdateManagerDlg::ShowDialog(bool windows7, bool restoreFromTray) {
    // Drawn before it is shown, so the window never appears without its content; if drawing fails
    // it stays hidden. The flow's MayShow must already be true, or WindowProc strips the show
    // request.
    if (!UpdateLayered(FALSE, TRUE)) return false;
    if (windows7) {
        ::ShowWindow(m_hWnd, SW_SHOW);
        BringWindowToFront(m_hWnd);
    } else {
        if (restoreFromTray) wizet::CSystemTray::ShowFromTray(m_hWnd, FALSE);
        ::ShowWindow(m_hWnd, SW_SHOW);
    }
    return true;
}

void CKelvoAutoUpdateManagerDlg::PostSelf(WPARAM code, LPARAM value) {
    ::PostMessageW(m_hWnd, FwUpdateManagerMessage(), code, value);
}

void CKelvoAutoUpdateManagerDlg::Broadcast(WPARAM code, LPARAM value) {
    ::PostMessageW(HWND_BROADCAST, FwUpdateManagerMessage(), code, value);
}
