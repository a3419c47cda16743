#include "TouchManager.h"

#include <algorithm>
#include <new>

#include "DisplayPairing.h"
#include "HardwarePositions.h"
#include "VaruDisplay.h"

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
    return new (std::nothrow) CTouchManager(clientWindow, clientMessage, std::move(parts));
}

void CTouchManager::Destroy(CTouchManager* manager) {
    if (!manager) return;
    manager->Shutdown();
    // The client's handler runs below one of our frames (a touch delivery, or a
    // refresh waiting for its displays): free the object once that frame has
    // returned. The frame finds the object unloading and ends at once.
    if (manager->m_depth > 0)
        manager->m_deleteWhenUnwound = true;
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
      m_linkHandler(*m_link, m_pipeline, *this),
      m_bindDisplayLibrary(std::move(parts.bindDisplayLibrary)),
      m_displayWaitMs(parts.displayWaitMs) {
    m_pipeline.SetEventSink(this);
}

CTouchManager::~CTouchManager() { Shutdown(); }

void CTouchManager::Start() {
    if (!CreateMessageOnly(L"TouchManager")) {
        m_watcher.reset();
        return;
    }
    m_usbTree.reset(new (std::nothrow) CPalmoraHardware);
    if (m_usbTree && !m_usbTree->Create()) m_usbTree.reset();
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
    StopWatching();
    {
        CSingleLock lock(&m_recordLock, TRUE);
        m_records.Clear();
        m_pipeline.StopHandling();
        // Uninitialises the display control library, so that a new library object
        // can initialise it while this one still unwinds.
        m_displays.reset();
    }
    // Nothing more reaches the client, also from a delivery still running.
    m_clientWindow = nullptr;
    m_clientMessage = 0;
    m_links.Unbind();
    m_links.DropNotifications();
    m_handling = false;
}

void CTouchManager::StopWatching() {
    if (m_watcher) {
        m_watcher->Stop();
        m_watcher.reset();
    }
    m_usbTree.reset();
}

// --- refresh ---

void CTouchManager::Refresh(bool notify) {
    // A refresh dispatches messages while it waits for the displays; one started from
    // there would delete the records being paired.
    if (m_refreshing) {
        m_refreshPending = true;
        return;
    }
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
    m_refreshing = false;
    // Unloading began while the refresh waited: it ends without a word.
    if (m_unloading) return;
    if (!paired)
        PostToClient(PMRNOTI_REFRESH_FAILED, PmrMakeClientLParam(IdOfHardware(m_selectedHardwareIndex), 0));
    else if (notify)
        PostToClient(PMRNOTI_DEVICELIST_CHANGED, 0);
}

bool CTouchManager::PairRecords() {
    const int entries = m_usbTree ? m_usbTree->Refresh() : 0;
    // Without a USB tree a single device is paired by its type alone.
    if (entries == 0 && m_records.Count() == 1 && m_usbTree && m_usbTree->GetEntryCount() == 0)
        m_usbTree->AddFallbackEntry(m_records.At(0)->type, m_records.At(0)->path);
    RebuildDisplayBinding();
    if (m_unloading) return false;
    m_monitors.Refresh();
    size_t paired = 0;
    for (size_t i = 0; i < m_records.Count(); ++i)
        if (PairRecord(*m_records.At(i))) ++paired;
    return paired == m_records.Count();
}

bool CTouchManager::PairRecord(DeviceRecord& record) {
    if (!m_usbTree) return false;
    const CConnectionEntry* entry = pairing::FindConnectionEntry(m_usbTree->GetEntries(), record.path);
    if (!entry) return false;
    record.adapterText = pairing::AdapterTextOf(*entry);
    if (!m_displays) return false;
    const pairing::DisplayChoice choice =
        pairing::ChooseDisplay(m_displays->Displays(), record.adapterText, entry, entry->adapterProductId,
                               m_usbTree->GetEntries().size());
    record.adapterText = choice.adapterText;
    if (!choice.display) return false;
    record.displayName = varudisplay::WindowsName(*choice.display);
    record.monitorRect = MonitorRectOf(record.displayName);
    return true;
}

void CTouchManager::RebuildDisplayBinding() {
    const std::vector<USHORT> productIds =
        m_usbTree ? pairing::AdapterProductIds(m_usbTree->GetEntries()) : std::vector<USHORT>();
    if (productIds.empty() || m_unloading) return;
    m_displays.reset();
    m_displayAnnouncements = 0;
    auto binding = std::make_unique<CPMRVaruHelper>(m_bindDisplayLibrary ? m_bindDisplayLibrary() : nullptr, m_hWnd,
                                                    WM_PMR_VARU_HELPER);
    if (!binding->Create(productIds)) return;
    m_displays = std::move(binding);
    WaitForDisplays();
    // The list is read whatever the wait saw: with fewer displays than devices the
    // ones that are there still pair.
    if (!m_unloading) m_displays->ReadList();
}

void CTouchManager::WaitForDisplays() {
    // A library that was not initialised announces nothing, and without devices
    // there is nothing to wait for.
    const int wanted = static_cast<int>(m_records.Count());
    if (wanted == 0 || !m_displays->AnnouncesDisplays()) return;
    const DWORD start = ::GetTickCount();
    while (m_displayAnnouncements < wanted) {
        const DWORD waited = ::GetTickCount() - start;
        if (waited >= m_displayWaitMs) return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min(kDisplayWaitRoundMs, m_displayWaitMs - waited),
                                    QS_ALLINPUT);
        const bool quit = !DispatchWaitingMessages();
        // The client may have ended the library from one of its handlers.
        if (quit || m_unloading) return;
    }
}

bool CTouchManager::DispatchWaitingMessages() {
    // Bounded, so that messages that post themselves again cannot hold the wait.
    constexpr int kMostPerRound = 100;
    MSG msg;
    for (int i = 0; i < kMostPerRound && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

RECT CTouchManager::MonitorRectOf(const CString& displayName) const {
    return m_monitors.GetMonitorRect(m_monitors.FindByDeviceName(displayName));
}

// --- window ---

LRESULT CTouchManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    ++m_depth;
    const LRESULT result = HandleMessage(message, wParam, lParam);
    if (--m_depth == 0 && m_deleteWhenUnwound) delete this;
    return result;
}

LRESULT CTouchManager::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsInternalMessage(message) && SentFromElsewhere()) return 0;
    switch (message) {
    case PMR_CONNECTION_CHANGED:
        OnConnectionChanged(wParam, lParam);
        return 0;
    case WM_PMR_LINK_NOTIFY:
        if (!m_shutDown) m_linkHandler.OnLinkNotify(wParam, lParam, m_selectedHardwareIndex);
        return 0;
    case WM_PMR_LINK_BOUND:
        return 0;
    case WM_PMR_VARU_HELPER:
        OnDisplayBindingMessage(wParam, lParam);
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

void CTouchManager::OnDisplayBindingMessage(WPARAM wParam, LPARAM lParam) {
    if (!m_displays) return;
    if (wParam == CPMRVaruHelper::enVaruHelperListChanged) {
        // Only the current binding's word counts; an older one's may still be queued.
        if (lParam == reinterpret_cast<LPARAM>(m_displays->GetSafeHwnd())) ++m_displayAnnouncements;
    } else if (wParam == CPMRVaruHelper::enVaruHelperRawPropChanged) {
        OnDisplayPropertyChanged(static_cast<int>(lParam));
    }
}

void CTouchManager::OnDisplayPropertyChanged(int displayId) {
    m_displays->ReadList();
    const PMR_VARU_DEVICE* display = displayId ? m_displays->FindById(displayId) : nullptr;
    if (!display) return;
    m_monitors.Refresh();
    const CString name = varudisplay::WindowsName(*display);
    const RECT rect = MonitorRectOf(name);
    WORD deviceId = 0;
    if (!::IsRectEmpty(&rect)) {
        CSingleLock lock(&m_recordLock, TRUE);
        for (size_t i = 0; i < m_records.Count(); ++i) {
            DeviceRecord& record = *m_records.At(i);
            if (!varudisplay::ContainsNoCase(varudisplay::DeviceString(*display), record.adapterText)) continue;
            deviceId = record.id;
            bool changed = false;
            if (record.displayName.CompareNoCase(name) != 0) {
                record.displayName = name;
                changed = true;
            }
            if (!::EqualRect(&record.monitorRect, &rect)) {
                record.monitorRect = rect;
                changed = true;
            }
            if (changed) {
                PostToClient(PMRNOTI_DISPLAY_INFO_CHANGED, deviceId);
                return;
            }
            break;
        }
    }
    PostToClient(PMRNOTI_DISPLAY_PROP_HANDLED, deviceId);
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
    if (m_refreshPending && !m_refreshing) {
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

const PMR_VARU_DEVICE* CTouchManager::DisplayOf(WORD id) const {
    const DeviceRecord* record = RecordOf(id);
    if (!record || !m_displays || !m_displays->Api()) return nullptr;
    return m_displays->FindByAdapterText(record->adapterText);
}

WORD CTouchManager::IsFlipped(WORD id) const {
    constexpr int kRotationUpsideDown = 3;
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    return display && DisplayApi().GetRotation(display->nivoId) == kRotationUpsideDown ? 1 : 0;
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
    StopWatching();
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
    // An unknown or stale id names no hardware: restricting the link to hardware 0
    // would cut another monitor off.
    const int h = m_pipeline.Hardware().FindHardwareIndexOf(id);
    if (h < 0) return PMR_FAILED;
    m_selectedHardwareIndex = h;
    m_links.RestrictTo(h);
    return PMR_OK;
}

// --- exports: display control ---
// Each goes to the display of the device; without one (unknown id, no display, no
// display control library) the Get exports give 0 and brightness fails.

int CTouchManager::RequestScreenFlipState(WORD id) {
    if (RecordOf(id)) PostToClient(PMRNOTI_FLIP_STATE_DETECTED, PmrMakeClientLParam(id, IsFlipped(id)));
    return PMR_OK;
}

int CTouchManager::RequestScreenFlip(WORD id) {
    const DeviceRecord* record = RecordOf(id);
    if (!record) return PMR_OK;
    if (m_displays) m_displays->ToggleFlip(record->adapterText);
    // The state the display has now, read back: the client turns its touch axes by it,
    // so a flip that could not turn the display (no display, or a rotation that is
    // neither upright nor upside down) must not be reported as done.
    PostToClient(PMRNOTI_FLIP_STATE_DETECTED, PmrMakeClientLParam(id, IsFlipped(id)));
    return PMR_OK;
}

int CTouchManager::GetScreenRotate(WORD id, int* rotation) const {
    if (!rotation) return PMR_NULL_POINTER;
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    *rotation = display ? DisplayApi().GetRotation(display->nivoId) : 0;
    return PMR_OK;
}

int CTouchManager::SetScreenRotate(WORD id, int rotation) {
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    if (display && rotation != 0) DisplayApi().SetRotation(display->nivoId, rotation);
    return PMR_OK;
}

int CTouchManager::GetTurnOnState(WORD id, int* state) const {
    if (!state) return PMR_NULL_POINTER;
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    *state = display ? DisplayApi().GetTurnOn(display->nivoId) : 0;
    return PMR_OK;
}

int CTouchManager::SetTurnOnState(WORD id, int on) {
    if (const PMR_VARU_DEVICE* display = DisplayOf(id)) DisplayApi().SetTurnOn(display->nivoId, on);
    return PMR_OK;
}

int CTouchManager::GetDisplayMode(WORD id, int* mode) const {
    if (!mode) return PMR_NULL_POINTER;
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    *mode = display ? DisplayApi().GetMode(display->nivoId) : 0;
    return PMR_OK;
}

int CTouchManager::SetDisplayMode(WORD id, int mode) {
    if (const PMR_VARU_DEVICE* display = DisplayOf(id)) DisplayApi().SetMode(display->nivoId, mode);
    return PMR_OK;
}

int CTouchManager::SetAsPrimary(WORD id) {
    if (const PMR_VARU_DEVICE* display = DisplayOf(id)) DisplayApi().SetAsPrimary(display->nivoId);
    return PMR_OK;
}

int CTouchManager::GetBrRange(WORD id, int* minimum, int* maximum, int* step) const {
    if (!minimum || !maximum || !step) return PMR_NULL_POINTER;
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    const bool answered = display && DisplayApi().GetBrightnessRange(display->nivoId, minimum, maximum, step);
    return answered ? PMR_OK : PMR_FAILED;
}

int CTouchManager::GetBr(WORD id, int* value) const {
    if (!value) return PMR_NULL_POINTER;
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    return display && DisplayApi().GetBrightness(display->nivoId, value) ? PMR_OK : PMR_FAILED;
}

int CTouchManager::SetBr(WORD id, int value) {
    const PMR_VARU_DEVICE* display = DisplayOf(id);
    return display && DisplayApi().SetBrightness(display->nivoId, value) ? PMR_OK : PMR_FAILED;
}

// --- exports: hardware requests ---

int CTouchManager::SendHardwareRequest(WORD id, HardwareRequest request, bool on) {
    // The docking position is asked for whatever the device; its answer is always 0.
    const int refused = request == HardwareRequest::BrandelPosition ? PMR_OK : PMR_FAILED;
    const DeviceRecord* record = RecordOf(id);
    if (!record || !linkpackets::RequestFitsDeviceType(request, record->type)) return refused;
    // A device the link has not opened has no hardware of its own to ask.
    const int h = m_pipeline.Hardware().FindHardwareIndexOf(id);
    if (h < 0) return refused;
    if (request == HardwareRequest::BrandelPosition) m_linkHandler.ForgetDockingPosition();
    m_link->SendLongReport(linkpackets::BuildRequestReport(request, on), h);
    return PMR_OK;
}
