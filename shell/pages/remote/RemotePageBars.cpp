/*
 * Keeps three root items for the life of the page and builds a bar layer on one of them each time
 * a bar is opened. Create must run first, since Open refuses without a root and the event sink.
 * Touches, moves and indicator values are passed on to the open layers in m_bars, while closed
 * layers wait in m_closed until they can be destroyed. A choice comes back as a selection record:
 * FindSelection matches and copies it, and RunChoice sends it through the sink, whose owner is
 * this object, so that OnItemSelected can activate the entry.
 */
#include "remote/RemotePageBars.h"

#include "bars/LayerBarSetting.h"
#include "items/BarUiItem.h"
#include "items/ItemChildren.h"
#include "layers/LayerMaker.h"
#include "layers/LayerTemplate.h"
#include "settings/TdSetting.h"
#include "sysutil/Folders.h"
#include "tasks/AppManItem.h"

namespace {

// This array and the next two are indexed by Bar, so their order must follow the enum.
// OnItemSelected also searches this one backwards, from bar id to root: 1205 is found at 2, the
// power root.
constexpr int kBarIds[CRemotePageBars::kBarCount] = {CRemotePageBars::kTasksBarId, CRemotePageBars::kLauncherBarId,
                                                     CRemotePageBars::kPowerBarId};
constexpr int kSchemes[CRemotePageBars::kBarCount] = {4, 1, 0};
constexpr int kTitles[CRemotePageBars::kBarCount] = {10, 2, 9};
constexpr int kPowerImage = 22600;

CString Title(IPalmoItemServer* server, int id) {
    // Without a server or a string for the id, the title is empty.
    const LPCWSTR text = server ? server->GetLanguageString(id) : nullptr;
    return text ? CString(text) : CString();
}

}  // namespace

CRemotePageBars::CRemotePageBars(CWnd* page, IPalmoItemServer* server, double scale)
    : m_pPage(page), m_pServer(server), m_dScale(scale) {}

CRemotePageBars::~CRemotePageBars() { DestroyAll(); }

void CRemotePageBars::Create() {
    // The sink marks the object as created, so a second call changes nothing; DestroyAll clears
    // it, after which Create can build everything anew.
    if (m_pSink) return;
    m_pSink = new CSettingEventHandler(static_cast<ISettingLayerOwner*>(this));
    m_pSink->AddRef();
    // The launcher starts programs on the touch monitor when there is no TV screen.
    const CTdSetting* settings = CTdSetting::Instance();
    // Without settings the launcher takes the TV mode, the same as when a TV screen is free.
    const int launcherMode = settings && settings->m_bNoFreeTvScreen ? kAppManLauncher : kAppManLauncherOnTv;
    IPalmoItemClient* tasks =
        new CPalmoItemAppMan(Title(m_pServer, kTitles[kTasks]), -1, 0, kAppManTaskBar, 0, kTasksBarId, nullptr, m_pServer);
    IPalmoItemClient* launcher = new CPalmoItemAppMan(Title(m_pServer, kTitles[kLauncher]), -1, 0, launcherMode, 0,
                                                      kLauncherBarId, nullptr, m_pServer);
    IPalmoItemClient* power = new CPalmoItemBarUi(
        MakeBarUiInit(m_pServer, kPowerImage, 0, Title(m_pServer, kTitles[kPower]), 0, kPowerBarId));
    // Must be in Bar order, because the position becomes the index in m_roots. The reference added
    // for each item is the one DestroyAll releases.
    IPalmoItemClient* made[kBarCount] = {tasks, launcher, power};
    for (int i = 0; i < kBarCount; ++i) {
        made[i]->AddRef();
        m_roots[i] = made[i];
    }
}

bool CRemotePageBars::Open(Bar bar, const RECT& layerRect) {
    // Cleaning up before Close means the layer being replaced is only parked here and is destroyed
    // by a later clean-up at the earliest. The old bar is closed even when opening the new one
    // then fails.
    m_closed.DestroyIdle(false);
    Close(bar);
    IPalmoItemClient* root = m_roots[bar];
    if (!root || !m_pSink) return false;
    root->PopulateChildren(1);
    const BAR_DESCRIPTOR description = {kBarTypeItems, kBarKindReport, kSchemes[bar], root, -1, -1};
    CStringArray titles;
    titles.Add(root->GetCaption());
    auto* layer = new CLayerBarSetting(layerRect, m_pSink, IDD_LAYER_SETTING, &description, 1, &titles, m_pPage,
                                       kBarIds[bar], kBarModeTopRow, GetMyDocumentsPath() + L"Tapdeck\\", nullptr,
                                       m_dScale);
    // Disabled: touches arrive through the page.
    if (!OpenLayer(layer, m_pPage, layerRect)) {
        // The layer has not been entered in m_bars yet, so nothing else would delete it.
        delete layer;
        return false;
    }
    // A new layer has missed earlier SetIndicatorValues calls, so the stored values are replayed;
    // they are -1 until the first such call.
    for (int i = 0; i < 3; ++i) layer->SetIndicatorValue(i, m_indicators[i]);
    m_bars[bar] = layer;
    return true;
}

void CRemotePageBars::Close(Bar bar) {
    // CloseAll comes here for every slot, so Add is also handed null for a bar that is not open.
    m_closed.Add(m_bars[bar]);
    m_bars[bar] = nullptr;
}

void CRemotePageBars::CloseAll() {
    // Bars closed earlier and idle since go now; those closed here stay until idle.
    m_closed.DestroyIdle(false);
    for (int i = 0; i < kBarCount; ++i) Close(static_cast<Bar>(i));
}

void CRemotePageBars::DestroyAll() {
    for (IPalmoItemClient*& root : m_roots) {
        if (root) root->Release();
        root = nullptr;
    }
    CloseAll();
    m_closed.DestroyIdle(true);
    // The sink goes last because the layers were built with it. Every pointer is reset, so the
    // destructor can run this again after an explicit call.
    if (m_pSink) m_pSink->Release();
    m_pSink = nullptr;
}

bool CRemotePageBars::HasOpenBar() const {
    for (CLayerBarSetting* layer : m_bars) {
        if (layer) return true;
    }
    return false;
}

bool CRemotePageBars::OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) {
    for (CLayerBarSetting* layer : m_bars) {
        if (!layer) continue;
        layer->OnTouch(x, y, phase, gesture, dx, dy, vx, vy);
        // True means that a bar was open and got the touch, not that it made use of it; later open
        // bars do not see it.
        return true;
    }
    return false;
}

void CRemotePageBars::MoveTo(const RECT& layerRect) {
    for (CLayerBarSetting* layer : m_bars) {
        if (layer) layer->MoveTo(layerRect);
    }
}

void CRemotePageBars::SetIndicatorValues(const int values[3]) {
    // Stored even when no bar is open, so that Open can pass the values to later layers.
    for (int i = 0; i < 3; ++i) m_indicators[i] = values[i];
    for (CLayerBarSetting* layer : m_bars) {
        if (!layer) continue;
        for (int i = 0; i < 3; ++i) layer->SetIndicatorValue(i, values[i]);
    }
}

bool CRemotePageBars::FindSelection(LPARAM lParam, BAR_SELECTION* out) const {
    // A window message may come from anywhere: only a record of a bar of this page is read.
    for (CLayerBarSetting* layer : m_bars) {
        // The addresses are compared without following lParam. Only open bars count, so the record
        // has to be looked up before the bars are closed; the copy in out stays usable afterwards,
        // and out is left untouched when nothing matches.
        if (layer && lParam == reinterpret_cast<LPARAM>(&layer->GetSelection())) {
            *out = layer->GetSelection();
            return true;
        }
    }
    return false;
}

void CRemotePageBars::RunChoice(const BAR_SELECTION& selection) {
    // Does nothing once DestroyAll has dropped the sink.
    if (m_pSink) m_pSink->OnItemSelected(selection.barId, selection.choice, selection.entryIndex, nullptr, nullptr, nullptr);
}

void CRemotePageBars::OnItemSelected(int eventId, int, int, int entryIndex, int*, void**) {
    IPalmoItemClient* root = nullptr;
    for (int i = 0; i < kBarCount; ++i) {
        if (kBarIds[i] == eventId) root = m_roots[i];
    }
    // ChildAt hands over a reference, which is released only after the entry has been activated.
    IPalmoItemClient* entry = ChildAt(root, entryIndex);
    ActivateItem(entry);
    if (entry) entry->Release();
}
