/*
 * Turns the companion's window messages into claim state, calls on the host and traffic through
 * the shared blocks. A window becomes the claimant when the display name it left in the block
 * equals the selected monitor; after that it can release the monitor, lend it and reclaim it, or
 * lose it when a check finds it dead or hung. Each gain of the monitor posts menu command 1000 to
 * the host, and each loss posts 1001 and resets the battery curve. OpenBlocks has to run before
 * the codes that use a block can do their work.
 */
#include "companion/CompanionLink.h"

#include <cwchar>

#include "profile/XmlProfile.h"
#include "settings/TdSetting.h"

// Asks Windows first and sends a message only to a window reported as hung, so a healthy window
// costs no wait. Without IsHungAppWindow in user32 every window counts as not hung.
int CompanionHungState(HWND window) {
    using IsHungAppWindowFn = BOOL(WINAPI*)(HWND);
    static const auto isHung = reinterpret_cast<IsHungAppWindowFn>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "IsHungAppWindow"));
    if (!isHung || !isHung(window)) return 0;
    DWORD_PTR result = 0;
    // WM_NULL does nothing in the receiver, so an answer is purely a sign of life. The wait is
    // limited to 250 ms, and SMTO_BLOCK keeps this thread from handling other sent messages in the
    // middle of the check.
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 250, &result) ? 2 : 1;
}

namespace {
// State 2 counts as live: a window that was merely slow keeps its claim.
bool IsLiveWindow(HWND window) { return window && ::IsWindow(window) && CompanionHungState(window) != 1; }
}  // namespace

CCompanionLink::CCompanionLink(ICompanionHost* host, HWND dialog) : m_pHost(host), m_hDialog(dialog) {}

BOOL CCompanionLink::OpenBlocks() {
    BOOL all = m_ipcBlock.Open(kLumbraIpcBlockName, sizeof(LUMBRA_IPC_BLOCK));
    // &= rather than && lets the remaining blocks open even after one has failed.
    all &= m_statusNotify.Open(kLumbraStatusNotifyBlockName, sizeof(LUMBRA_STATUS_BLOCK));
    all &= m_statusSet.Open(kLumbraStatusSetBlockName, sizeof(LUMBRA_STATUS_BLOCK));
    all &= m_setting.Open(kLumbraSharedSettingBlockName, sizeof(LUMBRA_SETTING_BLOCK));
    all &= m_pmrList.Open(kLumbraPmrListBlockName, sizeof(LUMBRA_PMR_LIST_BLOCK));
    return all;
}

void CCompanionLink::Post(HWND to, UINT code, LPARAM value) {
    // With a null window PostMessageW would put the message into this thread's own queue, hence
    // the test.
    if (to) ::PostMessageW(to, LumbraIpcMessage(), code, value);
}

void CCompanionLink::PostToClaimant(UINT code, LPARAM value) {
    if (m_hClaimant && ::IsWindow(m_hClaimant)) Post(m_hClaimant, code, value);
}

LRESULT CCompanionLink::OnCompanionIpc(WPARAM code, LPARAM lParam) {
    // Cast once for all codes, though lParam is not always a window: LUMBRA_SET_BRIGHTNESS takes
    // it as a percentage and LUMBRA_STATUS_TO_RC passes it on as it is. Those branches leave
    // sender alone.
    const HWND sender = reinterpret_cast<HWND>(lParam);
    const LPARAM self = reinterpret_cast<LPARAM>(m_hDialog);
    switch (code) {
    case LUMBRA_ANNOUNCE:
        // Only a window of the companion program becomes the companion: it may write
        // the device profile (1016) from then on.
        if (!IsCompanionProgram(sender)) return 0;
        m_hCompanion = sender;
        // SetRemoteControlWindow tells only a companion known at that time, so one that announces
        // itself later learns here that the page is open.
        if (m_hRemoteControl) Post(sender, TD_LUMBRA_RC_SHOWN, self);
        return 0;
    case LUMBRA_GONE:
        // A claim is left standing; it ends through its own codes or the liveness checks.
        if (sender == m_hCompanion) m_hCompanion = nullptr;
        return 0;
    case LUMBRA_CLAIM_DISPLAY:
        // A claim hides the menu and stops every touch: only the companion program's.
        return IsCompanionProgram(sender) ? OnClaim(sender) : 0;
    case LUMBRA_RELEASE_DISPLAY:
        if (sender && sender == m_hClaimant) {
            // The last claimant is cleared too, or the next watchdog tick could hand the monitor
            // to a window that had lost it earlier.
            m_hClaimant = m_hLastClaimant = nullptr;
            m_pHost->PostLaunchMenu(1001);
            m_pHost->ResetBatteryCurve();
        }
        return 0;
    case LUMBRA_QUERY_FLIP:
        return (sender && sender == m_hClaimant && m_pHost->FlipState() == 1) ? 1 : 0;
    case LUMBRA_TOGGLE_FLIP:
        if (sender && sender == m_hClaimant && m_pHost->HasTouchLoader()) m_pHost->ToggleScreenFlip();
        return 0;
    case LUMBRA_STATUS_TO_RC:
        if (m_hRemoteControl) {
            // SendMessageW returns after the page has handled the message, so a local array can go
            // by pointer. It stays all zero when the block is not open.
            int values[5] = {};
            if (const LUMBRA_STATUS_BLOCK* block = m_statusNotify.As<LUMBRA_STATUS_BLOCK>()) {
                for (int i = 0; i < 5; ++i) values[i] = block->values[i];
            }
            ::SendMessageW(m_hRemoteControl, WM_INT_STATUS_TO_RC, static_cast<WPARAM>(lParam),
                           reinterpret_cast<LPARAM>(values));
        }
        return 0;
    case LUMBRA_READ_SETTING:
        return ReadSetting();
    case LUMBRA_WRITE_SETTING:
        // Profile keys are written only for the companion program itself.
        if (!IsCompanion(sender)) return 0;
        return WriteSetting();
    case LUMBRA_QUERY_BRIGHTNESS: {
        CTdSetting* settings = m_pHost->Settings();
        return (sender && sender == m_hClaimant && settings) ? settings->m_nBrightnessPercent : 0;
    }
    case LUMBRA_SET_BRIGHTNESS:
        m_pHost->SetBrightness(static_cast<int>(lParam));
        return 0;
    case LUMBRA_LEND_DISPLAY:
        // A claimant already lost as hung may lend as well; moving it to pending stops the
        // watchdog from giving the monitor back by itself.
        if (sender && (sender == m_hClaimant || sender == m_hLastClaimant)) {
            m_hPending = sender;
            m_hClaimant = m_hLastClaimant = nullptr;
            m_pHost->PostLaunchMenu(1001);
            m_pHost->ResetBatteryCurve();
        }
        return 0;
    case LUMBRA_RECLAIM_DISPLAY:
        if (sender && sender == m_hPending) {
            m_hPending = nullptr;
            m_hClaimant = sender;
            m_pHost->PostLaunchMenu(1000);
        }
        return 0;
    case LUMBRA_LIST_DEVICES:
        return ListDevices();
    default:
        return 0;
    }
}

// The program is checked again on each use because Windows can reuse the handle of a destroyed
// window.
bool CCompanionLink::IsCompanion(HWND sender) const {
    return sender && ::IsWindow(sender) && (sender == m_hCompanion || sender == m_hClaimant) &&
           IsCompanionProgram(sender);
}

LRESULT CCompanionLink::OnClaim(HWND sender) {
    const LUMBRA_IPC_BLOCK* block = m_ipcBlock.As<LUMBRA_IPC_BLOCK>();
    const LPCWSTR monitor = m_pHost->SelectedMonitorDevice();
    if (!block || !monitor) return 0;
    LUMBRA_IPC_BLOCK wanted;
    ReadFixedText(block->displayName, wanted.displayName);
    if (wcscmp(wanted.displayName, monitor) != 0) return 0;  // exact: another spelling is another monitor
    m_hClaimant = sender;
    const LPARAM self = reinterpret_cast<LPARAM>(m_hDialog);
    Post(sender, TD_LUMBRA_CLAIM_ACCEPTED, self);
    m_pHost->PostLaunchMenu(1000);
    if (CTdSetting* settings = m_pHost->Settings()) {
        // -1 tells the companion that a value is not supported: brightness 60 without the wireless
        // feature is posted as 60, then -1 for the battery.
        Post(sender, TD_LUMBRA_BRIGHTNESS, settings->m_bBrightnessSupported ? settings->m_nBrightnessPercent : -1);
        Post(sender, TD_LUMBRA_BATTERY, settings->m_bWirelessFeatureSupported ? settings->m_nBatteryPercent : -1);
        Post(sender, TD_LUMBRA_THIRD_VALUE, -1);
    }
    return 0;
}

LRESULT CCompanionLink::ReadSetting() {
    LUMBRA_SETTING_BLOCK* block = m_setting.As<LUMBRA_SETTING_BLOCK>();
    CXmlProfile* profile = m_pHost->DeviceProfile();
    if (!block || !profile || (block->kind != 0 && block->kind != 1)) return 0;
    wchar_t section[260], key[260];
    ReadFixedText(block->section, section);
    ReadFixedText(block->key, key);
    if (block->kind == 0) {
        block->intValue = profile->GetInt(section, key, block->defaultInt);
    } else {
        wchar_t defaultText[260];
        ReadFixedText(block->defaultText, defaultText);
        // A text too long for the field is cut: 300 characters come back as 259 and the closing
        // null.
        WriteFixedText(block->textValue, profile->GetString(section, key, defaultText));
    }
    return 1;
}

LRESULT CCompanionLink::WriteSetting() {
    LUMBRA_SETTING_BLOCK* block = m_setting.As<LUMBRA_SETTING_BLOCK>();
    CXmlProfile* profile = m_pHost->DeviceProfile();
    if (!block || !profile) return 0;
    wchar_t section[260], key[260], text[260];
    ReadFixedText(block->section, section);
    ReadFixedText(block->key, key);
    ReadFixedText(block->textValue, text);
    if (block->kind == 0) profile->WriteInt(section, key, block->intValue);
    else if (block->kind == 1) profile->WriteString(section, key, text);
    // Section and key are compared with their case, so "gui" reaches the profile but does not
    // change the running program's font.
    if (wcscmp(section, L"GUI") == 0 && wcscmp(key, L"Fontname") == 0) m_pHost->ApplyFontName(text);
    else if (wcscmp(section, L"GUI") == 0 && wcscmp(key, L"Lang") == 0) m_pHost->ApplyLanguageCode(text);
    if (block->save) m_pHost->SaveDeviceProfile();
    return 0;
}

LRESULT CCompanionLink::ListDevices() {
    LUMBRA_PMR_LIST_BLOCK* block = m_pmrList.As<LUMBRA_PMR_LIST_BLOCK>();
    if (!block || !m_pHost->HasTouchLoader()) return 0;
    int n = m_pHost->TouchDeviceCount();
    // Keeps the loop inside the block's name array: 12 devices give 10 names, and a negative count
    // becomes an empty list.
    if (n > kLumbraPmrListMax) n = kLumbraPmrListMax;
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) {
        CString name;
        if (m_pHost->TouchDisplayName(i, name)) WriteFixedText(block->displayNames[i], name);
    }
    block->count = n;
    return 0;
}

void CCompanionLink::LoseClaimant() {
    m_hLastClaimant = m_hClaimant;
    m_hClaimant = nullptr;
    m_pHost->PostLaunchMenu(1001);
    m_pHost->ResetBatteryCurve();
}

void CCompanionLink::CheckCompanionAlive() {
    if (m_hCompanion && !::IsWindow(m_hCompanion)) m_hCompanion = nullptr;
    if (!m_hClaimant || IsLiveWindow(m_hClaimant)) return;
    LoseClaimant();
}

// A hung claimant stays in m_hLastClaimant and is tried again on each tick until it answers or its
// window is gone. A destroyed window therefore takes two ticks: the first takes the monitor back,
// the second forgets the handle.
void CCompanionLink::OnWatchdogTick() {
    if (!m_hClaimant && m_hLastClaimant) {
        if (IsLiveWindow(m_hLastClaimant)) {
            // It answers again: the monitor is the companion's once more.
            m_hClaimant = m_hLastClaimant;
            m_hLastClaimant = nullptr;
            m_pHost->PostLaunchMenu(1000);
        } else if (!::IsWindow(m_hLastClaimant)) {
            m_hLastClaimant = nullptr;
        }
    }
    if (m_hClaimant && !IsLiveWindow(m_hClaimant)) LoseClaimant();
}

void CCompanionLink::BroadcastStarted() {
    ::PostMessageW(HWND_BROADCAST, LumbraIpcMessage(), TD_LUMBRA_STARTED, reinterpret_cast<LPARAM>(m_hDialog));
}

void CCompanionLink::AnnounceRunningOn(LPCWSTR monitorDevice) {
    LUMBRA_IPC_BLOCK* block = m_ipcBlock.As<LUMBRA_IPC_BLOCK>();
    if (!block) return;
    // Written before the broadcast, so that a receiver finds the name already in the block.
    WriteFixedText(block->displayName, monitorDevice);
    ::PostMessageW(HWND_BROADCAST, LumbraIpcMessage(), TD_LUMBRA_RUNNING_ON, reinterpret_cast<LPARAM>(m_hDialog));
}

void CCompanionLink::SetRemoteControlWindow(HWND window, BOOL shown) {
    m_hRemoteControl = window;
    CheckCompanionAlive();
    if (m_hCompanion) Post(m_hCompanion, shown ? TD_LUMBRA_RC_SHOWN : TD_LUMBRA_RC_HIDDEN, reinterpret_cast<LPARAM>(m_hDialog));
}

BOOL CCompanionLink::SendStatus(int code, const int* values) {
    CheckCompanionAlive();
    if (!m_hCompanion) return FALSE;
    // Null values leave the five earlier ones in place. Without the block the code is still posted
    // and the result is still TRUE.
    if (LUMBRA_STATUS_BLOCK* block = m_statusSet.As<LUMBRA_STATUS_BLOCK>()) {
        block->code = code;
        if (values) {
            for (int i = 0; i < 5; ++i) block->values[i] = values[i];
        }
    }
    Post(m_hCompanion, TD_LUMBRA_STATUS, code);
    return TRUE;
}

CString CCompanionLink::FormatCommandLine(int modelCode, LPCWSTR serial) {
    CheckCompanionAlive();
    CString line;
    // Window handles carry 32 significant bits even on 64-bit Windows, so the cast to int loses
    // nothing. With no companion known the number is 0.
    line.Format(L"/lqmode:0 /device /sw2pmr_hwtype:%d /sw2pmr_serial:%s /hwndLqInTv:%d", modelCode,
                serial ? serial : L"", static_cast<int>(reinterpret_cast<INT_PTR>(m_hCompanion)));
    return line;
}
