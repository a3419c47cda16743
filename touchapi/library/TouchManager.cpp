#include "TouchManager.h"

#include <new>

#include "HardwarePositions.h"

using linkpackets::HardwareRequest;

namespace {

// The range of the manager window's own messages.
constexpr UINT kFirstInternalMessage = 0x80E0;
constexpr UINT kLastInternalMessage = 0x80E4;

bool IsInternalMessage(UINT message) {
    return message >= kFirstInternalMessage && message <= kLastInternalMessage;
}

// Every part of the library posts its messages or sends them on this thread; a sent
// one from elsewhere (another thread or process that found the window) is not ours.
bool SentFromElsewhere() { return InSendMessageEx(nullptr) != ISMEX_NOSEND; }

}  // namespace

CTouchManager* CTouchManager::Create(HWND clientWindow, UINT clientMessage, TouchManagerParts parts) {
    if (!parts.link) return nullptr;
    auto* manager = new (std::nothrow) CTouchManager(clientWindow, clientMessage, std::move(parts));
    if (manager) manager->Start();
    return manager;
}

void CTouchManager::Destroy(CTouchManager* manager) {
    if (!manager) return;
    manager->Shutdown();
    // The client's handler runs below one of our frames: free the object once that
    // frame has returned.
    if (manager->m_pipeline.IsDelivering())
        manager->m_deleteWhenDelivered = true;
    else
        delete manager;
}

CTouchManager::CTouchManager(HWND clientWindow, UINT clientMessage, TouchManagerParts parts)
    : m_clientWindow(clientWindow),
      m_clientMessage(clientMessage),
      m_link(std::move(parts.link)),
      m_watcher(std::move(parts.watcher)),
      m_pipeline(parts.clock ? *parts.clock : m_multimediaClock),
      m_links(*m_link, parts.linkSettleMs),
      m_linkHandler(*m_link, m_pipeline, *this) {
    m_pipeline.SetEventSink(this);
}

CTouchManager::~CTouchManager() { Shutdown(); }

void CTouchManager::Start() {
    if (!CreateMessageOnly(L"TouchManager")) {
        m_watcher.reset();
        return;
    }
    // The watcher lists the devices now and asks for the first refresh, which runs
    // inside this call: the device list is ready when PMR_Touch_Init returns.
    if (m_watcher) m_watcher->Bind(m_hWnd);
    SetTimer(kTickTimer, kTickMs);
}

void CTouchManager::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_unloading = true;
    if (m_hWnd) {
        KillTimer(kTickTimer);
        KillTimer(kUnloadTimer);
    }
    StopWatcher();
    {
        CSingleLock lock(&m_recordLock, TRUE);
        m_records.Clear();
        m_pipeline.StopHandling();
    }
    // Nothing more reaches the client, also from a delivery still running.
    m_clientWindow = nullptr;
    m_clientMessage = 0;
    m_links.Unbind();
    m_links.DropNotifications();
    m_handling = false;
}

void CTouchManager::StopWatcher() {
    if (!m_watcher) return;
    m_watcher->Stop();
    m_watcher.reset();
}

// --- refresh ---

void CTouchManager::Refresh(bool notify) {
    m_refreshing = true;
    CSingleLock lock(&m_recordLock, TRUE);
    m_records.Clear();
    if (m_unloading) {
        lock.Unlock();
        m_refreshing = false;
        return;
    }
    StopHandle();
    if (m_watcher)
        m_records.CreateFrom(m_watcher->GetDevices(), m_watcher->GetCounts());
    else
        m_records.CreateFrom({}, TouchDeviceCounts{});
    const bool paired = PairRecords();
    lock.Unlock();
    if (!paired)
        PostToClient(PMRNOTI_REFRESH_FAILED, PmrMakeClientLParam(IdOfHardware(m_selectedHardwareIndex), 0));
    else if (notify && !m_unloading)
        PostToClient(PMRNOTI_DEVICELIST_CHANGED, 0);
    m_refreshing = false;
}

bool CTouchManager::PairRecords() {
    // No display binding exists yet: the records stay without adapter, display and
    // rectangle, which is not a failure.
    return true;
}

// --- window ---

LRESULT CTouchManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsInternalMessage(message) && SentFromElsewhere()) return 0;
    switch (message) {
    case PMR_CONNECTION_CHANGED:
        OnConnectionChanged(wParam, lParam);
        return 0;
    case WM_PMR_LINK_NOTIFY:
        if (!m_shutDown) m_linkHandler.OnLinkNotify(wParam, m_selectedHardwareIndex);
        if (m_deleteWhenDelivered && !m_pipeline.IsDelivering()) delete this;
        return 0;
    case WM_PMR_LINK_BOUND:
    case WM_PMR_VARU_HELPER:
        return 0;
    case WM_DEVICECHANGE:
        if (!m_unloading && m_watcher) m_watcher->OnDeviceChange(wParam, lParam);
        return TRUE;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CTouchManager::OnConnectionChanged(WPARAM wParam, LPARAM lParam) {
    if (wParam != PMR_CONNECTION_CHANGED_CODE || m_unloading) return;
    if (lParam == 1)
        m_refreshPending = true;
    else
        Refresh(false);
}

void CTouchManager::OnTimer(UINT_PTR id) {
    if (id == kTickTimer) {
        OnTick();
    } else if (id == kUnloadTimer) {
        if (m_refreshing) return;
        KillTimer(kUnloadTimer);
        PostToClient(PMRNOTI_SAFE_TO_UNLOAD_API, 0);
    } else {
        CWnd::OnTimer(id);
    }
}

void CTouchManager::OnTick() {
    if (m_unloading) return;
    if (m_watcher) m_watcher->OnTick();
    if (m_refreshPending) {
        m_refreshPending = false;
        Refresh(true);
    }
}

void CTouchManager::OnTouchEvent(UINT code, PMR_TOUCH_EVENT& event) {
    if (m_clientWindow && m_clientMessage)
        ::SendMessageW(m_clientWindow, m_clientMessage, code, reinterpret_cast<LPARAM>(&event));
}

void CTouchManager::PostToClient(UINT code, LPARAM lParam) {
    if (m_clientWindow && m_clientMessage) ::PostMessageW(m_clientWindow, m_clientMessage, code, lParam);
}

const DeviceRecord* CTouchManager::RecordOf(WORD id) const {
    return id == 0 ? nullptr : m_records.FindById(id);
}

// --- exports: devices and touch handling ---

int CTouchManager::GetNumDevice(int* count) const {
    if (!count) return PMR_NULL_POINTER;
    *count = static_cast<int>(m_records.Count());
    return PMR_OK;
}

int CTouchManager::GetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info) const {
    if (!info) return PMR_NULL_POINTER;
    // Compared unsigned, so a negative index fails too.
    const DeviceRecord* record = m_records.At(static_cast<unsigned>(index));
    if (!record) return PMR_FAILED;
    FillDeviceInfo(*record, *info);
    return PMR_OK;
}

int CTouchManager::StartHandle() {
    if (m_handling) return PMR_ALREADY_HANDLING;
    if (!m_hWnd) return PMR_FAILED;
    m_selectedHardwareIndex = -1;
    m_links.Bind(m_hWnd, WM_PMR_LINK_NOTIFY, WM_PMR_LINK_BOUND);
    if (m_links.Count() == 0) return PMR_FAILED;
    {
        CSingleLock lock(&m_recordLock, TRUE);
        m_pipeline.StartHandling(BuildHardwarePositions(m_links, m_records));
    }
    m_handling = true;
    return PMR_OK;
}

int CTouchManager::StopHandle() {
    m_links.Unbind();
    // Safe from inside a touch event: a running tracker finishes its delivery first.
    m_pipeline.StopHandling();
    m_handling = false;
    m_linkHandler.ForgetDockingPosition();
    return PMR_OK;
}

int CTouchManager::RequestPrepareUnload() {
    m_unloading = true;
    if (m_hWnd) KillTimer(kTickTimer);
    StopWatcher();
    if (m_refreshing && m_hWnd) {
        SetTimer(kUnloadTimer, kUnloadPollMs);
        return PMR_FAILED;
    }
    return PMR_OK;
}

int CTouchManager::GetCurTouchInfo(WORD id, int* longPress, int* moved, int* swipeDirection,
                                   int* fewEvents) const {
    const auto tracker = m_pipeline.Hardware().TrackerOf(HardwareOfId(id));
    if (!tracker) return PMR_FAILED;
    const TouchSummary summary = tracker->GetSummary();
    if (fewEvents) *fewEvents = summary.fewEvents;
    if (moved) *moved = summary.moved;
    if (longPress) *longPress = summary.longPress;
    if (swipeDirection) *swipeDirection = summary.swipeDirection;
    return PMR_OK;
}

int CTouchManager::GetCurrentMotionsTrack(WORD id, CDWordArray* directions, CDWordArray* distances,
                                          CDWordArray* counts) const {
    if (!directions || !distances || !counts) return PMR_OK;
    if (const auto tracker = m_pipeline.Hardware().TrackerOf(HardwareOfId(id)))
        tracker->AppendTrack(*directions, *distances, *counts);
    return PMR_OK;
}

int CTouchManager::ReleaseCurrentMotionsTrack(WORD id, CDWordArray* directions, CDWordArray* distances,
                                              CDWordArray* counts) const {
    if (!m_pipeline.Hardware().TrackerOf(HardwareOfId(id))) return PMR_OK;
    for (CDWordArray* array : {directions, distances, counts})
        if (array) array->RemoveAll();
    return PMR_OK;
}

int CTouchManager::SelectDevice(WORD id) {
    const int h = HardwareOfId(id);
    if (h > m_pipeline.Hardware().HighestHardwareIndex()) return PMR_FAILED;
    m_selectedHardwareIndex = h;
    m_links.RestrictTo(h);
    return PMR_OK;
}

// --- exports: display control ---
// There is no display binding yet, so every device counts as one without a display:
// the flip reads as not flipped, the Get exports give 0 and brightness fails.

int CTouchManager::RequestScreenFlipState(WORD id) {
    if (RecordOf(id)) PostToClient(PMRNOTI_FLIP_STATE_DETECTED, PmrMakeClientLParam(id, 0));
    return PMR_OK;
}

int CTouchManager::RequestScreenFlip(WORD id) {
    // Reads 0 before the toggle, so the toggled state posted is 1.
    if (RecordOf(id)) PostToClient(PMRNOTI_FLIP_STATE_DETECTED, PmrMakeClientLParam(id, 1));
    return PMR_OK;
}

int CTouchManager::GetScreenRotate(WORD, int* rotation) const {
    if (!rotation) return PMR_NULL_POINTER;
    *rotation = 0;
    return PMR_OK;
}

int CTouchManager::SetScreenRotate(WORD, int) { return PMR_OK; }

int CTouchManager::GetTurnOnState(WORD, int* state) const {
    if (!state) return PMR_NULL_POINTER;
    *state = 0;
    return PMR_OK;
}

int CTouchManager::SetTurnOnState(WORD, int) { return PMR_OK; }

int CTouchManager::GetDisplayMode(WORD, int* mode) const {
    if (!mode) return PMR_NULL_POINTER;
    *mode = 0;
    return PMR_OK;
}

int CTouchManager::SetDisplayMode(WORD, int) { return PMR_OK; }

int CTouchManager::SetAsPrimary(WORD) { return PMR_OK; }

int CTouchManager::GetBrRange(WORD, int* minimum, int* maximum, int* step) const {
    if (!minimum || !maximum || !step) return PMR_NULL_POINTER;
    return PMR_FAILED;
}

int CTouchManager::GetBr(WORD, int* value) const {
    if (!value) return PMR_NULL_POINTER;
    return PMR_FAILED;
}

int CTouchManager::SetBr(WORD, int) { return PMR_FAILED; }

// --- exports: hardware requests ---

int CTouchManager::SendHardwareRequest(WORD id, HardwareRequest request, bool on) {
    // The docking position is asked for whatever the device; its answer is always 0.
    const int refused = request == HardwareRequest::BrandelPosition ? PMR_OK : PMR_FAILED;
    const DeviceRecord* record = RecordOf(id);
    if (!record || !linkpackets::RequestFitsDeviceType(request, record->type)) return refused;
    const int h = HardwareOfId(id);
    if (request == HardwareRequest::BrandelPosition) m_linkHandler.ForgetDockingPosition();
    m_link->SendLongReport(linkpackets::BuildRequestReport(request, on), h);
    return PMR_OK;
}
