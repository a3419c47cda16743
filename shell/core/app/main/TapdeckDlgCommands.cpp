// The commands items, pages and detail views give the main dialog.
#include "TapdeckDlg.h"

#include <algorithm>

#include "TapdeckApp.h"
#include "Trace.h"
#include "fontcache/FontCache.h"
#include "imagecache/ImageCache.h"
#include "language/LanguageSet.h"
#include "settings/TdSetting.h"

namespace {

// The item behind a command's sender, reference added; null for a sender that is none.
IPalmoItemClient* ItemOf(IUnknown* sender) {
    IPalmoItemClient* item = nullptr;
    // A null sender skips the query, and a failed query clears the pointer again, so callers need
    // only test for null and release what they were given.
    if (sender && FAILED(sender->QueryInterface(IID_IPalmoItemClient, reinterpret_cast<void**>(&item)))) item = nullptr;
    return item;
}

}  // namespace

// What wParam and lParam hold depends on the message: a number, an index, or a pointer that is
// read or filled in here. Commands are carried out directly where possible, and the rest go to the
// dialog's own message handling, queued when post is set and finished before the return otherwise.
// The result is 1 even for a command that changed nothing; only the command-line request can
// return 0.
int CTapdeckDlg::DoCommand(UINT message, WPARAM wParam, LPARAM lParam, bool post, IUnknown* caller) {
    auto forward = [&](LPARAM value) {
        if (post) PostMessage(message, wParam, value);
        else SendMessage(message, wParam, value);
    };
    CXmlProfile& profile = TapdeckApp()->m_profile;
    switch (message) {
    case WM_INT_LAUNCH_MENU:
    case WM_INT_REMOVE_MENU_ITEM: {
        // The message carries the item as a value the dialog holds, never as a
        // pointer its handler would trust.
        IPalmoItemClient* item = ItemOf(caller);
        // The held value replaces the command's own lParam. A posted message is handled only after
        // the reference taken above has been released.
        forward(m_heldItems.Hold(item));
        if (item) item->Release();
        break;
    }
    case WM_INT_REQ_SCREEN_RECT: {
        RECT r = {};
        // Zero asks for the touch monitor's selected rectangle, any other value for the TV screen,
        // which falls back to the selected monitor when no screen is free. Without settings that
        // second request yields an empty rectangle.
        if (wParam == 0) r = m_selection.GetSelectedMonitorRect();
        else if (m_pSettings) r = m_pSettings->m_bNoFreeTvScreen ? m_selection.GetSelectedMonitorRect() : m_pSettings->GetTvScreenRect();
        if (lParam) *reinterpret_cast<RECT*>(lParam) = r;
        break;
    }
    case WM_INT_REQ_LUMBRA_CMDLINE: {
        // The caller starts the companion only with a command line: 0 when none was written.
        if (!lParam || !m_companion) return 0;
        int model = m_selection.GetTargetPmrType(m_selection.m_device.deviceType);
        if (model == 0) model = m_selection.GetTargetPmrType(m_selection.m_device.deviceType);
        wchar_t adapter[20];
        ReadFixedText(m_selection.m_device.adapterText, adapter);
        *reinterpret_cast<CString*>(lParam) = m_companion->FormatCommandLine(model, adapter);
        break;
    }
    case WM_INT_GET_MOUSE_MODE:
        // In any other mode the caller's variable stays untouched, so it must hold a usable value
        // beforehand.
        if (wParam && m_pMouse && (m_pMouse->Mode() == 3 || m_pMouse->Mode() == 4)) {
            *reinterpret_cast<int*>(wParam) = m_pMouse->Mode();
        }
        break;
    case WM_INT_SET_MOUSE_MODE:
        if (m_pMouse && (wParam == 3 || wParam == 4) && static_cast<int>(wParam) != m_pMouse->Mode()) {
            m_pMouse->SetMode(static_cast<int>(wParam));
            m_pMouse->ReloadSettings();
        }
        break;
    case WM_INT_SET_RC_WINDOW:
        if (m_companion) m_companion->SetRemoteControlWindow(reinterpret_cast<HWND>(wParam), lParam == 1);
        break;
    case WM_INT_SET_STATUS:
        // The companion gets the status first; the dialog's own handling sees it only when there
        // is no companion or it did not take it.
        if (!m_companion || !m_companion->SendStatus(static_cast<int>(wParam), reinterpret_cast<const int*>(lParam))) {
            forward(lParam);
        }
        break;
    case WM_INT_SET_TV_SCREEN:
        if (wParam && m_pSettings) {
            m_pSettings->SelectTvScreen(reinterpret_cast<LPCWSTR>(wParam));
            // Read after the selection, so the rectangle stored is the new screen's;
            // SelectDefaultTvScreen later matches the screens against it.
            StoreTvScreenRect(m_pSettings->GetTvScreenRect());
            TapdeckApp()->SaveProfile();
        }
        break;
    case WM_INT_SET_LANGUAGE:
        if (!m_pSettings || !m_pLanguage) {
            forward(lParam);
            break;
        }
        m_pSettings->m_nLanguageIndex = static_cast<int>(wParam);
        // wParam is unsigned, so an index of -1 arrives as a huge number and fails the limit too.
        // Choosing the current language again reloads nothing.
        if (static_cast<int>(wParam) != m_pLanguage->GetIndex() && wParam < 10) {
            m_pLanguage->SetIndex(static_cast<int>(wParam));
            m_pLanguage->LoadLanguageFile();
            profile.WriteString(L"GUI", L"Lang", m_pLanguage->GetNativeName());
            TapdeckApp()->SaveProfile();
            // Comes last, once the new language file is loaded.
            RefreshBarTexts();
        }
        break;
    case WM_INT_SET_QUICK_LAUNCH_AUTORUN:
        if (!m_pSettings) {
            forward(lParam);
            break;
        }
        m_pSettings->m_nQuickLaunchAutoRun = static_cast<int>(wParam);
        profile.WriteInt(L"Option", L"QuickLaunchAutoRun", static_cast<int>(wParam));
        TapdeckApp()->SaveProfile();
        break;
    case WM_INT_SET_FOCUS_RETURN:
        if (!m_pSettings || !m_pMouse) {
            forward(lParam);
            break;
        }
        m_pSettings->m_nFocusReturnDelay = static_cast<int>(wParam);
        // The setting keeps the 0 while the mouse gets 5020; a value such as 3000 goes to both
        // unchanged.
        m_pMouse->SetFocusReturnTime(wParam == 0 ? 5020 : static_cast<int>(wParam));
        break;
    case WM_INT_SET_BRIGHTNESS: {
        if (!m_pSettings) {
            forward(lParam);
            break;
        }
        // A percent: the companion's request comes from any window with any number, and
        // the device must get a value of its own range.
        const int percent = static_cast<int>(std::clamp<INT_PTR>(static_cast<INT_PTR>(wParam), 0, 100));
        // Stored first, because the remote control's indicators and the device value below are
        // both taken from the settings.
        m_pSettings->m_nBrightnessPercent = percent;
        SetBarsIndicator(0, percent);
        SetRemoteIndicators();
        if (m_companion) m_companion->PostToClaimant(TD_LUMBRA_BRIGHTNESS, percent);
        TdTrace("brightness %d%%", percent);
        if (m_pTouchApi && m_pTouchApi->m_pfnSetBr) m_pTouchApi->m_pfnSetBr(SelectedId(), m_pSettings->GetBrightnessDeviceValue());
        break;
    }
    case WM_INT_SET_FONT:
        if (m_pSettings && wParam < static_cast<WPARAM>(m_pSettings->m_strFontNames.GetSize())) {
            m_pSettings->m_strFontName = m_pSettings->m_strFontNames[static_cast<INT_PTR>(wParam)];
            profile.WriteString(L"GUI", L"Fontname", m_pSettings->m_strFontName);
            TapdeckApp()->SaveProfile();
            ApplyFontName(m_pSettings->m_strFontName);
        }
        // Forwarded even when the index was out of range and no font was applied.
        forward(lParam);
        break;
    default:
        forward(lParam);
        break;
    }
    return 1;
}
