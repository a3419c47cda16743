// The client's end of the shared control block (see SimChannel.h).
#include "SimChannel.h"

#include <mutex>

static uint64_t LockClockMs() {
    return static_cast<uint64_t>(devicesim::PerformanceNow() / devicesim::TicksPerMs());
}

// Both macros have to be defined before SimLock.h is included, so that its lock code can use them.
#define SIM_LOCK_NOW_MS() LockClockMs()
#define SIM_LOCK_YIELD() SwitchToThread()
#include "devicesim/SimLock.h"

namespace devicesim {

int64_t PerformanceNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t TicksPerMs() {
    static const int64_t ticks = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        // Whole ticks per millisecond, at least 1, so that no division by it is a division by
        // zero: 10,000,000 per second gives 10,000.
        return frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
    }();
    return ticks;
}

double TicksToMs(int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(TicksPerMs());
}

SimLockGuard::SimLockGuard(SimSharedBlock* block) : m_block(block) {
    SimLockAcquire(m_block);
}

SimLockGuard::~SimLockGuard() {
    SimLockRelease(m_block);
}

SimChannel* SimChannel::Get(std::string* error) {
    static std::mutex openLock;
    static SimChannel* channel = nullptr;
    std::lock_guard<std::mutex> hold(openLock);
    // A failed open is not remembered, so the next call tries again. Once opened, the channel is
    // never deleted and its pointer stays good until the process ends.
    if (!channel) {
        auto* opened = new SimChannel();
        if (opened->Open(error)) channel = opened;
        else delete opened;
    }
    return channel;
}

bool SimChannel::Open(std::string* error) {
    const std::wstring name = std::wstring(L"Global\\") + SIM_SECTION_NAME;
    // Opens the section if another process already made it; otherwise Windows makes one filled
    // with zeros, which the magic check below relies on.
    m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SimSharedBlock),
                                   name.c_str());
    if (!m_mapping) {
        if (error) *error = "cannot create the simulation's control block (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    m_block = static_cast<SimSharedBlock*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!m_block) {
        if (error) *error = "cannot map the simulation's control block (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The first process to hold the lock fills the header in; others that come at the same time
    // wait and then find it complete.
    SimLockGuard hold(m_block);
    if (m_block->magic == 0) {
        m_block->layoutVersion = SIM_LAYOUT_VERSION;
        m_block->blockSize = sizeof(SimSharedBlock);
        m_block->magic = SIM_MAGIC;
    }
    if (m_block->magic != SIM_MAGIC || m_block->layoutVersion != SIM_LAYOUT_VERSION ||
        m_block->blockSize != sizeof(SimSharedBlock)) {
        if (error) *error = "the simulation's control block has another layout: an older driver is still loaded";
        return false;
    }
    return true;
}

// Also cleans up after an Open that failed halfway, so either member may still be null.
SimChannel::~SimChannel() {
    if (m_block) UnmapViewOfFile(m_block);
    if (m_mapping) CloseHandle(m_mapping);
}

namespace {

void SignalNamedEvent(const wchar_t* name) {
    const std::wstring fullName = std::wstring(L"Global\\") + name;
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, fullName.c_str());
    if (!event) return;  // the driver is not loaded: nothing waits
    SetEvent(event);
    CloseHandle(event);
}

}  // namespace

void SimChannel::WakeHidDriver() const {
    SignalNamedEvent(SIM_HID_WAKE_EVENT_NAME);
}

void SimChannel::WakeKelvoDriver() const {
    SignalNamedEvent(SIM_KELVO_WAKE_EVENT_NAME);
}

}  // namespace devicesim
