// The bars of the main dialog: the main menu's float bar (folded to a round button,
// or open with the main menu's entries) and the sub-menu bars that open from its
// entries, with the deferred destruction of closed bars.
#include "TapdeckDlg.h"

#include <algorithm>

#include "LayerMaker.h"
#include "TapdeckApp.h"
#include "Trace.h"

BOOL CTapdeckDlg::CreateMainMenu() {
    TdTrace("no main-menu bar in this build");
    return FALSE;
}

BOOL CTapdeckDlg::OpenItemMenu(IPalmoItemClient*, int) {
    CloseSubMenuBar();
    return FALSE;
}

void CTapdeckDlg::CloseSubMenuBar() {
    DestroyDeferredBars(false);
    ForgetSettingRoots();
}

CLayerBaseSetting* CTapdeckDlg::BarLayer(CLayerBarSetting*) { return nullptr; }
void CTapdeckDlg::DestroyFloatBar() {}
void CTapdeckDlg::DestroyDeferredBars(bool) {}
void CTapdeckDlg::ShowFloatBarFolded() {}
void CTapdeckDlg::ShowFloatBarOpen() {}
void CTapdeckDlg::HideFloatBar(bool) {}
int CTapdeckDlg::FloatBarMode() const { return 0; }
void CTapdeckDlg::OnFloatBarTouch(int, int) {}
void CTapdeckDlg::SetBarIndicators(CLayerBarSetting*) {}
void CTapdeckDlg::SetBarsIndicator(int, int) {}
void CTapdeckDlg::RefreshSubMenuBarTexts() {}
void CTapdeckDlg::RefreshBarTexts() {}
void CTapdeckDlg::ResetFloatBarSubBars() {}
void CTapdeckDlg::HideSubMenuBar() {}
void CTapdeckDlg::ShowSubMenuBar() {}
void CTapdeckDlg::MoveBars(const RECT&) {}
void CTapdeckDlg::RemoveEntryFromSubMenuBar(IPalmoItemClient*) {}
void* CTapdeckDlg::MakeSettingLevel(IPalmoItemClient*, int) { return nullptr; }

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
