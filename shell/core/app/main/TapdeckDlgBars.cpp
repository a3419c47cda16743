// The bars of the main dialog: the main menu's float bar (folded to a round button,
// or open with the main menu's entries) and the sub-menu bars that open from its
// entries, with the deferred destruction of closed bars.
#include "TapdeckDlg.h"

#include <algorithm>

#include "TapdeckApp.h"
#include "Trace.h"
#include "bars/LayerBarSetting.h"
#include "imagecache/ImageCache.h"
#include "layers/LayerMaker.h"
#include "layers/LayerTemplate.h"
#include "menu/MainMenuItems.h"
#include "sysutil/Folders.h"

namespace {

// Colour scheme of a sub-menu bar by its menu id.
int SchemeOfMenu(int id) {
    switch (id) {
    case 1004: return 1;
    case 1005: return 2;
    case 1006: return 5;
    case 1010: return 3;
    case 1011: return 4;
    default: return 0;
    }
}

// The folder bar entries keep their pictures in.
CString BarFolder() { return GetMyDocumentsPath() + L"Tapdeck\\"; }

// What a tap on one of a setting's choices does, by the setting.
int32_t KindOfSettingLevel(int settingType) {
    switch (settingType) {
    case kSettingWireless: return kBarKindKeep;  // the gauges open over the bar
    case kSettingBrightness: return kBarKindMoveHighlight;  // the level stays for the next step
    default: return kBarKindReportAndBack;
    }
}

}  // namespace

CLayerBaseSetting* CTapdeckDlg::BarLayer(CLayerBarSetting* bar) { return bar; }

BOOL CTapdeckDlg::CreateMainMenu() {
    DestroyFloatBar();
    if (m_pMainMenuRoot) m_pMainMenuRoot->Release();
    auto* root = new CPalmoItemMainMenu(this, m_pSettings);
    root->AddRef();
    m_pMainMenuRoot = root;
    SetCurrentMenuRoot(root);

    const BAR_DESCRIPTOR description = {kBarTypeItems, kBarKindKeep, 0, static_cast<IPalmoItemClient*>(root), -1, -1};
    CStringArray titles;
    titles.Add(GetLanguageString(1));
    auto* made = new CLayerBarSetting(LayerRect(), m_pValueListener, IDD_LAYER_SETTING, &description, 1, &titles, this,
                                      1002, kBarModeFolded, BarFolder(), this, LayerScale());
    // Given before the window is made, the indicators' values are in its first drawing.
    SetBarIndicators(made);
    if (!OpenLayerInto(m_pFloatBar, made, this, LayerRect(), false)) {
        TdTrace("main-menu bar not made");
        return FALSE;
    }
    CLayerBarSetting* bar = m_pFloatBar;
    // The folded button's animations frame by frame: what a trace reader sees drawn.
    bar->SetFrameListener([](int frame, bool shown) {
        TdTrace("float button frame %d%s", frame, shown ? "" : " not shown");
    });
    bar->SetRowRestListener([](int row) { TdTrace("bar row %d at rest", row); });

    // Where the user left it, or in the middle of the monitor.
    const RECT dialog = LayerRect();
    RECT folded = {};
    bar->GetWindowRect(&folded);
    const int width = folded.right - folded.left, height = folded.bottom - folded.top;
    CXmlProfile& profile = TapdeckApp()->m_profile;
    const int x = profile.GetInt(L"MainMenuFloat", L"Float_X", ((dialog.right - dialog.left) - width) / 2);
    const int y = profile.GetInt(L"MainMenuFloat", L"Float_Y", ((dialog.bottom - dialog.top) - height) / 2);
    bar->SetFoldedPosition({dialog.left + x, dialog.top + y});

    m_floatBarDrag.Attach(&dialog, bar);
    m_floatBarDrag.m_pParent = this;
    TdTrace("main-menu bar made");
    return TRUE;
}

void CTapdeckDlg::DestroyFloatBar() {
    if (!m_pFloatBar) return;
    CLayerBarSetting* bar = m_pFloatBar;
    m_pFloatBar = nullptr;
    m_floatBarDrag.Attach(nullptr, nullptr);
    bar->DestroyWhenIdle();
}

BOOL CTapdeckDlg::OpenItemMenu(IPalmoItemClient* item, int id) {
    CloseSubMenuBar();
    SetCurrentMenuRoot(item);
    if (!item) return FALSE;
    const BAR_DESCRIPTOR description = {kBarTypeItems, kBarKindKeep, SchemeOfMenu(id), item, -1, -1};
    CStringArray titles;
    titles.Add(item->GetCaption());
    auto* bar = new CLayerBarSetting(LayerRect(), m_pValueListener, IDD_LAYER_SETTING, &description, 1, &titles, this,
                                     id, id == 1005 ? kBarModeTwoRows : kBarModeOneRow, BarFolder(), this, LayerScale());
    SetBarIndicators(bar);  // before the window is made: in its first drawing
    if (!OpenLayerInto(m_pSubMenuBar, bar, this, LayerRect())) return FALSE;
    bar->SetRowRestListener([](int row) { TdTrace("bar row %d at rest", row); });
    if (id == 1010) {
        HoldSettingRoot(item);
        m_nSettingCenterItemType = 0;
    }
    return TRUE;
}

void CTapdeckDlg::CloseSubMenuBar() {
    m_deferredBars.DestroyIdle(false);
    ForgetSettingRoots();
    // Hidden now, destroyed later: it may be in the middle of telling the dialog of a choice.
    m_deferredBars.Add(m_pSubMenuBar);
    m_pSubMenuBar = nullptr;
}

int CTapdeckDlg::FloatBarMode() const { return m_pFloatBar ? m_pFloatBar->GetBarMode() : 0; }

void CTapdeckDlg::ShowFloatBarFolded() {
    if (!m_pFloatBar) return;
    if (m_pFloatBar->GetBarMode() != kBarModeFolded) m_pFloatBar->SetBarMode(kBarModeFolded);
    m_pFloatBar->StartShowAnimation();
}

void CTapdeckDlg::ShowFloatBarOpen() {
    if (!m_pFloatBar) return;
    if (m_pFloatBar->GetBarMode() == kBarModeFolded) m_pFloatBar->SetBarMode(kBarModeOneRow);
    if (IsLayerShown(m_pFloatBar)) {
        m_pFloatBar->Redraw(FALSE, FALSE, 0);
        return;
    }
    // Hidden (the menu hides every layer first): its show draws it, once.
    m_pFloatBar->DrawWhenShown();
    m_pFloatBar->ShowWindow(SW_SHOWNA);
}

void CTapdeckDlg::HideFloatBar(bool fade) {
    if (!m_pFloatBar) return;
    if (fade) m_pFloatBar->StartHideAnimation();
    else HideLayer(m_pFloatBar);
}

void CTapdeckDlg::OnFloatBarTouch(int phase, int gesture) {
    if (!m_pFloatBar) return;
    const int mode = m_pFloatBar->GetBarMode();
    if (m_nMenuState == 1002 && mode != kBarModeFolded) {
        LayerTouch(m_pFloatBar, phase, gesture);
        return;
    }
    if (m_nMenuState != 1001 || mode != kBarModeFolded) return;
    // The folded button follows the finger; a tap opens the main menu.
    switch (phase) {
    case 0:
        m_floatBarDrag.BeginDrag(m_motion.x, m_motion.y);
        KillTimer(TIMER_HIDE_FLOAT_BAR);
        break;
    case 1: {
        POINT offset = {};
        m_floatBarDrag.DragTo(&offset, m_motion.x, m_motion.y);
        CXmlProfile& profile = TapdeckApp()->m_profile;
        profile.WriteInt(L"MainMenuFloat", L"Float_X", offset.x);
        profile.WriteInt(L"MainMenuFloat", L"Float_Y", offset.y);
        break;
    }
    default:
        if (gesture == GESTURE_TAP) {
            m_pFloatBar->PrepareCloseAnimation();
            TdTrace("float button pressed");
        }
        TapdeckApp()->SaveProfile();
        SetTimer(TIMER_HIDE_FLOAT_BAR, 3000);
        break;
    }
}

void CTapdeckDlg::SetBarIndicators(CLayerBarSetting* bar) {
    if (!bar) return;
    bar->SetIndicatorValue(0, BrightnessIndicator());
    bar->SetIndicatorValue(1, BatteryIndicator());
    bar->SetIndicatorValue(2, -1);
}

void CTapdeckDlg::SetBarsIndicator(int index, int value) {
    if (m_pFloatBar) m_pFloatBar->SetIndicatorValue(index, value);
    if (m_pSubMenuBar) m_pSubMenuBar->SetIndicatorValue(index, value);
}

void CTapdeckDlg::RefreshSubMenuBarTexts() {
    if (m_pSubMenuBar) m_pSubMenuBar->RefreshSubBars();
}

void CTapdeckDlg::RefreshBarTexts() {
    RefreshSubMenuBarTexts();
    if (m_pFloatBar) m_pFloatBar->RefreshSubBars();
}

void CTapdeckDlg::ResetFloatBarSubBars() {
    if (m_pFloatBar) m_pFloatBar->ResetSubBars();
}

void CTapdeckDlg::HideSubMenuBar() {
    if (m_pSubMenuBar) HideLayer(m_pSubMenuBar);
}

void CTapdeckDlg::ShowSubMenuBar() {
    if (!m_pSubMenuBar) return;
    m_pSubMenuBar->ShowWindow(SW_SHOWNA);
    m_pSubMenuBar->Redraw(FALSE, FALSE, 0);
}

void CTapdeckDlg::MoveBars(const RECT& r) {
    if (m_pFloatBar) {
        m_pFloatBar->MoveTo(r);
        m_floatBarDrag.Attach(&r, m_pFloatBar);
    }
    if (m_pSubMenuBar) m_pSubMenuBar->MoveTo(r);
}

void CTapdeckDlg::RemoveEntryFromSubMenuBar(IPalmoItemClient* item) {
    if (m_pSubMenuBar) m_pSubMenuBar->RemoveEntry(item);
}

void* CTapdeckDlg::MakeSettingLevel(IPalmoItemClient* setting, int settingType) {
    HGLOBAL block = ::GlobalAlloc(GPTR, sizeof(BAR_DESCRIPTOR));
    if (!block) return nullptr;
    const INT_PTR value = setting->GetValue();
    auto* next = static_cast<BAR_DESCRIPTOR*>(block);
    *next = {kBarTypeItems, KindOfSettingLevel(settingType), 0, setting, value >= 0 ? static_cast<int32_t>(value) : -1, -1};
    return block;
}

void CTapdeckDlg::HoldSettingRoot(IPalmoItemClient* root) {
    if (!root || FindSettingRoot(reinterpret_cast<WPARAM>(root))) return;
    root->AddRef();
    m_settingRoots.push_back(root);
}

IPalmoItemClient* CTapdeckDlg::FindSettingRoot(WPARAM value) const {
    const auto it = std::find(m_settingRoots.begin(), m_settingRoots.end(), reinterpret_cast<IPalmoItemClient*>(value));
    return it == m_settingRoots.end() ? nullptr : *it;
}

void CTapdeckDlg::ForgetSettingRoots() {
    std::vector<IPalmoItemClient*> roots;
    roots.swap(m_settingRoots);
    for (IPalmoItemClient* root : roots) root->Release();
}
