// The configuration of the add-on library stand-in (AddOnApi.dll), shared between
// the stand-in and the tests that drive it: a block of shared memory per process,
// guarded by a named mutex, with a named event that wakes a waiting pump.
//
// Tests describe the display adapters (nivos), queue notifications, choose failing
// results, and read back every call the stand-in answered.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace addonapi_standin {

constexpr int kMaxAdapters = 8;
constexpr int kMaxQueued = 64;
constexpr int kMaxCalls = 1024;
constexpr int kMaxSubscriptions = 32;
constexpr int kMaxListeners = 8;

struct Adapter {
    int32_t nivoId;  // 0: a free slot
    uint32_t productId;
    int32_t executionState;
    int32_t activityType;
    int32_t rotation;
    int32_t deviceStringSize;  // what dlGetVaruDeviceStringInfo answers; 0: the text's length + 1
    int32_t deviceStringResult;  // dlGetVaruDeviceString's result when negative
    char name[64];           // copied as they stand: a full field has no terminator
    char adapterText[36];
    char deviceString[260];
};

// A product id one process subscribed to: the adapter software keeps each client's
// subscriptions apart, so one program's unsubscribing leaves the others' alone.
struct Subscription {
    uint32_t processId;
    uint32_t productId;
};

enum NotificationOptions : uint32_t {
    kWithFlags = 1,   // the callback gets a pointer to flags; otherwise a null pointer
    kUnfiltered = 2,  // delivered even when the adapter's product id is not subscribed
};

struct Notification {
    int32_t type;
    int32_t nivoId;
    uint32_t flags;
    uint32_t options;
    uint32_t processId;  // the listening process it is for; 0: the first process that pumps
};

enum class Call : uint32_t {
    SubscribePids = 1,
    UnSubscribePids,
    RegisterNotification,
    UnRegisterNotification,
    PumpMessages,
    GetExecutionState,
    GetVaruID,
    GetDisplayAdapterID,
    GetRotation,
    SetRotation,
    GetActivityType,
    SetActivityType,
    GetVaruDeviceStringInfo,
    GetVaruDeviceString,
};

// One answered call: the nivo id (the adapter's for the calls that take an
// identification), the argument after it, and the values the call carried.
struct CallRecord {
    uint32_t call;
    int32_t nivoId;
    uint32_t tag;
    int32_t value;
    int32_t option;
};

struct Block {
    uint32_t refuseLoad;  // the library refuses to load, as an unloadable one would
    int32_t subscribeResult;
    int32_t registerResult;
    int32_t pumpResult;
    int32_t setActivityResult;
    uint32_t loadCount;  // successful loads of the library into the process
    uint32_t registrations;
    uint32_t subscriptionCount;
    Subscription subscriptions[kMaxSubscriptions];
    Adapter adapters[kMaxAdapters];
    // Processes with a registered notification callback: each hears every
    // notification, as every client of the real library does.
    uint32_t listenerCount;
    uint32_t listenerPids[kMaxListeners];
    uint32_t queuedCount;
    Notification queue[kMaxQueued];
    uint32_t callCount;  // may exceed kMaxCalls; the first kMaxCalls are kept
    CallRecord calls[kMaxCalls];
    // Slow calls: dlPumpMessages and dlGetRotation take this long (after they are
    // recorded), as a busy adapter software's might.
    uint32_t pumpDelayMs;
    uint32_t rotationDelayMs;
};

inline bool ProcessRunning(uint32_t processId) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    const bool running = process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (process) CloseHandle(process);
    return running;
}

// Queues a notification (with the block locked): one copy for each listening process,
// or one for whichever process pumps first while none listens. Processes that ended
// without unregistering listen no more.
inline void EnqueueNotification(Block& block, Notification notification) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < block.listenerCount; ++i)
        if (ProcessRunning(block.listenerPids[i])) block.listenerPids[kept++] = block.listenerPids[i];
    block.listenerCount = kept;
    if (notification.processId != 0 || block.listenerCount == 0) {
        if (block.queuedCount < kMaxQueued) block.queue[block.queuedCount++] = notification;
        return;
    }
    for (uint32_t i = 0; i < block.listenerCount && block.queuedCount < kMaxQueued; ++i) {
        notification.processId = block.listenerPids[i];
        block.queue[block.queuedCount++] = notification;
    }
}

// The names of the block, its mutex and its event for a process: the environment
// variable PALMORA_ADDONAPI_STANDIN names them for a whole tree of processes,
// otherwise they carry the process id.
inline std::wstring ObjectName(DWORD processId, const wchar_t* suffix) {
    wchar_t base[128] = {};
    if (!GetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", base, 128) || !base[0])
        swprintf(base, 128, L"Local\\PalmoraAddOnApiStandin.%lu", static_cast<unsigned long>(processId));
    return std::wstring(base) + suffix;
}

inline std::wstring BlockName(DWORD processId) { return ObjectName(processId, L""); }
inline std::wstring MutexName(DWORD processId) { return ObjectName(processId, L".lock"); }
inline std::wstring SignalName(DWORD processId) { return ObjectName(processId, L".signal"); }

}  // namespace addonapi_standin
