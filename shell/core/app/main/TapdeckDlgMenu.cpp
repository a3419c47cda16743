// The menu states of the main dialog: which bar or page is shown, and the moves
// between them.
#include "TapdeckDlg.h"

#include "TapdeckApp.h"
#include "Trace.h"
#include "fontcache/FontCache.h"
#include "monitors/MonitorList.h"
#include "screennumber/LayerScreenNumber.h"
#include "selection/SelectionRules.h"
#include "settings/TdSetting.h"

namespace {

bool IsSubMenuId(int id) { return id == 1004 || id == 1005 || id == 1006 || id == 1010 || id == 1011; }

}  // namespace

BOOL CTapdeckDlg::CreateMainMenu() {
    delete m_pFloatBar;
    m_pFloatBar = GetLayerMaker()->MakeFloatBar(m_hWnd);
    if (!m_pFloatBar) {
        TdTrace("no main-menu bar in this build");
        return FALSE;
    }
    m_pFloatBar->Hide();
    SetBarIndicators(m_pFloatBar);
    return TRUE;
}

void CTapdeckDlg::SetBarIndicators(IMenuLayer* layer) {
    if (!layer || !m_pSettings) return;
    layer->SetIndicatorValue(0, m_pSettings->m_bBrightnessSupported ? m_pSettings->m_nBrightnessPercent : -1);
    layer->SetIndicatorValue(1, m_pSettings->m_bWirelessFeatureSupported ? m_pSettings->m_nBatteryPercent : -1);
    layer->SetIndicatorValue(2, -1);
}

BOOL CTapdeckDlg::ShowScreenNumbers() {
    DestroyScreenNumbers();
    if (!m_pSettings) return FALSE;
    const CString face = m_pFontCache ? m_pFontCache->GetFaceName() : CString(L"SegoeUI");
    int number = 1;
    for (POSITION pos = m_pSettings->m_TvScreens.GetHeadPosition(); pos;) {
        const CTvScreen& screen = m_pSettings->m_TvScreens.GetNext(pos);
        if (screen.m_bTouchMonitor) continue;
        auto layer = std::make_unique<CLayerScreenNumber>(screen.m_rect, number, face);
        if (!layer->Create()) continue;
        layer->ShowWindow(SW_SHOWNA);
        layer->EnableWindow(FALSE);  // it never takes input
        layer->SetZOrderMode(1);
        layer->Redraw(FALSE, TRUE, 0);
        m_screenNumbers.push_back(std::move(layer));
        ++number;
    }
    return !m_screenNumbers.empty();
}

void CTapdeckDlg::DestroyScreenNumbers() {
    for (auto& layer : m_screenNumbers) {
        if (layer->m_hWnd) layer->DestroyWindow();
    }
    m_screenNumbers.clear();
}

void CTapdeckDlg::StoreTvScreenRect(const RECT& r) {
    CXmlProfile& profile = TapdeckApp()->m_profile;
    profile.WriteInt(L"TvScreen", L"left", r.left);
    profile.WriteInt(L"TvScreen", L"top", r.top);
    profile.WriteInt(L"TvScreen", L"right", r.right);
    profile.WriteInt(L"TvScreen", L"bottom", r.bottom);
}

void CTapdeckDlg::CloseAllLayers() {
    if (m_pPage) {
        if (m_nPageMenuId == 1009 && m_companion) m_companion->SetRemoteControlWindow(nullptr, FALSE);
        delete m_pPage;
        m_pPage = nullptr;
        m_nPageMenuId = 0;
    }
    DestroyScreenNumbers();
    if (m_pSubMenuBar) {
        delete m_pSubMenuBar;
        m_pSubMenuBar = nullptr;
    }
}

void CTapdeckDlg::LaunchMenu(LPARAM item, int id) {
    if (id == m_nMenuState) return;
    if (id == 1101) {
        OpenCalibrationView(item);
        return;
    }
    if (id == 1105 || id == 1106 || id == 1107) {
        IMenuLayer* page = GetLayerMaker()->MakePage(m_hWnd, id);
        if (!page) return;  // the state stays where it was
        CloseAllLayers();
        m_pPage = page;
        m_nPageMenuId = id;
        m_pPage->Show();
        m_nPrevMenuState = m_nMenuState;
        m_nMenuState = id;
        return;
    }
    if (m_pFloatBar) {
        if (m_pFloatBar->Mode() != 0 || id != 1000) m_pFloatBar->Hide();
        else m_pFloatBar->StartFadeOut();
    }
    CloseAllLayers();
    if (id == 1100) {
        if (m_pMouse) {
            m_pMouse->SetMode(m_pMouse->Mode() == 3 ? 4 : 3);
            m_pMouse->ReloadSettings();
        }
        if (m_pFloatBar) m_pFloatBar->RefreshTexts();
        id = 1001;
    }
    if (id == 1003) id = 1001;
    if (id < 1001 || id > 1011) id = 1000;

    bool shown = true;
    IPalmoItemClient* const callingItem = reinterpret_cast<IPalmoItemClient*>(item);
    switch (id) {
    case 1000: break;
    case 1001:
        SetCurrentMenuRoot(m_pMainMenuRoot);
        if (m_pFloatBar) {
            if (m_pFloatBar->Mode() != 0) m_pFloatBar->SetBarMode(0);
            m_pFloatBar->StartShowAnimation();
        } else {
            shown = false;
        }
        break;
    case 1002:
        if (m_pMainMenuRoot) {
            // The first entry builds its children anew each time the menu opens.
            POSITION pos = m_pMainMenuRoot->GetHeadChildPosition();
            IPalmoItemClient* first = nullptr;
            if (pos && m_pMainMenuRoot->GetNextChild(&pos, &first) && first) {
                if (first->PopulateChildren(1) && m_pFloatBar) m_pFloatBar->ResetSubBars();
                first->Release();
            }
        }
        SetCurrentMenuRoot(m_pMainMenuRoot);
        if (m_pFloatBar) {
            if (m_pFloatBar->Mode() == 0) m_pFloatBar->SetBarMode(1);
            m_pFloatBar->Show();
        } else {
            shown = false;
        }
        break;
    case 1007: case 1008: case 1009:
        m_pPage = GetLayerMaker()->MakePage(m_hWnd, id);
        shown = m_pPage != nullptr;
        if (shown) {
            m_nPageMenuId = id;
            m_pPage->Show();
            SetBarIndicators(m_pPage);
            if (id == 1009 && m_companion) m_companion->SetRemoteControlWindow(m_pPage->Window(), TRUE);
        }
        break;
    default:
        if (IsSubMenuId(id) && callingItem) {
            callingItem->PopulateChildren(1);
            if (id == 1005) {
                for (POSITION pos = callingItem->GetHeadChildPosition(); pos;) {
                    IPalmoItemClient* child = nullptr;
                    if (!callingItem->GetNextChild(&pos, &child)) break;
                    if (child) {
                        child->PopulateChildren(1);
                        child->Release();
                    }
                }
            }
            SetCurrentMenuRoot(callingItem);
            m_pSubMenuBar = GetLayerMaker()->MakeSubMenuBar(m_hWnd, id);
            shown = m_pSubMenuBar != nullptr;
            if (shown) {
                m_pSubMenuBar->Show();
                SetBarIndicators(m_pSubMenuBar);
            }
        } else {
            shown = false;
        }
        break;
    }
    m_nMenuState = shown ? id : 1000;
    if (m_nMenuState == 1001) SetTimer(TIMER_HIDE_FLOAT_BAR, 3000);
    else KillTimer(TIMER_HIDE_FLOAT_BAR);
}

void CTapdeckDlg::OpenCalibrationView(LPARAM item) {
    IPalmoItemDetail* view = nullptr;
    if (!GetDetailView(VIEWID_Calibration, &view)) {
        TdTrace("no calibration view in this build");
        return;
    }
    // One detail view at a time.
    if (m_pOpenDetailView) {
        m_pOpenDetailView->Close(1);
        m_pOpenDetailView->Release();
    }
    m_pOpenDetailView = view;
    RECT client = {};
    GetClientRect(&client);
    const HWND window = view->Open(m_hWnd, client.right, client.bottom, reinterpret_cast<IPalmoItemClient*>(item));
    if (!window) return;
    if (m_pSubMenuBar) m_pSubMenuBar->Hide();
    ::EnableWindow(window, FALSE);  // touches reach it through the dialog only
    ::ShowWindow(window, SW_SHOWNA);
    m_bShowingAllowed = TRUE;
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void CTapdeckDlg::SetCurrentMenuRoot(IPalmoItemClient* item) {
    if (item == m_pCurrentMenuRoot) return;
    if (item) item->AddRef();
    if (m_pCurrentMenuRoot) m_pCurrentMenuRoot->Release();
    m_pCurrentMenuRoot = item;
}

void CTapdeckDlg::RemoveMenuItem(IPalmoItemClient* item) {
    if (!m_pCurrentMenuRoot || !item) return;
    IPalmoItemEdit* edit = nullptr;
    if (FAILED(m_pCurrentMenuRoot->QueryInterface(IID_IPalmoItemEdit, reinterpret_cast<void**>(&edit))) || !edit) return;
    for (POSITION pos = m_pCurrentMenuRoot->GetHeadChildPosition(); pos;) {
        const POSITION at = pos;
        IPalmoItemClient* child = nullptr;
        if (!m_pCurrentMenuRoot->GetNextChild(&pos, &child)) break;
        const bool found = child == item;
        if (child) child->Release();
        if (found) {
            edit->RemoveChildAt(at);
            break;
        }
    }
    edit->Release();
}

void CTapdeckDlg::SelectDefaultTvScreen() {
    if (!m_pSettings) return;
    CXmlProfile& profile = TapdeckApp()->m_profile;
    const RECT stored = {profile.GetInt(L"TvScreen", L"left", 0), profile.GetInt(L"TvScreen", L"top", 0),
                         profile.GetInt(L"TvScreen", L"right", 0), profile.GetInt(L"TvScreen", L"bottom", 0)};
    std::vector<const CTvScreen*> free;
    std::vector<RECT> rects;
    for (POSITION pos = m_pSettings->m_TvScreens.GetHeadPosition(); pos;) {
        const CTvScreen& screen = m_pSettings->m_TvScreens.GetNext(pos);
        if (screen.m_bTouchMonitor) continue;
        free.push_back(&screen);
        rects.push_back(screen.m_rect);
    }
    const int index = ChooseTvScreen(rects, stored);
    if (index < 0) return;
    const CTvScreen* chosen = free[static_cast<size_t>(index)];
    StoreTvScreenRect(chosen->m_rect);
    m_pSettings->SelectTvScreen(chosen->m_strDeviceName);
    TapdeckApp()->SaveProfile();
}

int CTapdeckDlg::OnSettingCenterClicked(int, int, void** outDescription, int) {
    // The bars that send these events are not part of this build yet.
    if (outDescription) *outDescription = nullptr;
    return 0;
}

void CTapdeckDlg::OnTextInput(int code, LPCWSTR text) {
    if (code != 100 && code != 1) return;
    // The confirmed text goes to the program under the pointer by the clipboard.
    if (::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        const size_t bytes = (wcslen(text ? text : L"") + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            memcpy(::GlobalLock(memory), text ? text : L"", bytes);
            ::GlobalUnlock(memory);
            if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
        }
        ::CloseClipboard();
    }
    PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
    INPUT keys[4] = {};
    const WORD order[4][2] = {{VK_CONTROL, 0}, {'V', 0}, {VK_CONTROL, KEYEVENTF_KEYUP}, {'V', KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i][0];
        keys[i].ki.dwFlags = order[i][1];
    }
    ::SendInput(4, keys, sizeof(INPUT));
    if (code == 100) PostMessage(WM_INT_SEND_KEY, VK_RETURN, 0);
}
