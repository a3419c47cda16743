// CTouchManager: the one library object of PalmoraTouchApi. A hidden message-only
// window ("TouchManager") on the thread that called PMR_Touch_Init; every export
// works on it and all of the library's work happens in its message handlers.
//
// It keeps the device records of the last refresh, binds the device link library
// while touch handling runs, feeds the link's packets through the touch pipeline,
// sends the resulting touch events to the client window and posts every other client
// code there.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "DeviceRecords.h"
#include "LinkApi.h"
#include "LinkPacketHandler.h"
#include "LinkPackets.h"
#include "RcDeviceList.h"
#include "PMRVaruHelper.h"
#include "TouchPipeline.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "monitors/MonitorList.h"
#include "touchapi/PalmoraTouchApi.h"
#include "usbtree/PalmoraHardware.h"
#include "watcher/ConnectionWatcher.h"

// What the library object is made of besides its own state.
struct TouchManagerParts {
    std::unique_ptr<ILinkApi> link;          // required
    std::unique_ptr<CConnectionWatcher> watcher;  // null: no devices are watched
    const ITickClock* clock = nullptr;        // null: multimedia time; else outlives the object
    DWORD linkSettleMs = 100;                 // pause around opening and closing the link
    // Binds the display control library; called at every pairing that finds display
    // adapters. Null, or a null result: there is no display control library.
    std::function<std::unique_ptr<IVaruApi>()> bindDisplayLibrary;
    // How long a pairing waits for the display control library to announce a display
    // for every touch device.
    DWORD displayWaitMs = 10000;
};

class CTouchManager final : public CWnd, private ITouchEventSink, private IClientNotifier {
public:
    // Messages of the manager window; none leaves the library.
    static constexpr UINT WM_PMR_LINK_NOTIFY = 0x80E1;  // from the device link library
    static constexpr UINT WM_PMR_LINK_BOUND = 0x80E2;   // the link list after binding
    static constexpr UINT WM_PMR_VARU_HELPER = 0x80E4;  // the display binding
    static constexpr UINT_PTR kTickTimer = 2111;
    static constexpr UINT kTickMs = 200;
    static constexpr UINT_PTR kUnloadTimer = 2113;
    static constexpr UINT kUnloadPollMs = 1000;
    // The display wait looks at its messages at least this often.
    static constexpr DWORD kDisplayWaitRoundMs = 30;

    // Makes the library object, not started yet; null when it cannot be allocated.
    static CTouchManager* Create(HWND clientWindow, UINT clientMessage, TouchManagerParts parts);
    // Makes its window, the watcher bound to it (which runs the first refresh) and the
    // tick timer. Without a window the object still exists, with no watcher and no
    // timer.
    void Start();
    // From now on nothing is refreshed, and a refresh that runs ends early. For an
    // object that is to be ended while Start still runs (the first refresh lets the
    // client's messages through while it waits for the displays).
    void StopRefreshing() { m_unloading = true; }
    // Ends the object. Called from a client handler that runs below one of the
    // object's own frames (a touch delivery, or the messages a refresh lets through
    // while it waits for the displays), it stops everything at once but frees the
    // object only when that frame has unwound.
    static void Destroy(CTouchManager* manager);

    // --- the exports' work; results as the exports give them ---
    int GetNumDevice(int* count) const;
    int GetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info) const;
    int StartHandle();
    int StopHandle();
    int RequestPrepareUnload();
    int GetCurTouchInfo(WORD id, int* longPress, int* moved, int* swipeDirection, int* fewEvents) const;
    int GetCurrentMotionsTrack(WORD id, CDWordArray* directions, CDWordArray* distances, CDWordArray* counts) const;
    int ReleaseCurrentMotionsTrack(WORD id, CDWordArray* directions, CDWordArray* distances,
                                   CDWordArray* counts) const;
    int SelectDevice(WORD id);
    int RequestScreenFlipState(WORD id);
    int RequestScreenFlip(WORD id);
    int GetScreenRotate(WORD id, int* rotation) const;
    int SetScreenRotate(WORD id, int rotation);
    int GetTurnOnState(WORD id, int* state) const;
    int SetTurnOnState(WORD id, int on);
    int GetDisplayMode(WORD id, int* mode) const;
    int SetDisplayMode(WORD id, int mode);
    int SetAsPrimary(WORD id);
    int GetBrRange(WORD id, int* minimum, int* maximum, int* step) const;
    int GetBr(WORD id, int* value) const;
    int SetBr(WORD id, int value);
    // The hardware requests; on: the backlight state of SetBacklight.
    int SendHardwareRequest(WORD id, linkpackets::HardwareRequest request, bool on = false);

    // --- state, for the library's own checks ---
    bool IsHandling() const { return m_handling; }
    bool IsUnloading() const { return m_unloading; }
    bool IsRefreshing() const { return m_refreshing; }
    int SelectedHardwareIndex() const { return m_selectedHardwareIndex; }
    const CTouchPipeline& Pipeline() const { return m_pipeline; }
    const CRcDeviceList& LinkDevices() const { return m_links; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    CTouchManager(HWND clientWindow, UINT clientMessage, TouchManagerParts parts);
    ~CTouchManager() override;

    // Stops everything the object does and drops the client; the object stays.
    void Shutdown();
    // Stops watching for devices and lets the USB tree go.
    void StopWatching();

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Rebuilds the device records from the watcher's list; always leaves touch
    // handling stopped. notify: tell the client when it succeeded. A refresh asked
    // for while one runs (the display wait lets messages through) runs at the next
    // tick after it.
    void Refresh(bool notify);
    // Pairs the records with display adapters and monitors; true when every record
    // got its display.
    bool PairRecords();
    bool PairRecord(DeviceRecord& record);
    // Makes a new display binding for the adapters of the USB tree and waits for its
    // displays; the old binding stays when there are no adapters.
    void RebuildDisplayBinding();
    // Lets this thread's messages through until the display control library has
    // announced a display for every record, for at most the display wait.
    void WaitForDisplays();
    // Dispatches the messages waiting in this thread's queue; false when a quit
    // message came (it is posted again for the client's own loop).
    bool DispatchWaitingMessages();
    RECT MonitorRectOf(const CString& displayName) const;

    void OnConnectionChanged(WPARAM wParam, LPARAM lParam);
    void OnDisplayBindingMessage(WPARAM wParam, LPARAM lParam);
    void OnDisplayPropertyChanged(int displayId);
    void OnTick();
    const DeviceRecord* RecordOf(WORD id) const;
    // The display of a device (its record's adapter text in a display's device
    // string), when the display control library is there; else null.
    const PMR_VARU_DEVICE* DisplayOf(WORD id) const;
    // The display control library; only once DisplayOf found a display.
    IVaruApi& DisplayApi() const { return *m_displays->Api(); }
    // 1 when the device's display is upside down (rotation 3), else 0.
    WORD IsFlipped(WORD id) const;
    WORD IdOfHardware(int hardwareIndex) const { return m_pipeline.Hardware().DeviceIdOf(hardwareIndex); }
    int HardwareOfId(WORD id) const { return m_pipeline.Hardware().HardwareIndexOf(id); }

    // ITouchEventSink: start, move and end go to the client by SendMessage, so the
    // event block on our stack is valid while the client reads it.
    void OnTouchEvent(UINT code, PMR_TOUCH_EVENT& event) override;
    // IClientNotifier
    void PostToClient(UINT code, LPARAM lParam) override;

    HWND m_clientWindow;
    UINT m_clientMessage;
    bool m_handling = false;
    std::unique_ptr<ILinkApi> m_link;
    std::unique_ptr<CConnectionWatcher> m_watcher;
    CMultimediaClock m_multimediaClock;
    CTouchPipeline m_pipeline;
    CRcDeviceList m_links;
    CLinkPacketHandler m_linkHandler;
    CDeviceRecords m_records;
    std::unique_ptr<CPalmoraHardware> m_usbTree;     // null after prepare-unload
    std::function<std::unique_ptr<IVaruApi>()> m_bindDisplayLibrary;
    std::unique_ptr<CPMRVaruHelper> m_displays;      // null until a pairing found adapters
    DWORD m_displayWaitMs;
    int m_displayAnnouncements = 0;  // of the current binding, since it was made
    CMonitorList m_monitors;
    int m_selectedHardwareIndex = -1;
    // Held while the records are rebuilt or destroyed (re-entrant for this thread).
    mutable CCriticalSection m_recordLock;
    bool m_unloading = false;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    bool m_shutDown = false;
    // Frames of this object's window procedure on the stack; the object is freed
    // only when the last one has returned.
    int m_depth = 0;
    bool m_deleteWhenUnwound = false;
};
