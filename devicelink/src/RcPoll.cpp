// The poll: each tick asks every due device for its status and turns statuses and
// set-aside packets into client notifications through one small state machine. The
// state (the last notified code) is shared by every device.
#include <atomic>
#include <cstring>

#include "DeviceTypes.h"
#include "RcDeviceManager.h"
#include "sysutil/TraceLine.h"

namespace {

const int kTicksPerRound = 1000;
const DWORD kOldReceiverLateMs = 200;
const DWORD kLateMs = 100;
const DWORD kShortWaitMs = 5;
const DWORD kWaitMs = 10;
// Polls without a sample after which the touch library takes the next samples for a
// new landing.
const int kPauseTakenForALanding = 4;

// Statuses and codes of the state machine.
const int kPress = 0;
const int kNothingNew = 2;
const int kRelease = 4;
const int kStick = 5;
const int kGone = 7;
const int kMode3 = 8;
const int kOtherMode = 9;
const int kPendingRelease = 16;
const int kTouch = 0x86;
const int kFailed = -1;
const int kModeB0 = 0xB0;
const int kModeBE = 0xBE;
const int kRfPacket = 0xBF;
const int kRfPairing = 0xDF;

bool IsKeyTag(int code) { return code == 0x82 || code == 0x88 || code == 0x8C; }
bool IsKeyOrTouch(int code) { return code == 0x82 || code == 0x86 || code == 0x88; }
bool IsReply(int code) { return code == 0xF9 || code == 0xF8; }

// Only these codes of a device other than the active one reach the client.
bool PassesForOtherDevice(int code) { return code == 0x82 || code == 0x86 || code == 0x88 || code == 0xEE; }

// Codes that a fresh poll (state 0) reports as a release first.
bool IsPlainData(int status) {
    return status == kPress || status == kStick || status == 0x86 || status == kMode3 || status == kOtherMode ||
           status == 0xEE;
}

// The number of the next touch notification, never 0. One count for the process: a
// notification of an earlier link still waiting in the client's queue never names a
// packet of this one.
DWORD NextTouchNumber() {
    static std::atomic<DWORD> s_last{0};
    DWORD number = ++s_last;
    while (number == 0) number = ++s_last;
    return number;
}

LPARAM FirstFourBytes(const BYTE* packet) {
    return static_cast<LPARAM>(static_cast<DWORD>(packet[0]) | static_cast<DWORD>(packet[1]) << 8 |
                               static_cast<DWORD>(packet[2]) << 16 | static_cast<DWORD>(packet[3]) << 24);
}

}  // namespace

std::vector<LONGLONG> CRcDeviceManager::PollCycle() {
    std::vector<LONGLONG> arrivals;
    if (m_busy) return arrivals;
    m_tick = (m_tick + 1) % kTicksPerRound;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_pollingThread = GetCurrentThreadId();
        if (m_active && IsDue(m_active)) PollDevice(m_active, -1);
        const int count = Count();
        for (int i = 0; i < count && i < Count(); ++i) {
            if (i == m_activeIndex) continue;
            CHWComBase* device = m_devices[static_cast<size_t>(i)];
            if (device && IsDue(device)) PollDevice(device, i);
        }
        // The arrivals of the active device's reports; the others' are forgotten.
        std::vector<LONGLONG> others;
        for (CHWComBase* device : m_devices)
            device->TakeReportArrivals(device == m_active && m_fastPoll ? arrivals : others);
        m_pollingThread = 0;
    }
    DeliverNotifications();
    if (m_retire) {
        // The client ended the library from inside a notification: this object goes now.
        const std::function<void()> retire = std::move(m_retire);
        retire();
        return {};
    }
    return arrivals;
}

// Asked by a tick that waits for a report of the active device; the busy flag ends
// the wait (the cycle returns at once then).
bool CRcDeviceManager::ReportWaiting() {
    if (m_busy) return true;
    CSingleLock lock(&m_lock, TRUE);
    return !m_active || m_active->HasQueuedInput();
}

bool CRcDeviceManager::IsDue(CHWComBase* device) const {
    const bool even = m_tick % 2 == 0;
    switch (device->m_kind) {
    case kKindOldReceiver:
        return m_tick % 10 == 0;
    case kKindPadReceiver:
        return device->GetHWType() == 3 ? even : m_tick % 3 == 0;
    case kKindHid2:
    case kKindHid1Coded:
        return m_fastPoll || even;
    default:
        return even;
    }
}

void CRcDeviceManager::PollDevice(CHWComBase* device, int index) {
    const DWORD now = m_time.NowMs();
    const DWORD limit = device->m_kind == kKindOldReceiver ? kOldReceiverLateMs : kLateMs;
    const bool late = now - device->m_lastPollTime > limit;
    device->m_lastPollTime = now;
    ProcessDevice(late, index);
}

void CRcDeviceManager::ProcessDevice(bool late, int index) {
    LONG& state = m_state;
    auto setAndNotify = [&](int code) {
        state = code;
        Notify(code, index);
    };
    // Release, pause, then the status itself: how a fresh failure or loss is told.
    auto releaseThen = [&](int status) {
        Notify(kRelease, index);
        state = kRelease;
        Pause(kWaitMs);
        setAndNotify(status);
    };

    for (int repeat = 0;; ++repeat) {
        // --- status filter ---
        CHWComBase* device = DeviceFor(index);
        int status = device ? device->ReadStatus() : kNothingNew;
        if (status == kNothingNew && device && device->m_pendingRelease) {
            device->m_pendingRelease = 0;
            status = kPendingRelease;
        }
        if (TouchesHeldBack(device) && IsKeyOrTouch(status)) status = kNothingNew;

        // --- a device that is gone is closed while others remain ---
        if (status == kGone && Count() > 1) {
            if (!device) return;
            device->Close();
            if (index == -1) {
                m_activeIndex = m_activeIndex == 0 ? 1 : 0;
                if (!IsListedIndex(m_activeIndex)) m_activeIndex = 0;
                m_active = m_devices[static_cast<size_t>(m_activeIndex)];
            }
            return;
        }

        const bool rfPad = device && device->GetHWType() == 3;

        // --- set-aside packets ---
        BYTE packet[KELVORC_PACKET_SIZE];
        while (device && device->GetDeletedPacket(packet, KELVORC_PACKET_SIZE)) {
            const BYTE mode = packet[4], tag = packet[7];
            if (rfPad) {
                if (state == 0 && (mode == 1 || mode == 2)) {
                    Notify(kRelease, index);
                    state = kRelease;
                    Pause(kShortWaitMs);
                } else if (state != 0 && mode == 1) {
                    device->PushPacket(packet);
                    Notify(kPress, index);
                    state = kPress;
                    Pause(kShortWaitMs);
                }
                continue;
            }
            if (state == 0) {
                Notify(kRelease, index);
                state = kRelease;
                Pause(kWaitMs);
            }
            if (mode == kModeB0) {
                Notify(kModeB0, index);
                state = kModeB0;
                Pause(kWaitMs);
            }
            if (IsKeyTag(tag)) {
                Notify(tag, index, FirstFourBytes(packet));
                state = kRelease;
                Pause(kWaitMs);
            }
            // A poll that came after more than one touch sample queued tells the touch
            // client each of them with its own packet, oldest first, before the newest
            // (the status), so a stroke reaches it whole. (A late poll reads touches to
            // the end unreported, as its status handling below does.)
            if (tag == kTouch && !late && IsTouchClient()) {
                Notify(kTouch, index, 0, packet);
                state = kTouch;
            }
        }

        bool toTail = false;     // the status is kept and, unless final, read again
        bool toStep10 = false;   // "nothing new" after data ends the repeat
        if (rfPad && !late) {
            if (state != 0) setAndNotify(status);
            else if (status == kPress || status == kOtherMode || status == kRfPacket) setAndNotify(kRelease);
            else if (status == kGone || status == kFailed) releaseThen(status);
            else if (status == kNothingNew) { state = 0; Notify(kNothingNew, index); }
            else setAndNotify(status);
            return;
        }
        if (rfPad) {
            if (status == kRfPairing || status == kRelease) { setAndNotify(kRelease); return; }
            if (state == 0) {
                if (status == kPress || status == kOtherMode || status == kRfPacket) { setAndNotify(kRelease); return; }
                if (status == kNothingNew) { state = 0; return; }
                toTail = true;
            } else {
                if (repeat == 0 && status == kPress) { setAndNotify(kPress); return; }
                if (repeat == 0 && status == kNothingNew && state != kNothingNew) { setAndNotify(kNothingNew); return; }
                if (status == kNothingNew) { if (repeat == 0) state = kNothingNew; return; }
                toTail = true;
            }
        } else if (late && (status == kModeBE || status == kModeB0)) {
            setAndNotify(status);
            return;
        } else if (late && device && device->m_kind == kKindOldReceiver) {
            if (state == 0) {
                if (status == kRelease || status == kPress) { setAndNotify(kRelease); return; }
                if (status == kNothingNew) { state = 0; return; }
                toTail = true;
            } else if (state == kStick &&
                       (status == kRelease || status == kPress || (status == kNothingNew && repeat == 0))) {
                setAndNotify(kRelease);
                return;
            } else {
                toStep10 = true;
            }
        } else {
            if (!late && state == kStick && status == kPress) { setAndNotify(kRelease); return; }
            if (IsKeyTag(status)) {
                if (state == 0) Notify(kRelease, index);
                BYTE current[KELVORC_PACKET_SIZE] = {};
                if (device) device->GetPacket(current, KELVORC_PACKET_SIZE);
                if (IsKeyTag(current[7])) {
                    Pause(kWaitMs);
                    Notify(current[7], index, FirstFourBytes(current));
                }
                state = kRelease;
                return;
            }
            if (!late) {
                if (state != 0) setAndNotify(status);
                else if (IsPlainData(status)) setAndNotify(kRelease);
                else if (status == kGone || status == kFailed) releaseThen(status);
                else if (status == kNothingNew) { state = 0; Notify(kNothingNew, index); }
                else setAndNotify(status);
                return;
            }
            if (state == 0 && (status == kRelease || IsPlainData(status))) { setAndNotify(kRelease); return; }
            if (status == kMode3) { setAndNotify(kMode3); return; }
            if (state == 0) {
                if (status == kNothingNew) { state = 0; return; }
                toTail = true;
            } else {
                if (repeat == 0 && status == kNothingNew) { setAndNotify(kNothingNew); return; }
                toStep10 = true;
            }
        }

        if (toStep10) {
            if (status == kNothingNew) {
                if (repeat == 0) state = kNothingNew;
                return;
            }
            toTail = true;
        }
        if (toTail) {
            state = status;
            if (status == kRelease) { Notify(kRelease, index); return; }
            if (IsReply(status)) { Notify(status, index); return; }
            if (status == kNothingNew || status == kFailed || status == kGone) return;
            // Anything else: read the device again.
        }
    }
}

bool CRcDeviceManager::TouchesHeldBack(const CHWComBase* device) const {
    return !m_fastPoll && device && IsTouchKeyOnlyDisplayType(device->m_displayType);
}

void CRcDeviceManager::Notify(int code, int index, LPARAM lParam, const BYTE* touchPacket) {
    if (m_irMode == 1) return;
    if (index != -1 && !PassesForOtherDevice(code)) return;
    if (!TellsNow(code, index)) return;
    if (code == kPendingRelease) {
        // A key pressed again: a release, then after a pause a press, never indexed.
        Post(kRelease, lParam);
        Pause(kWaitMs);
        Post(kPress, lParam);
        return;
    }
    const WPARAM wParam = WParamOf(code, index);
    if (code == kTouch && IsTouchClient()) {
        PostTouch(wParam, DeviceFor(index), touchPacket);
        return;
    }
    Post(wParam, lParam);
}

bool CRcDeviceManager::TellsNow(int code, int index) {
    if (!m_fastPoll) return true;
    const bool active = index == -1;
    int pausePolls = 0;
    if (active && code == kNothingNew) {
        pausePolls = m_touchPause.OnNothingNew();
        if (pausePolls == 0) return false;
        --pausePolls;  // this poll's own is told by the caller
    } else if (active && code == kTouch) {
        // A pause the touch library would have taken for a finger that lifted and
        // landed again, told for whoever reads the program's output.
        const int dropped = m_touchPause.OnTouch();
        if (dropped >= kPauseTakenForALanding)
            QueueTraceLine("qv_rc",
                           "a touch's samples came late: %d polls in a row found none, then they went on (told as one "
                           "touch)",
                           dropped);
    } else {
        pausePolls = m_touchPause.OnOther();
    }
    for (int i = 0; i < pausePolls; ++i) Post(WParamOf(kNothingNew, -1), 0);
    return true;
}

WPARAM CRcDeviceManager::WParamOf(int code, int index) const {
    if (!m_indexInWParam) return static_cast<WPARAM>(static_cast<LONG_PTR>(code));
    const int deviceIndex = index == -1 ? m_activeIndex : index;
    return static_cast<WPARAM>(static_cast<DWORD>(deviceIndex) << 16 | (static_cast<DWORD>(code) & 0xFFFF));
}

void CRcDeviceManager::Post(WPARAM wParam, LPARAM lParam) { m_outbox.push_back({0, wParam, lParam, nullptr}); }

void CRcDeviceManager::PostTouch(WPARAM wParam, CHWComBase* device, const BYTE* packet) {
    Outgoing out{0, wParam, static_cast<LPARAM>(NextTouchNumber()), nullptr};
    out.touchDevice = device;
    if (packet)
        std::memcpy(out.touchPacket.data(), packet, out.touchPacket.size());
    else if (device)
        device->CopyCurrentPacket(out.touchPacket.data());
    m_outbox.push_back(out);
}

void CRcDeviceManager::Pause(DWORD ms) { m_outbox.push_back({ms, 0, 0, nullptr}); }

// What the cycle made, then the IR callbacks made since the last cycle elsewhere.
void CRcDeviceManager::DeliverNotifications() {
    std::vector<Outgoing> outbox;
    outbox.swap(m_outbox);
    {
        CSingleLock lock(&m_irLateLock, TRUE);
        outbox.insert(outbox.end(), m_irLate.begin(), m_irLate.end());
        m_irLate.clear();
    }
    m_deliveringThread = GetCurrentThreadId();
    for (const Outgoing& out : outbox) {
        if (m_retire || m_retiring) break;  // ended meanwhile: nothing more is told
        if (out.pauseMs)
            m_time.Wait(out.pauseMs);
        else
            Deliver(out);
    }
    m_deliveringThread = 0;
}

// Messages are posted, never sent. A touch notification's packet waits for the
// client before the client can see the notification, and goes again when the
// notification could not be posted: each notification the client gets has its own.
void CRcDeviceManager::Deliver(const Outgoing& out) {
    if (out.irCallback) {
        out.irCallback(static_cast<int>(out.wParam), static_cast<int>(out.lParam));
        return;
    }
    if (!m_window && !m_callback) return;
    const bool touch = out.touchDevice != nullptr;
    if (touch) {
        CSingleLock lock(&m_notifiedLock, TRUE);
        if (m_notified.size() >= m_notifiedCapacity) m_notified.pop_front();
        m_notified.push_back({static_cast<DWORD>(out.lParam), out.touchDevice, out.touchPacket});
    }
    if (m_window) {
        if (!PostMessageW(m_window, m_message, out.wParam, out.lParam) && touch) {
            // Not taken meanwhile: the client never had the notification.
            CSingleLock lock(&m_notifiedLock, TRUE);
            if (!m_notified.empty()) m_notified.pop_back();
        }
    } else {
        m_callback(out.wParam, out.lParam, m_callbackUser);
    }
}
