/*
 * Runs a firmware update as a state machine: m_phase names the current page, and host messages and
 * timers move it on. Start lists the devices, CheckDeviceFirmware walks them by m_currentIndex,
 * and a device with newer firmware is offered in the tray before OnStart leads into download,
 * unpack and flash. Slow steps set a timer or post to the host and return, and the run resumes in
 * a handler such as OnTimer, OnFlashCode, OnImageDone or OnError. PageView both describes the page
 * and changes selection state, so the moment it is called matters to the flow.
 */
#include "flow/FwUpdateFlow.h"

#include <algorithm>

#include "fwinfo/FwVersionInfo.h"
#include "strings/FwStrings.h"

namespace {

const UINT kLinkMessage = 0x83E9;
// With the 50 ms sleep below, the boot loader gets about 5 seconds (100 x 50 ms) to report its
// version, plus the time spent on messages.
const int kBootVersionWaits = 100;
const DWORD kBootVersionWaitMs = 50;
const UINT kBalloonMs = 30000;
const UINT kWatchdogMs = 60000;
const UINT kConnectionTypeMs = 3000;
// 0x0C80 is 3200, so this and the next constant are the same number: compared with the product id
// while firmware runs, and with the reported version while the boot loader runs.
const WORD kWirelessCapableProduct = 0x0C80;
const WORD kWirelessCapableBootVersion = 3200;

// Done and failed are final and leave the watchdog stopped. Every other code that reaches
// OnFlashCode restarts it, even one not named here.
enum FlashCode { kFlashProgress = 3, kFlashBlock = 4, kFlashDone = 7, kFlashFailed = 8 };

// Takes its text by value, so the caller's string keeps its case.
CString Lower(CString text) { return text.MakeLower(); }

}  // namespace

// --- start-up and listing ---

void CFwUpdateFlow::Start(const FwCommandLine& commandLine, bool administrator) {
    m_commandLine = commandLine;
    if (!administrator) {
        m_host.EndDialog(IDOK);
        return;
    }
    if (!EnumerateDevices()) {
        m_host.Broadcast(kFwCodeDevicesListed, 0);
        m_host.EndDialog(IDOK);
        return;
    }
    m_host.Broadcast(kFwCodeDevicesListed, static_cast<LPARAM>(m_records.size()));
    CheckDeviceFirmware(true);
}

// False means either that the source did not open, which leaves m_records as it was, or that the
// list came back empty. In selected mode the chosen path narrows the request, and a failure is
// left to the caller instead of ending the dialog here.
bool CFwUpdateFlow::EnumerateDevices() {
    FwEnumeration listed =
        EnumerateFwDevices(m_host.Devices(), m_host.Window(), kLinkMessage, m_selectedMode ? &m_selectedPath : nullptr);
    if (!listed.opened) {
        if (!m_selectedMode) m_host.EndDialog(IDOK);
        return false;
    }
    m_records = std::move(listed.records);
    return !m_records.empty();
}

void CFwUpdateFlow::ClearRecords() { m_records.clear(); }

// --- the check of one device ---

void CFwUpdateFlow::CheckDeviceFirmware(bool first) {
    // Stepping past the last record ends the run. Code that wants the next Finish to end it sets
    // m_currentIndex to the record count: with 2 records, 2 becomes 3 here, which is no valid
    // index, so FinishAll runs.
    m_currentIndex = first ? 0 : m_currentIndex + 1;
    if (m_currentIndex >= static_cast<int>(m_records.size())) {
        ClearRecords();
        FinishAll();
        return;
    }
    // A copy, because the nested calls can clear and refill m_records (AfterNewerFirmware may
    // reach OnStart) while this record is still referred to.
    const FwDeviceRecord record = m_records[m_currentIndex];
    m_phase = kFwPhaseChecking;
    m_windows7 = m_host.PrepareTempFolder();
    m_host.ClearItems();
    m_host.SetActiveDevice(record.path);

    CString productKey;
    CString currentVersion;
    if (record.IsBootLoader()) {
        if (!WaitForBootVersion()) return;
        // A device in its boot loader is keyed by the version it has just reported, not by its
        // product id, and is checked as having no version. forceAll below uses the same no-version
        // value for a device that does have one.
        productKey = FwProductKey(m_commandLine.edition, m_bootVersion);
        currentVersion = kFwNoVersion;
    } else {
        productKey = FwProductKey(m_commandLine.edition, record.productId);
        currentVersion = m_commandLine.forceAll ? CString(kFwNoVersion) : record.versionText;
    }

    // m_checkResult is shared: here it holds the answer of the version check, later the exit code
    // of a worker, and -1 after an error, which is what ShowFinished looks for.
    m_checkResult = m_host.RunVersionCheck(productKey, m_commandLine.language, currentVersion);
    const WPARAM code = m_checkResult == 1 ? kFwCodeNewer : m_checkResult == 2 ? kFwCodeNotNewer : kFwCodeCheckFailed;
    m_host.Broadcast(code, m_currentIndex);
    // An answer of "newer" without any item is passed over like the other results, so the code
    // after this may rely on at least one item.
    if (m_checkResult != 1 || m_host.ItemCount() <= 0) {
        CheckDeviceFirmware(false);
        return;
    }
    AfterNewerFirmware(record);
}

bool CFwUpdateFlow::WaitForBootVersion() {
    // Raised before the query goes out, because OnLinkNotification reads a 0xF9 packet as a
    // version only while this is set and otherwise hands it to the flasher.
    m_bootVersionPending = true;
    m_bootVersion = 0;
    m_host.SendBootVersionQuery();
    for (int waits = 0; m_bootVersionPending; ++waits) {
        if (waits >= kBootVersionWaits) {
            m_bootVersionPending = false;
            m_host.WaitForBanner();
            m_host.PostError(kFwErrorBootVersionTimeout);
            return false;
        }
        // The flag the loop tests is cleared by OnLinkNotification, which gets its turn while
        // messages are let through here. A plain sleep would block the thread that has to take the
        // reply.
        m_host.PumpAndSleep(kBootVersionWaitMs);
    }
    return true;
}

void CFwUpdateFlow::AfterNewerFirmware(const FwDeviceRecord& record) {
    m_host.WaitForBanner();
    if (m_host.MeasureItems() < 0) {
        m_host.EndDialog(IDOK);
        return;
    }
    m_productText = FwProductName(m_host.ProductDisplayText());
    const CString version = FwDisplayVersion(m_host.ItemVersion(m_host.ItemCount() - 1));
    m_host.SetProductLabel(m_productText + L"   FW Version " + version);

    m_phase = kFwPhaseReady;
    m_host.RefreshMonitors();
    if (m_host.MonitorCount() == 1) m_phase = kFwPhaseOneMonitor;
    const bool needsConnectionCheck = (!record.IsBootLoader() && record.productId == kWirelessCapableProduct) ||
                                      (record.IsBootLoader() && m_bootVersion == kWirelessCapableBootVersion);
    // Kept now because the UpdatePage call in AfterDeviceChecks can change m_selectedMode through
    // PageView.
    const bool selectedModeBefore = m_selectedMode;
    if (m_phase != kFwPhaseOneMonitor && !m_selectedMode) {
        if (!CheckMonitorAndConnection(record, needsConnectionCheck)) return;
    }
    AfterDeviceChecks(selectedModeBefore);
}

// Finds the touch device whose HID instance text occurs in the record's path, ignoring case, and
// compares its monitor with the primary one. If the product also needs its connection type known,
// the question is sent and the step ends with false; OnTouchNotification or the connection timer
// then carries on.
bool CFwUpdateFlow::CheckMonitorAndConnection(const FwDeviceRecord& record, bool needsConnectionCheck) {
    const int primary = m_host.PrimaryMonitor();
    const CString path = Lower(record.path);
    m_host.LoadTouch();
    int count = 0;
    if (m_host.TouchDeviceCount(&count)) {
        for (int i = 0; i < count; ++i) {
            FwTouchDevice device;
            if (!m_host.TouchDevice(i, &device)) continue;
            const CString instance = Lower(device.hidInstance);
            // An empty instance text would match every path.
            if (instance.IsEmpty() || path.Find(instance) < 0) continue;
            if (m_host.BestMonitor(device.monitorRect) == primary) m_phase = kFwPhasePrimaryMonitor;
            // On the primary monitor the page is already decided, so the connection type is not
            // asked for even when the product would need it.
            if (m_phase == kFwPhasePrimaryMonitor || !needsConnectionCheck) break;

            if (m_host.StartTouchHandling() != 0) {
                m_host.UnloadTouch(true);
                m_host.PostError(kFwErrorTouchRefused);
                return false;
            }
            m_host.Sleep(500);
            // Set before the request, since OnTouchNotification drops replies while this is 0 and
            // compares their device id with it.
            m_touchDeviceId = device.id;
            if (m_host.RequestConnectionType(device.id) != 0) m_host.PostError(kFwErrorConnectionRequest);
            else m_host.SetTimer(kFwTimerConnectionType, kConnectionTypeMs);
            return false;
        }
    }
    if (needsConnectionCheck && m_phase != kFwPhasePrimaryMonitor) {
        m_host.PostError(kFwErrorNoTouchDevice);
        return false;
    }
    // Touch handling was not started on this way out, as the branch that starts it returns above,
    // so the library is unloaded without the stop call.
    m_host.UnloadTouch(false);
    // Used up by the next ready page: PageView then turns on selected mode and remembers this
    // device for OnStart.
    m_devicePassed = true;
    return true;
}

void CFwUpdateFlow::AfterDeviceChecks(bool selectedModeBefore) {
    // Must come before OnStart. On the second pass over a chosen device m_devicePassed is false,
    // so the ready page turns selected mode off, and OnStart goes on to the download instead of
    // listing the device again.
    UpdatePage();
    if (selectedModeBefore) {
        OnStart();
        return;
    }
    m_waitingForUser = true;
    m_host.PostSelf(kFwCodeOffer, 0);
}

// --- notifications ---

void CFwUpdateFlow::OnLinkNotification(WPARAM wParam) {
    const WORD code = LOWORD(wParam);
    if (code != 0xF8 && code != 0xF9) return;
    BYTE packet[8] = {};
    m_host.GetPacket(packet);
    if (code == 0xF9 && m_bootVersionPending) {
        // Only the version reply ends the wait; another reply is no version.
        if (ReadBootLoaderVersion(packet, &m_bootVersion)) m_bootVersionPending = false;
        return;
    }
    m_host.FlashPacket(packet);
}

void CFwUpdateFlow::OnTouchNotification(WPARAM wParam, LPARAM lParam) {
    if (wParam != kFwConnectionTypeReply || m_touchDeviceId == 0) return;
    // The reply carries the device id in its high word and the type in its low word. For device 5,
    // an lParam of 0x00050002 matches and gives type 2, the wireless page; type 1 gives the ready
    // page.
    if (HIWORD(lParam) != static_cast<WORD>(m_touchDeviceId)) return;
    m_host.KillTimer(kFwTimerConnectionType);
    m_touchDeviceId = 0;
    m_host.UnloadTouch(true);
    const WORD type = LOWORD(lParam);
    if (type != 1 && type != 2) {
        m_host.PostError(kFwErrorConnectionType);
        return;
    }
    m_phase = type == 1 ? kFwPhaseReady : kFwPhaseWireless;
    m_devicePassed = true;
    UpdatePage();
    // Ends like AfterDeviceChecks but without its selected-mode branch, because the connection is
    // asked about only outside selected mode.
    m_waitingForUser = true;
    m_host.PostSelf(kFwCodeOffer, 0);
}

void CFwUpdateFlow::OnDeviceChange(int code) {
    if (!((code >= 100 && code <= 102) || (code >= 200 && code <= 202))) return;
    // The count is taken on both sides of the refresh, so the flasher hears only of changes that
    // altered the number of opened devices.
    const int before = m_host.Devices().OpenedCount();
    m_host.RefreshLink(code);
    if (m_host.Devices().OpenedCount() != before) m_host.FlashDeviceChange();
}

// --- the offer and the tray ---

void CFwUpdateFlow::OnFwMessage(WPARAM code, LPARAM value) {
    if (code == kFwCodeOffer) Offer();
    else if (code == kFwCodeTrayAnswer) OnTrayMessage(value);
}

void CFwUpdateFlow::Offer() {
    m_host.WriteSkipAutoUpdate();
    m_host.HideToTray(m_windows7);
    ShowBalloonWhenTrayReady(kFwTextOffer);
}

void CFwUpdateFlow::ShowBalloonWhenTrayReady(int textId) {
    if (!m_trayAdded) m_trayAdded = m_host.AddTrayIcon();
    if (!m_trayAdded) {
        // The balloon needs the icon: the retry timer shows it once the icon is there.
        m_pendingBalloon = textId;
        m_host.SetTimer(kFwTimerTrayRetry, 1000);
        return;
    }
    CString title, text;
    // The host's texts serve as format strings with the product text as their one argument, so
    // they may hold no placeholder beyond a single string.
    title.Format(m_host.Text(kFwTextBalloonTitle).GetString(), m_productText.GetString());
    text.Format(m_host.Text(textId).GetString(), m_productText.GetString());
    m_host.ShowBalloon(title, text, kBalloonMs);
}

void CFwUpdateFlow::OnTrayAnswer(bool accepted) {
    // The first answer wins: a balloon time-out that follows a click finds the flag down and is
    // dropped.
    if (!m_waitingForUser) return;
    m_waitingForUser = false;
    m_host.PostSelf(kFwCodeTrayAnswer, accepted ? 1 : 0);
}

void CFwUpdateFlow::OnTrayMessage(LPARAM value) {
    if (value == 0) {
        m_host.EndDialog(IDOK);
        return;
    }
    if (value == 2) ShowBalloonWhenTrayReady(kFwTextUpdatingNow);
    // Set before ShowDialog, so MayShow already answers true while the dialog is being made
    // visible.
    m_mayShow = true;
    if (!m_host.ShowDialog(m_windows7, value == 1)) {
        m_host.Quit();
        return;
    }
    m_host.SetTimer(kFwTimerRedrawOnce, 1000);
}

// --- buttons ---

void CFwUpdateFlow::OnStart() {
    // Start does two jobs. In selected mode it lists the chosen device afresh and repeats its
    // check, which comes back here with the mode off; then the download is started by a timer one
    // second later.
    if (!m_selectedMode) {
        m_phase = kFwPhaseDownloading;
        UpdatePage();
        m_host.SetTimer(kFwTimerStartDownload, 1000);
        return;
    }
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_records.size())) {
        m_host.PostError(kFwErrorNoDeviceRecord);
        return;
    }
    // Read before the records are cleared, since the index refers to the old listing.
    m_selectedPath = m_records[m_selectedIndex].path;
    ClearRecords();
    m_host.Devices().Close();
    if (!EnumerateDevices()) {
        // The chosen device has gone: say so rather than leave a page whose Start
        // does nothing.
        m_host.PostError(kFwErrorNoDeviceRecord);
        return;
    }
    m_host.Broadcast(kFwCodeDevicesListed, static_cast<LPARAM>(m_records.size()));
    CheckDeviceFirmware(true);
}

void CFwUpdateFlow::OnCancel() {
    if (m_cancelled) return;
    switch (m_phase) {
    case kFwPhaseDownloading:
        // The page is not closed here. The flag makes PollWorker close it once the worker has
        // ended, or the start timer if the download has not begun yet.
        m_cancelled = true;
        m_host.StopDownload();
        break;
    case kFwPhaseUnpacking:
        m_cancelled = true;
        m_host.StopUnpack();
        break;
    case kFwPhaseFlashing:
        break;  // a device half-flashed is worse than a wait
    case kFwPhaseFinished:
    case kFwPhaseError:
        OnFinish();
        break;
    default:
        m_cancelled = true;
        ClosePage();
        break;
    }
}

void CFwUpdateFlow::OnFinish() {
    // On the error page Finish ends the run: listing the chosen device again would
    // start the failed update once more (Retry is there for that), and the user could
    // never leave.
    if (m_phase == kFwPhaseError) m_reenumerateOnFinish = false;
    if (!m_reenumerateOnFinish) {
        CheckDeviceFirmware(false);
        return;
    }
    m_reenumerateOnFinish = false;
    ClearRecords();
    m_host.Devices().Close();
    // Left on, it would have the device just updated checked again as having no version.
    m_commandLine.forceAll = false;
    // With nothing listed, stepping on from any index passes the end of the empty list and
    // finishes the run.
    if (EnumerateDevices()) CheckDeviceFirmware(true);
    else CheckDeviceFirmware(false);
}

// --- the update run ---

void CFwUpdateFlow::OnTimer(UINT id) {
    switch (id) {
    case kFwTimerStartDownload:
        m_host.KillTimer(id);
        if (m_cancelled) {
            ClosePage();
            return;
        }
        m_host.StartDownload();
        m_host.SetTimer(kFwTimerPollDownload, 200);
        break;
    case kFwTimerPollDownload: PollWorker(false); break;
    case kFwTimerPollUnpack: PollWorker(true); break;
    case kFwTimerRedrawOnce:
        m_host.KillTimer(id);
        m_host.Redraw();
        break;
    case kFwTimerClose:
        m_host.KillTimer(id);
        m_host.CloseWithFade();
        break;
    case kFwTimerTrayRetry:
        if (!m_host.AddTrayIcon()) return;
        // Set before the balloon call, which would otherwise try to add the icon a second time.
        m_trayAdded = true;
        m_host.KillTimer(id);
        if (m_pendingBalloon) {
            const int textId = m_pendingBalloon;
            m_pendingBalloon = 0;
            ShowBalloonWhenTrayReady(textId);
        }
        break;
    case kFwTimerFlashWatchdog:
        m_host.KillTimer(id);
        m_host.PostError(kFwErrorFlashSilent);
        break;
    case kFwTimerConnectionType:
        m_host.KillTimer(id);
        m_touchDeviceId = 0;
        m_host.UnloadTouch(true);
        m_host.PostError(kFwErrorConnectionTimeout);
        break;
    default: break;
    }
}

void CFwUpdateFlow::PollWorker(bool unpacking) {
    const FwWorkerEnd end = m_host.PollWorker();
    if (end.running) return;
    m_host.KillTimer(unpacking ? kFwTimerPollUnpack : kFwTimerPollDownload);
    m_checkResult = end.exitCode;
    m_errorCode = end.error;
    m_imageRefused = end.imageRefused;
    // Tested before the failure code, so a worker that fails after being cancelled leads to the
    // cancelled page and not the error page.
    if (m_cancelled || m_checkResult == 3) {
        ClosePage();
        return;
    }
    if (m_checkResult == -1) {
        ShowErrorPage();
        return;
    }
    if (!unpacking) {
        m_phase = kFwPhaseDownloaded;
        m_host.StartUnpack();
        m_phase = kFwPhaseUnpacking;
        m_host.SetTimer(kFwTimerPollUnpack, 200);
        return;
    }
    m_phase = kFwPhaseUnpacked;
    StartFlashing();
}

void CFwUpdateFlow::StartFlashing() {
    if (m_cancelled) {
        ClosePage();
        return;
    }
    bool managerClosed = false, kelvoClosed = false;
    m_host.CloseOtherPrograms(&managerClosed, &kelvoClosed);
    // Merged with the earlier value, because a second device's run finds the program already
    // closed and reports false; FinishAll must still start it again.
    m_restartManager = m_restartManager || managerClosed;
    m_restartKelvo = m_restartKelvo || kelvoClosed;
    // From here on Cancel is ignored, and OnError knows that it has a flash to call off.
    m_phase = kFwPhaseFlashing;
    UpdatePage();
    m_imageIndex = 0;
    if (m_host.ItemCount() <= 0) {
        m_host.PostError(kFwErrorNoImage);
        return;
    }
    FlashItem();
}

void CFwUpdateFlow::FlashItem() {
    WORD target = 0;
    if (m_currentIndex < 0 || m_currentIndex >= static_cast<int>(m_records.size())) {
        m_host.PostError(kFwErrorNoDeviceRecord);
        return;
    }
    // A version text the device's version word cannot hold is refused like a bad image.
    if (!FwTargetVersion(m_host.ItemVersion(m_imageIndex), &target) ||
        !m_host.StartFlash(m_host.ItemImageFile(m_imageIndex), target)) {
        m_host.PostError(kFwErrorImageRefused);
        return;
    }
    StartWatchdog();
}

void CFwUpdateFlow::StartWatchdog() {
    m_host.KillTimer(kFwTimerFlashWatchdog);
    m_host.SetTimer(kFwTimerFlashWatchdog, kWatchdogMs);
}

void CFwUpdateFlow::OnFlashCode(int code, LPARAM value) {
    // Any code proves the flasher is alive, so the one-minute wait begins again unless the code is
    // final.
    m_host.KillTimer(kFwTimerFlashWatchdog);
    if (code != kFlashDone && code != kFlashFailed) m_host.SetTimer(kFwTimerFlashWatchdog, kWatchdogMs);
    switch (code) {
    case kFlashProgress: {
        // Maps 0 to 100 onto 10 to 90: a value of 25 gives 10 + 25 * 80 / 100 = 30.
        const int percent = 10 + static_cast<int>(value) * 80 / 100;
        m_host.PostProgress(percent, percent);
        break;
    }
    case kFlashBlock: m_host.PostProgress(static_cast<int>(value), static_cast<int>(value)); break;
    case kFlashDone: m_host.PostImageDone(3, 1); break;
    // A flasher code of 4 is shown as error 304, which keeps these codes apart from the flow's
    // own, all below 300.
    case kFlashFailed: m_host.PostError(kFwErrorFlashBase + static_cast<int>(value)); break;
    default: break;
    }
}

void CFwUpdateFlow::OnImageDone(WPARAM, LPARAM value) {
    if (value == 2) m_rebootNeeded = true;
    // The file name is fetched and the file deleted before the index moves on, as the index
    // selects the item.
    const CString image = m_host.ItemImageFile(m_imageIndex);
    if (!image.IsEmpty()) m_host.DeleteFile(image);
    ++m_imageIndex;
    if (m_imageIndex < m_host.ItemCount()) FlashItem();
    else ShowFinished();
}

void CFwUpdateFlow::OnError(int code) {
    m_errorCode = code;
    m_imageRefused = false;
    m_checkResult = -1;
    m_host.KillTimer(kFwTimerFlashWatchdog);
    // A run given up on must not go on writing to the device.
    if (m_phase == kFwPhaseFlashing) m_host.CancelFlash();
    // The order matters: Retry needs the index of the failed device, and the next line then moves
    // m_currentIndex past the end so that Finish closes the run.
    m_selectedIndex = m_currentIndex;
    m_currentIndex = static_cast<int>(m_records.size());
    ShowFinished();
}

void CFwUpdateFlow::ShowFinished() {
    if (m_checkResult == -1) {
        ShowErrorPage();
        return;
    }
    m_host.CleanTempFolder();
    m_phase = kFwPhaseFinished;
    UpdatePage();
}

void CFwUpdateFlow::ShowErrorPage() {
    const int before = m_phase;
    m_phase = kFwPhaseError;
    m_errorPageShown = true;
    UpdatePage();
    m_host.CleanTempFolder();
    const bool checkError = m_errorCode == kFwErrorBootVersionTimeout ||
                            (m_errorCode >= kFwErrorNoTouchDevice && m_errorCode <= kFwErrorConnectionTimeout);
    // These errors can arise before the dialog has been brought up. Posting an accepted tray
    // answer makes it visible, so the error page is seen.
    if ((before == kFwPhaseChecking || before == kFwPhaseReady) && checkError) m_host.PostSelf(kFwCodeTrayAnswer, 1);
}

void CFwUpdateFlow::ClosePage() {
    m_phase = kFwPhaseCancelled;
    UpdatePage();
    m_host.CleanTempFolder();
    m_host.SetTimer(kFwTimerClose, 500);
}

void CFwUpdateFlow::FinishAll() {
    m_phase = kFwPhaseClosing;
    UpdatePage();
    m_host.CleanTempFolder();
    // The programs closed for flashing are started again only if Windows itself is not restarted.
    if (m_rebootNeeded) {
        m_host.RestartWindows();
    } else {
        if (m_restartManager) m_host.StartManager();
        if (m_restartKelvo) m_host.StartKelvo();
    }
    m_host.CloseWithFade();
}

// --- progress ---

void CFwUpdateFlow::OnProgress(int item, int total) {
    int second = total;
    // Download fills the first half of the total bar and unpacking the second: a total of 80 shows
    // as 40 while downloading and as 90 while unpacking.
    if (m_phase == kFwPhaseDownloading) second = total / 2;
    else if (m_phase == kFwPhaseUnpacking) second = total / 2 + 50;
    second = std::min(second, 100);
    // Progress that would draw the same two numbers is dropped. Both start at -1, so a first
    // report of 0 and 0 is still drawn.
    if (m_itemBar == item && m_totalBar == second) return;
    m_itemBar = item;
    m_totalBar = second;
    FwPageView view = PageView();
    view.barsChanged = true;
    view.barsShown = true;
    view.itemBar = item;
    view.totalBar = second;
    view.totalChanged = true;
    view.totalShown = true;
    view.totalText.Format(L"%s %d%%", m_host.Text(kFwTextTotal).GetString(), second);
    m_host.ShowPage(view);
}

void CFwUpdateFlow::OnDownloadProgress(LONGLONG done, LONGLONG itemSize) {
    LONGLONG total = 0, before = 0;
    const int current = m_host.CurrentDownloadItem();
    for (int i = 0; i < m_host.ItemCount(); ++i) {
        const LONGLONG size = m_host.ItemSize(i);
        total += size;
        if (i < current) before += size;
    }
    // Guards both divisions below when the sizes are zero or unknown.
    if (total <= 0 || itemSize <= 0) return;
    // Rounded to the nearest percent by adding half the total. With items of 200 and 100 bytes and
    // 51 bytes of the second done, (251 * 100 + 150) / 300 gives 84, while the item itself stands
    // at 51.
    const LONGLONG totalPercent = std::min<LONGLONG>(((done + before) * 100 + total / 2) / total, 100);
    const LONGLONG itemPercent = std::min<LONGLONG>(done * 100 / itemSize, 100);
    m_host.PostProgress(static_cast<int>(itemPercent), static_cast<int>(totalPercent));
}

// --- pages ---

void CFwUpdateFlow::UpdatePage() { m_host.ShowPage(PageView()); }

// Not a pure query: the ready page sets or clears selected mode, the error page sets it, and the
// monitor and wireless pages move m_currentIndex. Fields whose "changed" flag stays false keep
// what the window shows.
FwPageView CFwUpdateFlow::PageView() {
    FwPageView v;
    auto setLabel = [&v](const CString& text, int y, int height) {
        v.labelChanged = true;
        v.label = text;
        v.labelY = y;
        v.labelHeight = height;
    };
    auto clearBars = [this, &v](bool shown) {
        v.barsChanged = true;
        v.barsShown = shown;
        v.itemBar = v.totalBar = 0;
        m_itemBar = m_totalBar = 0;
    };
    auto hideTotal = [&v] {
        v.totalChanged = true;
        v.totalShown = false;
    };
    switch (m_phase) {
    case kFwPhaseReady:
        v.startEnabled = v.cancelEnabled = true;
        setLabel(m_host.Text(kFwTextReady) + L"\r\n" + m_host.Text(kFwTextDoNotRemove), 170, 120);
        v.barsChanged = true;
        v.barsShown = false;
        hideTotal();
        // First pass: the device has just passed its checks, so the next Start relists it, and
        // Finish later lists all devices again. Second pass: the flag is used up, and Start begins
        // the download.
        if (m_devicePassed) {
            m_selectedMode = true;
            m_selectedIndex = m_currentIndex;
            m_reenumerateOnFinish = true;
            m_devicePassed = false;
        } else {
            m_selectedMode = false;
        }
        break;
    case kFwPhaseDownloading:
    case kFwPhaseDownloaded:
    case kFwPhaseUnpacking:
    case kFwPhaseUnpacked:
        v.cancelEnabled = true;
        v.picture = 1007;
        setLabel(m_host.Text(kFwTextBlinking), 170, 80);
        v.barsChanged = true;
        v.barsShown = true;
        v.itemBar = m_itemBar < 0 ? 0 : m_itemBar;
        v.totalBar = m_totalBar < 0 ? 0 : m_totalBar;
        v.totalShown = true;
        if (m_phase == kFwPhaseUnpacked) {
            v.totalBar = m_totalBar = 0;
            v.totalChanged = true;
            v.totalText = m_host.Text(kFwTextTotal);
        }
        break;
    case kFwPhaseFlashing:
        // The button fields stay false, so no button is enabled while the device is being written.
        v.picture = 1008;
        break;
    case kFwPhaseFinished:
        v.finishEnabled = true;
        v.picture = 1009;
        setLabel(m_host.Text(m_rebootNeeded ? kFwTextRebootNeeded : kFwTextCompleted), 200, 20);
        v.barsChanged = true;
        v.barsShown = false;
        v.itemBar = v.totalBar = 100;
        v.totalChanged = true;
        v.totalText = m_host.Text(kFwTextRebootFinish);
        v.totalShown = m_rebootNeeded;
        break;
    case kFwPhaseClosing:
        v.picture = (m_cancelled || m_errorPageShown) ? 0 : 1009;
        break;
    case kFwPhaseCancelled:
        clearBars(false);
        setLabel(m_host.Text(kFwTextFailed), 170, 120);
        hideTotal();
        break;
    case kFwPhaseError: {
        v.startEnabled = true;
        v.startCaption = kFwTextRetry;
        v.finishEnabled = true;
        // Start is labelled Retry here, and selected mode makes OnStart list and check the chosen
        // device again instead of going straight to a download.
        m_selectedMode = true;
        clearBars(false);
        hideTotal();
        CString text;
        text.Format(L"%s (%s : %d).", m_host.Text(kFwTextFailed).GetString(), m_host.Text(kFwTextError).GetString(),
                    m_errorCode);
        setLabel(text + L"\n" + m_host.Text(m_imageRefused ? kFwTextImageRefused : kFwTextReconnect),
                 170, 120);
        break;
    }
    case kFwPhaseOneMonitor:
    case kFwPhasePrimaryMonitor:
    case kFwPhaseWireless: {
        v.finishEnabled = true;
        // Past the last record, so Finish on these pages ends the run without checking further
        // devices.
        m_currentIndex = static_cast<int>(m_records.size());
        const int first = m_phase == kFwPhaseOneMonitor ? kFwTextOneMonitor
                          : m_phase == kFwPhasePrimaryMonitor ? kFwTextPrimary
                                                              : kFwTextWireless;
        // Each of the three heading texts must be followed directly, at the next id, by its
        // explanation.
        setLabel(m_host.Text(first) + L"\r\n\r\n" + m_host.Text(first + 1), 170, 120);
        v.barsChanged = true;
        v.barsShown = false;
        hideTotal();
        break;
    }
    default: break;
    }
    return v;
}
