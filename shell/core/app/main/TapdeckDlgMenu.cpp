// The menu states of the main dialog: which bar or page is shown, the moves between
// them, and the pages themselves (text input, touch pad, remote control, the value
// and information pages, the screen numbers). The bars are in TapdeckDlgBars.cpp.
#include "TapdeckDlg.h"

#include "TapdeckApp.h"
#include "Trace.h"
#include "fontcache/FontCache.h"
#include "items/ItemChildren.h"
#include "layers/LayerMaker.h"
#include "texthelper/GdipTextHelper2.h"
#include "imagecache/ImageCache.h"
#include "layers/LayerBaseMessage.h"
#include "menu/MainMenuItems.h"
#include "monitors/MonitorList.h"
#include "remote/LayerRemoteControl.h"
#include "volume/VolumeDevice.h"
#include "selection/SelectionRules.h"
#include "settings/TdSetting.h"
#include "sysutil/Folders.h"
#include "sysutil/RegistryRead.h"
#include "tasks/TaskOperations.h"
#include "textinput/LayerTextInputSetting.h"
#include "textinput/SharedTextInput.h"
#include "textinput/TextInputMgr.h"
#include "textinput/TextInputPictureLoad.h"
#include "touchpad/LayerTouchPad.h"
#include "wheelsetting/LayerWheelSetting2.h"

namespace {

bool IsSubMenuId(int id) { return id == 1004 || id == 1005 || id == 1006 || id == 1010 || id == 1011; }

// The setting type of a settings entry (0 for every other item).
int SettingTypeOf(IPalmoItemClient* item) {
    auto* setting = dynamic_cast<CPalmoItemTdSetting*>(item);
    return setting ? setting->GetSettingType() : 0;
}

// Puts the text on the clipboard; false when any step failed (nothing is pasted then).
bool PutOnClipboard(HWND owner, LPCWSTR text) {
    if (!text) text = L"";
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* target = ::GlobalLock(memory);
    if (!target) {
        ::GlobalFree(memory);
        return false;
    }
    memcpy(target, text, bytes);
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(memory);
        return false;
    }
    bool set = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, memory);
    if (!set) ::GlobalFree(memory);  // the clipboard took it only on success
    if (!::CloseClipboard()) set = false;
    return set;
}

}  // namespace

RECT CTapdeckDlg::LayerRect() {
    RECT r = {};
    GetWindowRect(&r);
    return r;
}

double CTapdeckDlg::LayerScale() { return m_pImageCache ? m_pImageCache->GetHdScale() : 1.0; }

int CTapdeckDlg::BrightnessIndicator() const {
    return m_pSettings && m_pSettings->m_bBrightnessSupported ? m_pSettings->m_nBrightnessPercent : -1;
}

int CTapdeckDlg::BatteryIndicator() const {
    return m_pSettings && m_pSettings->m_bWirelessFeatureSupported ? m_pSettings->m_nBatteryPercent : -1;
}

void CTapdeckDlg::SetRemoteIndicators() {
    if (m_pRemoteControl) m_pRemoteControl->SetIndicatorValues(BrightnessIndicator(), BatteryIndicator(), -1);
}

std::vector<CScreenNumberPictures::Screen> CTapdeckDlg::ScreenNumberScreens() const {
    std::vector<CScreenNumberPictures::Screen> screens;
    if (!m_pSettings) return screens;
    int number = 1;
    for (POSITION pos = m_pSettings->m_TvScreens.GetHeadPosition(); pos;) {
        const CTvScreen& screen = m_pSettings->m_TvScreens.GetNext(pos);
        if (!screen.m_bTouchMonitor) screens.push_back({screen.m_rect, number++});
    }
    return screens;
}

CString CTapdeckDlg::ScreenNumberFace() const {
    return m_pFontCache ? m_pFontCache->GetFaceName() : CString(L"SegoeUI");
}

void CTapdeckDlg::DrawScreenNumbersAhead() {
    std::vector<CScreenNumberPictures::Screen> screens = ScreenNumberScreens();
    const CString face = ScreenNumberFace();
    if (screens.empty() || (m_screenNumberPictures && m_screenNumberPictures->IsFor(screens, face))) return;
    m_screenNumberPictures = CScreenNumberPictures::Begin(std::move(screens), face);
}

BOOL CTapdeckDlg::ShowScreenNumbers() {
    DestroyScreenNumbers();
    const CString face = ScreenNumberFace();
    for (const CScreenNumberPictures::Screen& screen : ScreenNumberScreens()) {
        std::shared_ptr<Gdiplus::Bitmap> drawn =
            m_screenNumberPictures ? m_screenNumberPictures->Find(screen.rect, screen.number, face) : nullptr;
        auto layer = std::make_unique<CLayerScreenNumber>(screen.rect, screen.number, face, std::move(drawn));
        if (!layer->Create()) continue;
        m_screenNumbers.push_back(std::move(layer));
    }
    // Each number is shown by a message of its own (a window's first showing costs
    // milliseconds under some window systems): the tap's own answer, the display
    // choices, is not held up by them, and touches are answered in between.
    if (!m_screenNumbers.empty()) PostMessage(WM_INT_SHOW_NEXT_SCREEN_NUMBER);
    return !m_screenNumbers.empty();
}

void CTapdeckDlg::ShowNextScreenNumber() {
    for (auto& layer : m_screenNumbers) {
        if (!layer->m_hWnd || layer->IsWindowVisible()) continue;
        PresentLayer(layer.get(), true);
        PostMessage(WM_INT_SHOW_NEXT_SCREEN_NUMBER);  // for the next one, if any
        return;
    }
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

void CTapdeckDlg::CloseTextInputLayer() {
    EndKeyboardStart();  // a program still starting is closed as soon as it shows
    if (m_pTextInputCtrl) m_pTextInputCtrl->Release();
    m_pTextInputCtrl = nullptr;
    if (m_pTextInputMgr) m_pTextInputMgr->Release();
    m_pTextInputMgr = nullptr;
    CloseLayer(m_pTextInputLayer);  // its own reference goes with it, and the keyboard program with that
    m_hTextInputProgram = nullptr;
}

void CTapdeckDlg::CloseSettingCenter() { CloseLayer(m_pSettingCenter); }

void CTapdeckDlg::CloseInfoPage() { CloseLayer(m_pInfoPage); }

void CTapdeckDlg::CloseAllLayers() {
    CloseTextInputLayer();
    CloseLayer(m_pTouchPad);
    CloseSettingCenter();
    CloseLayer(m_pRemoteControl);
    DestroyScreenNumbers();
    CloseInfoPage();
    CloseSubMenuBar();
}

void CTapdeckDlg::LaunchMenu(IPalmoItemClient* item, int id) {
    // The companion takes the screen: a detail view must not keep it, nor keep the
    // touches that come back when the companion lets go.
    if (id == 1000 && m_pOpenDetailView && m_companion && m_companion->ClaimsDisplay()) HideDialog();
    if (id == m_nMenuState) return;
    if (id == 1101) {
        OpenCalibrationView(item);
        return;
    }
    if (id == 1105 || id == 1106) {
        // Over whatever is open: the setting-center bar stays beneath the value page.
        const int value = id == 1105 && m_pSettings ? m_pSettings->m_nBatteryPercent : 0;
        const WHEEL_DESCRIPTOR description = {20, 1, 0, 0, 100, 1, value, 0, 0};
        if (!ShowSettingCenter(description, GetLanguageString(id == 1105 ? 25 : 26), id)) return;
        m_nPrevMenuState = m_nMenuState;
        m_nMenuState = id;
        TdTrace("menu state %d", m_nMenuState);
        return;
    }
    if (id == 1107) {
        if (!ShowInfoPage()) return;
        m_nPrevMenuState = m_nMenuState;
        m_nMenuState = id;
        TdTrace("menu state %d", m_nMenuState);
        return;
    }

    // A folded float bar fades out when everything is hidden; otherwise it goes at once.
    HideFloatBar(FloatBarMode() == 0 && id == 1000);
    CloseAllLayers();
    if (id == 1100) {
        if (m_pMouse) {
            m_pMouse->SetMode(m_pMouse->Mode() == 3 ? 4 : 3);
            m_pMouse->ReloadSettings();
        }
        RefreshBarTexts();
        id = 1001;
    }
    if (id == 1003) id = 1001;
    if (id < 1001 || id > 1011) id = 1000;

    BOOL shown = TRUE;
    switch (id) {
    case 1000: break;
    case 1001:
        SetCurrentMenuRoot(m_pMainMenuRoot);
        if (m_pFloatBar) ShowFloatBarFolded();
        else shown = FALSE;
        break;
    case 1002:
        // The first entry (the quick launch) builds its children anew each time the menu opens.
        if (IPalmoItemClient* first = ChildAt(m_pMainMenuRoot, 0)) {
            if (first->PopulateChildren(1)) ResetFloatBarSubBars();
            first->Release();
        }
        SetCurrentMenuRoot(m_pMainMenuRoot);
        if (m_pFloatBar) ShowFloatBarOpen();
        else shown = FALSE;
        break;
    case 1007: shown = ShowTextInputLayer(); break;
    case 1008:
        shown = ShowTouchPad();
        if (shown) CentreCursorOnTvScreen();
        break;
    case 1009: shown = ShowRemoteControlLayer(); break;
    default:
        if (!IsSubMenuId(id) || !item) {
            shown = FALSE;
            break;
        }
        CTaskListedOnce listedOnce;  // the groups of the tasks by screen share one listing
        item->PopulateChildren(1);
        if (id == 1005) {
            for (POSITION pos = item->GetHeadChildPosition(); pos;) {
                IPalmoItemClient* child = nullptr;
                if (!item->GetNextChild(&pos, &child)) break;
                if (child) {
                    child->PopulateChildren(1);
                    child->Release();
                }
            }
        }
        shown = OpenItemMenu(item, id);
        break;
    }
    m_nMenuState = shown ? id : 1000;
    TdTrace("menu state %d", m_nMenuState);
    if (m_nMenuState == 1001) SetTimer(TIMER_HIDE_FLOAT_BAR, 3000);
    else KillTimer(TIMER_HIDE_FLOAT_BAR);
}

void CTapdeckDlg::OpenCalibrationView(IPalmoItemClient* item) {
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
    const HWND window = view->Open(m_hWnd, client.right, client.bottom, item);
    if (!window) return;
    HideSubMenuBar();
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
            RemoveEntryFromSubMenuBar(item);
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

BOOL CTapdeckDlg::ShowSettingCenter(const WHEEL_DESCRIPTOR& description, LPCWSTR title, int id) {
    CloseSettingCenter();
    CStringArray titles;
    titles.Add(title ? title : L"");
    auto* page = new CLayerWheelSetting2(LayerRect(), m_pValueListener, description, &titles, this, id);
    if (!OpenLayerInto(m_pSettingCenter, page, this, LayerRect())) return FALSE;
    return TRUE;
}

BOOL CTapdeckDlg::ShowInfoPage() {
    CloseInfoPage();
    const LPCWSTR key = L"SOFTWARE\\OSTREL\\Tapdeck";
    const CString software = ReadRegistryString(key, L"Ver") + L"." + ReadRegistryString(key, L"Bld");
    CXmlProfile& profile = TapdeckApp()->m_profile;
    CString firmware;
    firmware.Format(L"%d.%.2d.%.4d", profile.GetInt(L"FwVersion", L"major", 0), profile.GetInt(L"FwVersion", L"minor", 0),
                    profile.GetInt(L"FwVersion", L"build", 0));
    auto* page = new CLayerBaseMessage(this, LayerRect(), GetLanguageString(29));
    page->SetMessageText(m_selection.GetTargetPmrType(m_selection.m_device.deviceType), software, firmware);
    if (!OpenLayerInto(m_pInfoPage, page, this, LayerRect())) return FALSE;
    return TRUE;
}

BOOL CTapdeckDlg::ShowRemoteControlLayer() {
    CloseLayer(m_pRemoteControl);
    auto* page = new CLayerRemoteControl(this, LayerRect(), this, LayerScale());
    if (!OpenLayerInto(m_pRemoteControl, page, this, LayerRect())) return FALSE;
    SetRemoteIndicators();
    return TRUE;
}

BOOL CTapdeckDlg::ShowTouchPad() {
    CloseLayer(m_pTouchPad);
    MouseProfiles profiles;
    profiles.common = &TapdeckApp()->m_commonProfile;
    profiles.device = &TapdeckApp()->m_profile;
    auto* page = new CLayerTouchPad(this, LayerRect(), this, LayerScale(), profiles);
    if (!OpenLayerInto(m_pTouchPad, page, this, LayerRect())) return FALSE;
    return TRUE;
}

void CTapdeckDlg::CentreCursorOnTvScreen() {
    if (!m_pSettings) return;
    CMonitorList monitors;
    monitors.Refresh();
    const RECT primary = monitors.GetMonitorRect(monitors.GetPrimaryIndex());
    const int w = primary.right - primary.left, h = primary.bottom - primary.top;
    if (w == 0 || h == 0) return;
    const RECT tv = m_pSettings->GetTvScreenRect();
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = (tv.left + (tv.right - tv.left) / 2) * 65536 / w;
    move.mi.dy = (tv.top + (tv.bottom - tv.top) / 2) * 65536 / h;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof(INPUT));
}

BOOL CTapdeckDlg::ShowTextInputLayer() {
    CloseTextInputLayer();
    auto* manager = new CTextInputMgr();
    manager->AddRef();
    m_pTextInputMgr = manager;
    manager->QueryInterface(IID_ITextInputCtrl, reinterpret_cast<void**>(&m_pTextInputCtrl));
    m_rcTextInputMonitor = m_selection.GetSelectedMonitorRect();
    const CString suggestions = CTapdeckApp::ProfileFolder() + L"VirtualKeyboard\\suggest_text.dat";
    // The keyboard program may take seconds to get ready: it starts on a worker while
    // the interface goes on answering, and the page follows once it is there, with its
    // pictures decoded meanwhile on another.
    if (!m_pTextInputPictures) m_pTextInputPictures = CTextInputPictureLoad::Begin(m_hWnd, WM_INT_TEXT_INPUT_STARTED);
    if (manager->BeginOpen(reinterpret_cast<UINT_PTR>(m_hWnd), m_rcTextInputMonitor, suggestions, 1, m_hWnd,
                           WM_INT_TEXT_INPUT_STARTED)) {
        m_bKeyboardStarting = true;
        TdTrace("keyboard program starting");
    }
    return TRUE;
}

void CTapdeckDlg::OnTextInputProgramStarted() {
    // Posted by either worker, or by anyone: the page goes on once both are done.
    CTextInputMgr* proxy = TextInputProxy();
    if (!m_bKeyboardStarting || !proxy || (m_pTextInputPictures && !m_pTextInputPictures->Done())) return;
    if (proxy->FinishOpen() == E_PENDING) return;
    EndKeyboardStart();
    ShowTextInputPage();
}

void CTapdeckDlg::ShowTextInputPage() {
    CTextInputMgr* proxy = TextInputProxy();
    m_hTextInputProgram = proxy->GetProgramWindow();
    if (m_hTextInputProgram) TdTrace("keyboard program started (window %p)", static_cast<void*>(m_hTextInputProgram));
    else TdTrace("keyboard program missing");
    proxy->SetText(CGdipTextHelper2::GetDefaultFaceName());
    const RECT monitor = m_rcTextInputMonitor;
    auto* page = new CLayerTextInputSetting(monitor, m_pTextInputListener, this);
    if (m_pTextInputPictures) page->SetPictures(m_pTextInputPictures->Pictures());
    if (!page->OpenHooked(this, m_pTextInputMgr)) {
        delete page;
        return;  // the keyboard program serves alone
    }
    m_pTextInputLayer = page;
    TdTrace("text-input page %p", static_cast<void*>(page->m_hWnd));
}

CTextInputMgr* CTapdeckDlg::TextInputProxy() const {
    // The dialog makes no other proxy than its own.
    return static_cast<CTextInputMgr*>(m_pTextInputMgr);
}

bool CTapdeckDlg::HoldTouchWhileKeyboardStarts(WPARAM code, const PMR_TOUCH_EVENT* event) {
    // Those held before still wait: a later one must not overtake them.
    if (!event || (!m_bKeyboardStarting && m_heldTouches.Empty())) return false;
    // Worded apart from the touch road's own lines, which readers of the trace count.
    if (code != PMRNOTI_TOUCH_MOVE)
        TdTrace("a touch's %s held while the keyboard program starts", code == PMRNOTI_TOUCH_START ? "start" : "end");
    m_heldTouches.Hold(code, *event);
    return true;
}

void CTapdeckDlg::EndKeyboardStart() {
    if (!m_bKeyboardStarting) return;
    m_bKeyboardStarting = false;
    // Handled after what ends the start (the page's showing) is done, from the main loop.
    if (!m_heldTouches.Empty()) PostMessage(WM_INT_HANDLE_HELD_TOUCHES);
}

void CTapdeckDlg::HandleHeldTouches() {
    // A touch handled here may start the keyboard program again: the rest wait for that.
    while (!m_heldTouches.Empty() && !m_bKeyboardStarting && !m_bQuitting) {
        CHeldTouches::Held held = m_heldTouches.TakeOldest();
        if (held.hasMotion) held.event.motion = &held.motion;
        OnTouchEvent(held.code, &held.event);
    }
}

int CTapdeckDlg::OnSettingCenterClicked(int index, int secondaryIndex, void** outDescription, int barOffset) {
    switch (barOffset + 1002) {
    case 1002: case 1004: case 1006: case 1011:
        if (IPalmoItemClient* child = ChildAt(m_pCurrentMenuRoot, index)) {
            ActivateItem(child);
            child->Release();
        }
        break;
    case 1005:
        if (IPalmoItemClient* group = ChildAt(m_pCurrentMenuRoot, secondaryIndex)) {
            if (IPalmoItemClient* child = ChildAt(group, index)) {
                ActivateItem(child);
                child->Release();
            }
            group->Release();
        }
        break;
    case 1010:
        // The bar asks which entry a tap chose and what comes next with an out
        // description; a choice it only reports (counted with its back entry) comes
        // again as that question.
        if (m_pSubMenuBar && outDescription) OnSettingCenterEntry(index, outDescription);
        break;
    default: break;
    }
    return 0;
}

void CTapdeckDlg::OnSettingCenterEntry(int index, void** outDescription) {
    IPalmoItemClient* child = ChildAt(m_pCurrentMenuRoot, index);
    if (!child) return;
    const int type = SettingTypeOf(child);
    if (child->IsActionEntry()) {
        if (ActivateItem(child) && type == kSettingMouseMode) RefreshSubMenuBarTexts();
        child->Release();
        return;
    }
    // A setting with choices: the bar opens them as its next level.
    SetCurrentMenuRoot(child);
    HoldSettingRoot(child);
    child->PopulateChildren(1);
    m_nSettingCenterItemType = type;
    *outDescription = MakeSettingLevel(child, type);
    if (type == kSettingDisplay) ShowScreenNumbers();
    child->Release();
}

void CTapdeckDlg::OnTextInput(int code, LPCWSTR text) {
    if (code != 100 && code != 1) return;
    // The confirmed text goes to the program under the pointer by the clipboard, once
    // the keyboard program has gone and that program is in front again.
    const bool onClipboard = PutOnClipboard(m_hWnd, text);
    if (m_hTextInputProgram) ::PostMessageW(m_hTextInputProgram, WM_TI_CLOSE, 0, 0);
    m_hTextInputProgram = nullptr;
    PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
    if (!onClipboard) {
        TdTrace("text not on the clipboard: nothing pasted");
        return;
    }
    m_nPendingPasteCode = code;
    SetTimer(TIMER_PASTE, kPasteDelayMs);
}

void CTapdeckDlg::PasteTextInput() {
    KillTimer(TIMER_PASTE);
    INPUT keys[4] = {};
    const WORD order[4][2] = {{VK_CONTROL, 0}, {'V', 0}, {VK_CONTROL, KEYEVENTF_KEYUP}, {'V', KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i][0];
        keys[i].ki.dwFlags = order[i][1];
    }
    const UINT sent = ::SendInput(4, keys, sizeof(INPUT));
    TdTrace("text pasted (%u keys)", sent);
    if (sent == 4 && m_nPendingPasteCode == 100) PostMessage(WM_INT_SEND_KEY, VK_RETURN, 0);
    m_nPendingPasteCode = 0;
}
