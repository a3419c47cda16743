#include "flash/FwUpdateHelper.h"

#include <mmsystem.h>

namespace {

// One multimedia timer drives all of the protocol's timers: its period is that of
// the fastest one, the packet pump.
const int kTickTimerId = 1;
const UINT kTickPeriodMs = 5;

}  // namespace

CFwUpdateHelper::CFwUpdateHelper(HWND owner, UINT notifyMessage, const FwFlashTimings& timings)
    : m_owner(owner), m_message(notifyMessage), m_protocol(m_link, *this, timings) {}

// The tick uses the members: it ends before they go.
CFwUpdateHelper::~CFwUpdateHelper() { KillAllMmTimers(); }

int CFwUpdateHelper::Start(const WCHAR* imagePath, WORD targetVersion) {
    bool started;
    {
        CSingleLock lock(&m_lock, TRUE);
        started = m_protocol.Start(imagePath, targetVersion);
    }
    KeepTicking();
    return started ? 1 : 0;
}

void CFwUpdateHelper::OnPacket(const BYTE* reply8) {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_protocol.OnPacket(reply8);
    }
    KeepTicking();
}

void CFwUpdateHelper::OnDeviceChange() {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_protocol.OnDeviceChange();
    }
    KeepTicking();
}

void CFwUpdateHelper::Cancel() {
    CSingleLock lock(&m_lock, TRUE);
    m_protocol.Cancel();
}

int CFwUpdateHelper::State() {
    CSingleLock lock(&m_lock, TRUE);
    return m_protocol.State();
}

// The tick is started only from the owner's thread and stopped only by itself, both
// under the lock, so the flag always tells whether a tick is coming. The timer is
// started outside the lock: a tick waiting for the lock would otherwise hold up the
// start for ever.
void CFwUpdateHelper::KeepTicking() {
    {
        CSingleLock lock(&m_lock, TRUE);
        if (m_ticking || !m_protocol.HasRunningTimers()) return;
        m_ticking = true;
    }
    SetMmTimer(kTickTimerId, kTickPeriodMs);
}

void CFwUpdateHelper::OnMmTimer(int id) {
    if (id != kTickTimerId) return;
    CSingleLock lock(&m_lock, TRUE);
    m_protocol.OnTick();
    if (!m_protocol.HasRunningTimers() && m_ticking) {
        // From inside its own tick the timer stops without waiting.
        m_ticking = false;
        KillMmTimer(kTickTimerId);
    }
}

DWORD CFwUpdateHelper::NowMs() { return timeGetTime(); }

// Called from inside a protocol step, with the lock held once.
void CFwUpdateHelper::Pause(DWORD ms) {
    m_lock.Unlock();
    Sleep(ms);
    m_lock.Lock();
}

void CFwUpdateHelper::Notify(int code, LPARAM value) {
    if (m_owner && m_message) PostMessageW(m_owner, m_message, static_cast<WPARAM>(code), value);
}
