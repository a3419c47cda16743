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

#include <memory>

#include "DeviceRecords.h"
#include "LinkApi.h"
#include "LinkPacketHandler.h"
#include "LinkPackets.h"
#include "RcDeviceList.h"
#include "TouchPipeline.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "touchapi/PalmoraTouchApi.h"
#include "watcher/ConnectionWatcher.h"

// What the library object is made of besides its own state.
struct TouchManagerParts {
    std::unique_ptr<ILinkApi> link;          // required
    std::unique_ptr<CConnectionWatcher> watcher;  // null: no devices are watched
    const ITickClock* clock = nullptr;        // null: multimedia time; else outlives the object
    DWORD linkSettleMs = 100;                 // pause around opening and closing the link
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

    // Makes the library object: its window, the watcher bound to it (which runs the
    // first refresh) and the tick timer. Without a window the object still exists,
    // with no watcher and no timer. Null only when it cannot be allocated.
    static CTouchManager* Create(HWND clientWindow, UINT clientMessage, TouchManagerParts parts);
    // Ends the object. Called from inside the client's touch handler, it stops
    // everything at once but frees the object only when that delivery returns.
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
    int SelectedHardwareIndex() const { return m_selectedHardwareIndex; }
    const CTouchPipeline& Pipeline() const { return m_pipeline; }
    const CRcDeviceList& LinkDevices() const { return m_links; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    CTouchManager(HWND clientWindow, UINT clientMessage, TouchManagerParts parts);
    ~CTouchManager() override;

    void Start();
    // Stops everything the object does and drops the client; the object stays.
    void Shutdown();
    void StopWatcher();

    // Rebuilds the device records from the watcher's list; always leaves touch
    // handling stopped. notify: tell the client when it succeeded.
    void Refresh(bool notify);
    // Pairs the records with display adapters and monitors; true when every record
    // got its display.
    bool PairRecords();

    void OnConnectionChanged(WPARAM wParam, LPARAM lParam);
    void OnTick();
    const DeviceRecord* RecordOf(WORD id) const;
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
    int m_selectedHardwareIndex = -1;
    // Held while the records are rebuilt or destroyed (re-entrant for this thread).
    mutable CCriticalSection m_recordLock;
    bool m_unloading = false;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    bool m_shutDown = false;
    // Set when the object was destroyed while the client handled a touch event.
    bool m_deleteWhenDelivered = false;
};
