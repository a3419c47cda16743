// The client's end of the shared control block: the mapping, its lock and the drivers' wake
// events. One per process, shared by every simulated device and the kernel-driver stand-in.
#pragma once

#include <windows.h>

#include <string>

#include "devicesim/SimShared.h"

namespace devicesim {

class SimChannel {
public:
    // The process's channel, opened on first use; nullptr (with the reason) when the block
    // cannot be mapped or belongs to another layout.
    static SimChannel* Get(std::string* error);

    SimSharedBlock* Block() const { return m_block; }
    void WakeHidDriver() const;
    void WakeKelvoDriver() const;

    SimChannel(const SimChannel&) = delete;
    SimChannel& operator=(const SimChannel&) = delete;

private:
    SimChannel() = default;
    ~SimChannel();
    bool Open(std::string* error);

    HANDLE m_mapping = nullptr;
    SimSharedBlock* m_block = nullptr;
};

// Holds the block's lock for its scope.
class SimLockGuard {
public:
    explicit SimLockGuard(SimSharedBlock* block);
    ~SimLockGuard();
    SimLockGuard(const SimLockGuard&) = delete;
    SimLockGuard& operator=(const SimLockGuard&) = delete;

private:
    SimSharedBlock* m_block;
};

int64_t PerformanceNow();
int64_t TicksPerMs();
double TicksToMs(int64_t ticks);

// Stores the reason of a failure for the caller (when it asked for one) and returns false.
inline bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace devicesim
