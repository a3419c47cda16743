// CRemotePageBars: the three bars the remote-control page opens from its keypad: the
// launcher list (button 1), the running tasks (button 2) and the power entries
// (button 5). Each is a bar of its own root item along the page's top, reporting a
// chosen entry to the page (WM_INT_BAR_CHOICE with its selection record); the page
// closes the bars and this object runs the entry. A closed bar is hidden and kept
// until it is idle, since it may be the one telling of the choice.
#pragma once

#include <windows.h>

#include "bars/BarTypes.h"
#include "bars/ClosedBars.h"
#include "comobj/SettingEventHandler.h"
#include "itemserver/PalmoItemClient.h"
#include "itemserver/PalmoItemServer.h"

class CLayerBarSetting;
class CWnd;

class CRemotePageBars : private ISettingLayerOwner {
public:
    enum Bar : int { kTasks = 0, kLauncher = 1, kPower = 2, kBarCount = 3 };
    static constexpr int kTasksBarId = 1200;
    static constexpr int kLauncherBarId = 1004;
    static constexpr int kPowerBarId = 1205;

    // page: the bars' parent window; server: what the bars' entries ask (the page).
    CRemotePageBars(CWnd* page, IPalmoItemServer* server, double scale);
    ~CRemotePageBars();
    CRemotePageBars(const CRemotePageBars&) = delete;
    CRemotePageBars& operator=(const CRemotePageBars&) = delete;

    // The root items and the event sink; done once the page's window exists.
    void Create();
    // Opens a bar over the layer rectangle (closing it first when open).
    bool Open(Bar bar, const RECT& layerRect);
    void CloseAll();
    // Drops everything: roots, sink, open and closed bars.
    void DestroyAll();
    bool HasOpenBar() const;
    // A touch goes to the first open bar (tasks, launcher, power); false when none is open.
    bool OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy);
    void MoveTo(const RECT& layerRect);
    // The three small indicators of every bar, now and of those opened later.
    void SetIndicatorValues(const int values[3]);
    // The selection record lParam names, when it is one of the open bars' records.
    bool FindSelection(LPARAM lParam, BAR_SELECTION* out) const;
    // Runs the chosen entry through the event sink, as the bar reported it.
    void RunChoice(const BAR_SELECTION& selection);

    CLayerBarSetting* GetBar(Bar bar) const { return m_bars[bar]; }
    IPalmoItemClient* GetRoot(Bar bar) const { return m_roots[bar]; }

private:
    // ISettingLayerOwner
    int OnValueChanged(int, int) override { return 0; }
    void OnItemSelected(int eventId, int index, int choiceOrRow, int entryIndex, int* inOut,
                        void** outDescriptor) override;
    void* OnQueryValue(int, int*) override { return nullptr; }

    // Hides the bar and keeps it until it is idle.
    void Close(Bar bar);

    CWnd* m_pPage;
    IPalmoItemServer* m_pServer;
    double m_dScale;
    CSettingEventHandler* m_pSink = nullptr;
    IPalmoItemClient* m_roots[kBarCount] = {};
    CLayerBarSetting* m_bars[kBarCount] = {};
    CClosedBars m_closed;
    int m_indicators[3] = {-1, -1, -1};
};
