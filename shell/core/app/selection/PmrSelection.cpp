#include "selection/PmrSelection.h"

#include <algorithm>

#include "selection/SelectionRules.h"
#include "classlib/HandlingWatch.h"
#include "sysutil/DispatchingWait.h"
#include "taskmgr/ProcessImagePath.h"

namespace {

constexpr wchar_t kDisplayLinkAdapter[] = L"DisplayLink Graphics";
constexpr wchar_t kDisplayLinkAdapterLong[] = L"DisplayLink Graphics Adapter";
// An instance that does not answer within this time counts as not running: a hung
// instance must not stop every later one from starting.
constexpr UINT kAskTimeoutMs = 5000;
BOOL CALLBACK CollectTapdeckWindow(HWND window, LPARAM out) {
    wchar_t title[261] = {};
    ::GetWindowTextW(window, title, 260);
    if (wcscmp(title, kTapdeckWindowTitle) == 0) reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
    return TRUE;
}

// The step of the start-mutex poll: the others' questions and the program's own
// messages are answered meanwhile.
constexpr DWORD kMutexPollMs = 200;

int ResultSlot(WPARAM code) {
    return code >= PMRSEL_WPARAM_SAFE_TO_RUN && code <= PMRSEL_WPARAM_NEED_TO_EXIT
               ? static_cast<int>(code - PMRSEL_WPARAM_SAFE_TO_RUN)
               : -1;
}

bool Contains(const std::vector<HWND>& windows, HWND window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool SameSize(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

}  // namespace

CPmrSelection::CPmrSelection() {
    CreateMessageOnly(L"CPmrSelection");
    m_block.Open(kTapdeckIpcBlockName, sizeof(TAPDECK_IPC_BLOCK));
}

CPmrSelection::~CPmrSelection() {
    ReleaseStartMutex();
    --m_nSelectionDepth;
    DestroyWindow();
}

void CPmrSelection::ReleaseStartMutex() {
    if (!m_hStartMutex) return;
    ::ReleaseMutex(m_hStartMutex);
    ::CloseHandle(m_hStartMutex);
    m_hStartMutex = nullptr;
}

bool CPmrSelection::SetStartDisplayDeviceSelection() {
    if (m_nSelectionDepth < 0) {
        // An earlier release had no matching acquisition: this one is its match.
        ++m_nSelectionDepth;
        return true;
    }
    ReleaseStartMutex();
    // Only the instance that creates the mutex goes ahead; while another holds a
    // handle to it we keep answering the others' questions. An instance that hangs
    // with the mutex must not stop this one for ever: after the limit it goes ahead
    // without the mutex. A quit request ends the wait: the program is going.
    CHandlingScope waiting(kDispatchingWait, "a dispatching wait for the start mutex");
    const DWORD start = ::GetTickCount();
    bool quit = false;
    for (;;) {
        m_hStartMutex = ::CreateMutexW(nullptr, FALSE, kTapdeckStartMutexName);
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) break;
        if (m_hStartMutex) ::CloseHandle(m_hStartMutex);
        m_hStartMutex = nullptr;
        if (::GetTickCount() - start >= m_nStartWaitLimitMs) break;
        WaitDispatchingMessages(nullptr, kMutexPollMs, &quit);
        if (quit) break;
    }
    // Once this instance created the mutex, nobody else may own it: a process that
    // opened it by name and holds it is waited for only up to its own limit, and the
    // messages go on meanwhile (the manager's watch question, the others' questions).
    // It counts as held only once taken: nothing handled meanwhile lets it go.
    const HANDLE created = m_hStartMutex;
    m_hStartMutex = nullptr;
    if (created) {
        if (TakeMutexDispatchingMessages(created, m_nMutexOwnWaitMs, &quit)) m_hStartMutex = created;
        else ::CloseHandle(created);
    }
    ++m_nSelectionDepth;
    return !quit;
}

void CPmrSelection::SetEndDisplayDeviceSelection() {
    ReleaseStartMutex();
    --m_nSelectionDepth;
}

void CPmrSelection::CheckSafeToStart(const CStringArray* touchDisplayNames) {
    if (!SetStartDisplayDeviceSelection()) return;  // the program is quitting
    m_bHoldsStartSelection = TRUE;
    if (touchDisplayNames) m_touchDisplayNames.Copy(*touchDisplayNames);
    m_awaited.clear();
    m_askedWhere.clear();
    m_monitorsInUse.RemoveAll();
    m_devicesInUse.RemoveAll();
    // The limit counts from the first question of the pass, also when an instance that
    // went away makes the pass ask again.
    if (!m_askStart) m_askStart = ::GetTickCount();

    // A window titled "Tapdeck" of another program is no instance to wait for.
    std::vector<HWND> windows;
    ::EnumWindows(&CollectTapdeckWindow, reinterpret_cast<LPARAM>(&windows));
    const UINT message = TapdeckIpcMessage();
    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        if (IsWindowOfThisProgram(window) &&
            ::SendMessageTimeoutW(window, message, TD_IPC_REQ_RU_PALMOUI, reinterpret_cast<LPARAM>(m_hOwner),
                                  SMTO_NORMAL | SMTO_ABORTIFHUNG, kAskTimeoutMs, &answer) &&
            answer == TD_IPC_RESULT_RUNNING) {
            m_awaited.push_back(window);
        }
    }
    for (HWND window : m_awaited) ::PostMessageW(window, message, TD_IPC_REQ_ISINIT, reinterpret_cast<LPARAM>(m_hOwner));
    if (!m_awaited.empty()) SetTimer(kAskTimerId, kAskTimerMs);
    else DecideAndNotify();
}

LRESULT CPmrSelection::OnIpcMessage(WPARAM code, LPARAM lParam) {
    const HWND sender = reinterpret_cast<HWND>(lParam);
    if (sender == m_hOwner) return 0;
    const UINT message = TapdeckIpcMessage();
    const LPARAM self = reinterpret_cast<LPARAM>(m_hOwner);
    switch (code) {
    case TD_IPC_REQ_RU_PALMOUI:
        return m_bMonitorSettled ? LRESULT{TD_IPC_RESULT_RUNNING} : 0;
    case TD_IPC_REQ_ISINIT:
        // Only instances ask; each is answered once, and at most a few wait.
        if (!IsWindowOfThisProgram(sender)) return 0;
        if (m_bMonitorSettled) ::PostMessageW(sender, message, TD_IPC_ANS_ISINIT, self);
        else if (!Contains(m_waitingAskers, sender) && m_waitingAskers.size() < kMostWaitingAskers)
            m_waitingAskers.push_back(sender);
        return 1;
    case TD_IPC_REQ_RUNNING_WHERE:
        if (IsWindowOfThisProgram(sender)) AnswerRunningWhere(sender);
        return 1;
    case TD_IPC_ANS_ISINIT:
        // Only an instance this pass waits for is asked where it runs, and only once.
        if (Contains(m_awaited, sender) && !Contains(m_askedWhere, sender)) {
            m_askedWhere.push_back(sender);
            m_hAskingWhere = sender;
            SendToInstance(sender, TD_IPC_REQ_RUNNING_WHERE);
            m_hAskingWhere = nullptr;
        }
        return 1;
    case TD_IPC_ANS_RUNNING_WHERE:
        TakeRunningWhere(sender);
        return 1;
    case AGENT_TD_RU_TD: {
        const int model = GetTargetPmrType(m_device.deviceType);
        if (model == 0) return 0;
        return m_hStartMutex ? 100 : model + 100;
    }
    case AGENT_TD_CLOSE_TD:
        // Only the manager that started us, or another instance, may end us.
        if (sender != m_hManager && !IsWindowOfThisProgram(sender)) return 0;
        PostOwner(PMRSEL_WPARAM_NEED_TO_EXIT);
        return 1;
    case AGENT_TD_REQ_GO_INTO_IDLE:
        return m_bInitDone ? LRESULT{TD_IPC_RESULT_IDLE_OK} : 0;
    default:
        return 0;
    }
}

void CPmrSelection::AnswerRunningWhere(HWND asker) {
    TAPDECK_IPC_BLOCK* block = m_block.As<TAPDECK_IPC_BLOCK>();
    LPCWSTR monitor = GetSelectedMonitorDevice();
    if (!block || !monitor) return;
    WriteFixedText(block->monitorDevice, monitor);
    WriteFixedText(block->hidInstance, m_device.hidInstance);
    // The asker reads the block inside this send, so nobody else writes it meanwhile.
    SendToInstance(asker, TD_IPC_ANS_RUNNING_WHERE);
}

void CPmrSelection::SendToInstance(HWND instance, UINT code) {
    // Nested between two instances; a hung one must not hang this one.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(instance, TapdeckIpcMessage(), code, reinterpret_cast<LPARAM>(m_hOwner),
                          SMTO_NORMAL | SMTO_ABORTIFHUNG, kAskTimeoutMs, &answer);
}

BOOL CPmrSelection::IsWindowOfThisProgram(HWND window) {
    if (!window || !::IsWindow(window)) return FALSE;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId()) return TRUE;
    wchar_t own[MAX_PATH] = {};
    if (!::GetModuleFileNameW(nullptr, own, MAX_PATH)) return FALSE;
    CString image;
    return GetProcessImagePath(process, image) && image.CompareNoCase(own) == 0;
}

void CPmrSelection::TakeRunningWhere(HWND answerer) {
    // Only the instance being asked, inside the question (it answers while this one
    // waits in its send): a stray answer must neither add a monitor nor decide a
    // second time.
    if (!answerer || answerer != m_hAskingWhere) return;
    const auto it = std::find(m_awaited.begin(), m_awaited.end(), answerer);
    if (it == m_awaited.end()) return;
    if (const TAPDECK_IPC_BLOCK* block = m_block.As<TAPDECK_IPC_BLOCK>()) {
        TAPDECK_IPC_BLOCK copy;
        ReadFixedText(block->monitorDevice, copy.monitorDevice);
        ReadFixedText(block->hidInstance, copy.hidInstance);
        m_monitorsInUse.Add(copy.monitorDevice);
        m_devicesInUse.Add(copy.hidInstance);
    }
    m_awaited.erase(it);
    if (m_awaited.empty()) {
        KillTimer(kAskTimerId);
        DecideAndNotify();
    }
}

void CPmrSelection::OnTimer(UINT_PTR id) {
    if (id == kAskTimerId) OnAskTimer();
    else CWnd::OnTimer(id);
}

void CPmrSelection::OnAskTimer() {
    KillTimer(kAskTimerId);
    if (m_bInitDone || m_awaited.empty()) return;
    if (!m_askStart || ::GetTickCount() - *m_askStart >= m_nAskLimitMs) {
        // The ones still silent hang: deciding without them beats waiting for ever
        // while every later instance waits for this one.
        m_awaited.clear();
        DecideAndNotify();
        return;
    }
    const bool allThere = std::all_of(m_awaited.begin(), m_awaited.end(), [](HWND w) { return ::IsWindow(w) != 0; });
    if (allThere) SetTimer(kAskTimerId, kAskTimerMs);
    else CheckSafeToStart(nullptr);  // one went away: ask the ones left again
}

void CPmrSelection::PostOwner(WPARAM code) {
    if (!m_hOwner || !m_nOwnerMessage) return;
    if (::PostMessageW(m_hOwner, m_nOwnerMessage, code, 0) && ResultSlot(code) >= 0) ++m_postedResults[ResultSlot(code)];
}

bool CPmrSelection::TakePostedResult(WPARAM code) {
    const int slot = ResultSlot(code);
    if (slot < 0 || m_postedResults[slot] == 0) return false;
    --m_postedResults[slot];
    return true;
}

void CPmrSelection::TellManager(UINT code) {
    const UINT message = TapdeckIpcMessage();
    const LPARAM self = reinterpret_cast<LPARAM>(m_hOwner);
    if (m_hManager) ::PostMessageW(m_hManager, message, code, self);
    else if (code == TD_AGENT_DONE_INIT) ::PostMessageW(HWND_BROADCAST, message, code, self);
}

void CPmrSelection::DecideAndNotify() {
    m_askStart.reset();
    if (!m_hOwner || !m_nOwnerMessage) return;
    if (SelectFreeMonitor()) {
        PostOwner(PMRSEL_WPARAM_SAFE_TO_RUN);
    } else {
        TellManager(TD_AGENT_FAIL_TO_RUN);
        PostOwner(PMRSEL_WPARAM_NO_FREE_PMR);
    }
}

BOOL CPmrSelection::SelectFreeMonitor() {
    if (!m_awaited.empty()) return FALSE;
    CSingleLock lock(&m_monitorLock, TRUE);
    m_monitors.Refresh();
    CArray<int, int> indexes;
    FilterMonitorsByModel(indexes);
    std::vector<MonitorCandidate> candidates;
    for (INT_PTR i = 0; i < indexes.GetSize(); ++i) {
        const LPCWSTR name = m_monitors.GetDeviceName(indexes[i]);
        candidates.push_back({indexes[i], CString(name ? name : L"")});
    }
    const int chosen = FirstFreeCandidate(candidates, m_monitorsInUse);
    if (chosen < 0) return FALSE;
    m_monitors.SetSelectedIndex(chosen);
    return TRUE;
}

void CPmrSelection::FilterMonitorsByModel(CArray<int, int>& out) {
    SIZE size;
    if (!ResolutionOfModel(m_nTargetModel, &size)) return;
    CArray<int, int> found;
    m_monitors.FindByAdapterAndResolution(found, kDisplayLinkAdapter, size.cx, size.cy);
    m_monitors.FindByAdapterAndResolution(found, kDisplayLinkAdapterLong, size.cx, size.cy);
    if (found.GetSize() == 0) m_monitors.FindByResolution(found, size.cx, size.cy);
    std::vector<MonitorCandidate> candidates;
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        const LPCWSTR name = m_monitors.GetDeviceName(found[i]);
        candidates.push_back({found[i], CString(name ? name : L"")});
    }
    for (const MonitorCandidate& c : KeepTouchDisplays(candidates, m_touchDisplayNames)) out.Add(c.index);
    if (out.GetSize() > 0 || m_touchDisplayNames.GetSize() == 0) return;
    std::vector<int> others;
    for (const CString& name : TouchDisplaysAtOtherSizes(ReadDisplayModes(), m_touchDisplayNames)) {
        const int index = m_monitors.FindByDeviceName(name);
        if (index >= 0) others.push_back(index);
    }
    std::sort(others.begin(), others.end());
    for (int index : others) out.Add(index);
}

void CPmrSelection::SetInitDone(const PMR_TOUCH_DEVICE_INFO* device) {
    if (m_bInitDone || !device) return;
    m_device = *device;
    m_bInitDone = TRUE;
    SettleMonitor();
    TellManager(TD_AGENT_DONE_INIT);
}

void CPmrSelection::SettleMonitor() {
    m_bMonitorSettled = TRUE;
    const UINT message = TapdeckIpcMessage();
    for (HWND asker : m_waitingAskers) {
        ::PostMessageW(asker, message, TD_IPC_ANS_ISINIT, reinterpret_cast<LPARAM>(m_hOwner));
    }
    m_waitingAskers.clear();
    if (m_bHoldsStartSelection) {
        m_bHoldsStartSelection = FALSE;
        SetEndDisplayDeviceSelection();
    }
}

void CPmrSelection::UpdateDeviceInfo(const PMR_TOUCH_DEVICE_INFO* device) {
    if (!m_bInitDone || !device) return;
    m_device = *device;
    CSingleLock lock(&m_monitorLock, TRUE);
    m_monitors.Refresh();
    const int index = m_monitors.FindByDeviceName(m_device.displayName);
    if (index >= 0) m_monitors.SetSelectedIndex(index);
}

int CPmrSelection::GetTargetPmrType(int deviceType) const {
    return ModelCodeOfDeviceType(deviceType, m_nTargetModel);
}

CString CPmrSelection::GetDeviceSerial() const {
    wchar_t text[260];
    ReadFixedText(m_device.hidInstance, text);
    CString serial(text);
    const int hash = serial.ReverseFind(L'#');
    return hash < 0 ? serial : serial.Left(hash);
}

RECT CPmrSelection::GetSelectedMonitorRect() {
    CSingleLock lock(&m_monitorLock, TRUE);
    return m_monitors.GetMonitorRect(m_monitors.GetSelectedIndex());
}

LPCWSTR CPmrSelection::GetSelectedMonitorDevice() {
    CSingleLock lock(&m_monitorLock, TRUE);
    return m_monitors.GetDeviceName(m_monitors.GetSelectedIndex());
}

BOOL CPmrSelection::IsSelectedMonitorPresent() {
    const RECT selected = GetSelectedMonitorRect();
    CMonitorList now;
    now.Refresh();
    for (int i = 0; i < now.GetCount(); ++i) {
        if (SameSize(now.GetMonitorRect(i), selected)) return TRUE;
    }
    return FALSE;
}

BOOL CPmrSelection::OnMove(BOOL* changed) {
    CString name;
    RECT before;
    {
        CSingleLock lock(&m_monitorLock, TRUE);
        const LPCWSTR selected = m_monitors.GetDeviceName(m_monitors.GetSelectedIndex());
        name = selected ? selected : L"";
        before = m_monitors.GetMonitorRect(m_monitors.GetSelectedIndex());
    }
    CMonitorList now;
    now.Refresh();
    BOOL found = FALSE;
    RECT after = {};
    {
        CSingleLock lock(&m_monitorLock, TRUE);
        const int index = name.IsEmpty() ? -1 : now.FindByDeviceName(name);
        if (index >= 0) {
            m_monitors.Refresh();
            m_monitors.SetSelectedIndex(index);
            after = m_monitors.GetMonitorRect(index);
            found = TRUE;
        }
    }
    BOOL isChanged = FALSE;
    if (!found) isChanged = TRUE;
    else if (!SameSize(before, after)) { isChanged = TRUE; found = FALSE; }
    else if (before.left != after.left || before.top != after.top) isChanged = TRUE;
    if (changed) *changed = isChanged;
    return found;
}
