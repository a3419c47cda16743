// Stand-in for the display adapter maker's add-on library AddOnApi.dll. Its
// displays, results and notifications come from the process's configuration block,
// which tests fill; it answers the `dl` functions the way the display control
// library relies on, and records every call.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "addonapi_standin/SharedBlock.h"
#include "displayctl/AddOnApi.h"

using namespace addonapi_standin;

// C linkage exports each function under its plain name, without C++ decoration, so it can be
// looked up by that name.
#define DL_EXPORT extern "C" __declspec(dllexport)

namespace {

// The failure result for bad arguments and unknown adapters. Failures staged by a test come from
// the block's own result fields instead.
const int kFailed = -1;

// Set on process attach, before any exported function can run, and null again after a refused load
// or a detach.
SharedBlock* g_block = nullptr;

struct Registration {
    DL_NOTIFICATION_CALLBACK callback;
    void* context;
};
// Guards g_registrations between threads of this process. Where both locks are needed the block
// lock is taken first; keep that order, or two threads could deadlock.
CRITICAL_SECTION g_registrationLock;
std::vector<Registration>* g_registrations = nullptr;

Block& Data() { return g_block->Data(); }

// The caller holds the block lock. Calls past kMaxCalls are still counted but not stored: with
// 1024 kept, call 1025 raises callCount to 1025 and leaves the array alone.
void Record(Call call, int nivoId, uint32_t tag = 0, int value = 0, int option = 0) {
    Block& block = Data();
    if (block.callCount < kMaxCalls)
        block.calls[block.callCount] = {static_cast<uint32_t>(call), nivoId, tag, value, option};
    ++block.callCount;
}

Adapter* FindAdapter(int nivoId) {
    // Id 0 marks a free slot, so without this check a lookup of 0 would return an unused entry.
    if (nivoId == 0) return nullptr;
    for (Adapter& adapter : Data().adapters)
        if (adapter.nivoId == nivoId) return &adapter;
    return nullptr;
}

// An identification names its adapter by product id and name.
Adapter* FindAdapter(const DL_VARU_ID* id) {
    // The size field must be filled in by the caller; any other size counts as an unknown adapter.
    // The name below is compared over its whole width, so bytes after a terminator must match too.
    if (!id || id->size != sizeof(DL_VARU_ID)) return nullptr;
    for (Adapter& adapter : Data().adapters)
        if (adapter.nivoId != 0 && adapter.productId == id->productId &&
            std::memcmp(adapter.name, id->name, sizeof adapter.name) == 0)
            return &adapter;
    return nullptr;
}

// Whether this process subscribed to the product id.
bool IsSubscribed(uint32_t productId) {
    const Block& block = Data();
    const uint32_t self = GetCurrentProcessId();
    for (uint32_t i = 0; i < block.subscriptionCount && i < kMaxSubscriptions; ++i)
        if (block.subscriptions[i].processId == self && block.subscriptions[i].productId == productId) return true;
    return false;
}

// Drops the subscriptions of processes that ended without unsubscribing, and those of
// the process given (none: 0).
void DropSubscriptions(uint32_t processId = 0) {
    Block& block = Data();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < block.subscriptionCount && i < kMaxSubscriptions; ++i) {
        const Subscription& subscription = block.subscriptions[i];
        if (subscription.processId != processId && ProcessRunning(subscription.processId))
            block.subscriptions[kept++] = subscription;
    }
    block.subscriptionCount = kept;
}

// The block lock must be held, because the queue and the listener list change here. The event is
// set afterwards, so a pump that wakes finds the entry already queued.
void Enqueue(const Notification& notification) {
    EnqueueNotification(Data(), notification);
    SetEvent(g_block->Signal());
}

// Takes the next queued notification for this process that its subscription lets through.
bool TakeNotification(Notification& out) {
    SharedBlock::Lock lock(*g_block);
    Block& block = Data();
    const uint32_t self = GetCurrentProcessId();
    uint32_t at = 0;
    while (at < block.queuedCount) {
        if (block.queue[at].processId != 0 && block.queue[at].processId != self) {
            ++at;
            continue;
        }
        out = block.queue[at];
        --block.queuedCount;
        // Closes the gap while keeping the order, and at stays put because the next entry has
        // moved into its place. With 3 queued and at 1, the count becomes 2 and one entry moves
        // from index 2 to 1.
        std::memmove(block.queue + at, block.queue + at + 1, (block.queuedCount - at) * sizeof(Notification));
        const bool aboutAdapter = out.type == dl::kNotifyVaruAppeared || out.type == dl::kNotifyVaruStateChanged;
        const Adapter* adapter = FindAdapter(out.nivoId);
        // An appeared or state-changed notification for a known but unsubscribed adapter is
        // already off the queue here, so it is dropped and the scan goes on. Other types, unknown
        // adapters and kUnfiltered entries pass.
        if (!aboutAdapter || !adapter || (out.options & kUnfiltered) || IsSubscribed(adapter->productId)) return true;
    }
    return false;
}

bool HasNotificationFor(const Block& block, uint32_t processId) {
    for (uint32_t i = 0; i < block.queuedCount; ++i)
        if (block.queue[i].processId == 0 || block.queue[i].processId == processId) return true;
    return false;
}

// A process is listed once however many callbacks it registers; a second entry would give it two
// copies of each notification.
void AddListener(Block& block, uint32_t processId) {
    for (uint32_t i = 0; i < block.listenerCount; ++i)
        if (block.listenerPids[i] == processId) return;
    if (block.listenerCount < kMaxListeners) block.listenerPids[block.listenerCount++] = processId;
}

void RemoveListener(Block& block, uint32_t processId) {
    for (uint32_t i = 0; i < block.listenerCount; ++i) {
        if (block.listenerPids[i] != processId) continue;
        // The last entry fills the hole, so the order of listeners may change.
        block.listenerPids[i] = block.listenerPids[--block.listenerCount];
        return;
    }
}

void Deliver(const Notification& notification) {
    EnterCriticalSection(&g_registrationLock);
    // Callbacks run from a copy and outside the lock, so one may register or unregister without
    // disturbing this loop. A callback removed during the round is still called from the copy.
    const std::vector<Registration> registrations = *g_registrations;
    LeaveCriticalSection(&g_registrationLock);
    // The callbacks get a pointer to this local, which is valid only until they return.
    const uint32_t flags = notification.flags;
    for (const Registration& r : registrations)
        r.callback(r.context, notification.type, notification.nivoId,
                   (notification.options & kWithFlags) ? &flags : nullptr);
}

template <typename Fn>
int WithAdapter(Call call, int nivoId, uint32_t tag, int value, int option, Fn fn) {
    SharedBlock::Lock lock(*g_block);
    Record(call, nivoId, tag, value, option);
    Adapter* adapter = FindAdapter(nivoId);
    return adapter ? fn(*adapter) : kFailed;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_block = new SharedBlock;
        // Returning FALSE makes the load fail. Windows then calls DllMain again with a detach, and
        // the null g_block keeps that call from freeing things twice or touching the uninitialised
        // critical section.
        if (!g_block->IsOpen() || g_block->Data().refuseLoad) {
            delete g_block;
            g_block = nullptr;
            return FALSE;
        }
        InitializeCriticalSection(&g_registrationLock);
        g_registrations = new std::vector<Registration>;
        SharedBlock::Lock lock(*g_block);
        ++Data().loadCount;
    } else if (reason == DLL_PROCESS_DETACH && g_block) {
        delete g_registrations;
        DeleteCriticalSection(&g_registrationLock);
        delete g_block;
        g_block = nullptr;
    }
    return TRUE;
}

DL_EXPORT int __cdecl dlSubscribePids(const uint32_t* productIds, int count, int) {
    SharedBlock::Lock lock(*g_block);
    Record(Call::SubscribePids, 0, 0, count);
    Block& block = Data();
    if (block.subscribeResult < 0) return block.subscribeResult;
    const uint32_t self = GetCurrentProcessId();
    // Clears out ended processes first, so that their entries do not use up the places needed
    // below.
    DropSubscriptions();
    // A null list or a count of 0 or less adds nothing and still succeeds. Ids beyond the 32
    // places are left out.
    for (int i = 0; productIds && i < count && block.subscriptionCount < kMaxSubscriptions; ++i)
        block.subscriptions[block.subscriptionCount++] = {self, productIds[i]};
    return 0;
}

DL_EXPORT int __cdecl dlUnSubscribePids(const uint32_t*, int count, int) {
    SharedBlock::Lock lock(*g_block);
    Record(Call::UnSubscribePids, 0, 0, count);
    // A count of -1 drops every subscription of this process; other counts are only recorded.
    if (count == -1) DropSubscriptions(GetCurrentProcessId());
    return 0;
}

DL_EXPORT int __cdecl dlRegisterVaruDisplayNotification(DL_NOTIFICATION_CALLBACK callback, void* context, int) {
    SharedBlock::Lock lock(*g_block);
    Record(Call::RegisterNotification, 0);
    Block& block = Data();
    if (block.registerResult < 0) return block.registerResult;
    if (!callback) return kFailed;
    EnterCriticalSection(&g_registrationLock);
    g_registrations->push_back({callback, context});
    block.registrations = static_cast<uint32_t>(g_registrations->size());
    LeaveCriticalSection(&g_registrationLock);
    const uint32_t self = GetCurrentProcessId();
    AddListener(block, self);
    // A new listener (and only it) hears of every present adapter it subscribed to.
    for (const Adapter& adapter : block.adapters)
        if (adapter.nivoId != 0 && adapter.executionState != dl::kExecutionStateGone && IsSubscribed(adapter.productId))
            Enqueue({dl::kNotifyVaruAppeared, adapter.nivoId, 0, 0, self});
    return 0;
}

DL_EXPORT int __cdecl dlUnRegisterVaruDisplayNotification(DL_NOTIFICATION_CALLBACK callback, void* context, int) {
    SharedBlock::Lock lock(*g_block);
    Record(Call::UnRegisterNotification, 0);
    EnterCriticalSection(&g_registrationLock);
    int result = kFailed;
    for (auto it = g_registrations->begin(); it != g_registrations->end(); ++it) {
        // Callback and context must both match, and one registration is removed per call, so a
        // pair registered twice needs two calls.
        if (it->callback == callback && it->context == context) {
            g_registrations->erase(it);
            result = 0;
            break;
        }
    }
    Data().registrations = static_cast<uint32_t>(g_registrations->size());
    // The process goes on listening until its last callback is gone.
    if (g_registrations->empty()) RemoveListener(Data(), GetCurrentProcessId());
    LeaveCriticalSection(&g_registrationLock);
    return result;
}

DL_EXPORT int __cdecl dlPumpMessages(int timeoutMs, int) {
    bool idle = false;
    DWORD delayMs = 0;
    {
        SharedBlock::Lock lock(*g_block);
        Record(Call::PumpMessages, 0, 0, timeoutMs);
        // A staged failure returns before any delay or wait and leaves the queue untouched.
        if (Data().pumpResult < 0) return Data().pumpResult;
        idle = !HasNotificationFor(Data(), GetCurrentProcessId());
        delayMs = Data().pumpDelayMs;
    }
    // Sleeping and waiting happen with the block unlocked, so tests and other processes can queue
    // notifications meanwhile.
    if (delayMs) Sleep(delayMs);
    // Negative timeouts become 0; cast directly, -1 would turn into INFINITE. The queue is drained
    // below whether or not the wait timed out.
    if (idle) WaitForSingleObject(g_block->Signal(), timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0);
    Notification notification;
    while (TakeNotification(notification)) Deliver(notification);
    return 0;
}

DL_EXPORT int __cdecl dlGetExecutionState(int nivoId, uint32_t tag, int* state) {
    return WithAdapter(Call::GetExecutionState, nivoId, tag, 0, 0, [&](Adapter& adapter) {
        if (!state) return kFailed;
        *state = adapter.executionState;
        return 0;
    });
}

DL_EXPORT int __cdecl dlGetVaruID(int nivoId, DL_VARU_ID* id) {
    return WithAdapter(Call::GetVaruID, nivoId, 0, 0, 0, [&](Adapter& adapter) {
        if (!id || id->size != sizeof(DL_VARU_ID)) return kFailed;
        id->productId = adapter.productId;
        // Copies the whole field, so the identification later matches in FindAdapter's full-width
        // comparison.
        std::memcpy(id->name, adapter.name, sizeof id->name);
        return 0;
    });
}

DL_EXPORT int __cdecl dlGetDisplayAdapterID(int nivoId, uint32_t tag, DL_ADAPTER_ID* id) {
    return WithAdapter(Call::GetDisplayAdapterID, nivoId, tag, 0, 0, [&](Adapter& adapter) {
        if (!id || id->size != sizeof(DL_ADAPTER_ID)) return kFailed;
        std::memcpy(id->text, adapter.adapterText, sizeof id->text);
        return 0;
    });
}

DL_EXPORT int __cdecl dlGetRotation(int nivoId, uint32_t tag, int* rotation) {
    DWORD delayMs = 0;
    const int result = WithAdapter(Call::GetRotation, nivoId, tag, 0, 0, [&](Adapter& adapter) {
        // Read under the lock but slept after it is released. An unknown adapter never gets here,
        // so its failure returns without delay.
        delayMs = Data().rotationDelayMs;
        if (!rotation) return kFailed;
        *rotation = adapter.rotation;
        return 0;
    });
    if (delayMs) Sleep(delayMs);
    return result;
}

DL_EXPORT int __cdecl dlSetRotation(int nivoId, uint32_t tag, int rotation) {
    return WithAdapter(Call::SetRotation, nivoId, tag, rotation, 0, [&](Adapter& adapter) {
        adapter.rotation = rotation;
        return 0;
    });
}

DL_EXPORT int __cdecl dlGetActivityType(int nivoId, uint32_t tag, int* activity) {
    return WithAdapter(Call::GetActivityType, nivoId, tag, 0, 0, [&](Adapter& adapter) {
        if (!activity) return kFailed;
        *activity = adapter.activityType;
        return 0;
    });
}

DL_EXPORT int __cdecl dlSetActivityType(int nivoId, uint32_t tag, int activity, int option) {
    return WithAdapter(Call::SetActivityType, nivoId, tag, activity, option, [&](Adapter& adapter) {
        // A negative staged result leaves the activity unchanged. Zero or a positive one is
        // returned after the change is stored, so a result of 1 still means the new type took
        // effect.
        if (Data().setActivityResult < 0) return Data().setActivityResult;
        adapter.activityType = activity;
        return Data().setActivityResult;
    });
}

DL_EXPORT int __cdecl dlGetVaruDeviceStringInfo(const DL_VARU_ID* id, int) {
    SharedBlock::Lock lock(*g_block);
    // Looked up before recording, because the record carries the adapter's nivo id, or 0 when
    // nothing matches.
    Adapter* adapter = FindAdapter(id);
    Record(Call::GetVaruDeviceStringInfo, adapter ? adapter->nivoId : 0);
    if (!adapter) return kFailed;
    if (adapter->deviceStringSize != 0) return adapter->deviceStringSize;
    // The length includes the terminator: "ABC" gives 4. strnlen stops at the field's end, so a
    // full field of 260 gives 261.
    return static_cast<int>(strnlen(adapter->deviceString, sizeof adapter->deviceString)) + 1;
}

DL_EXPORT int __cdecl dlGetVaruDeviceString(const DL_VARU_ID* id, int, int size, char* buffer) {
    SharedBlock::Lock lock(*g_block);
    Adapter* adapter = FindAdapter(id);
    Record(Call::GetVaruDeviceString, adapter ? adapter->nivoId : 0, 0, size);
    if (!adapter || !buffer || size < 0) return kFailed;
    if (adapter->deviceStringResult < 0) return adapter->deviceStringResult;
    // Copies at most 260 bytes and adds no terminator: for "ABC", a size of 4 includes the zero
    // byte and a size of 3 does not.
    std::memcpy(buffer, adapter->deviceString, std::min<size_t>(static_cast<size_t>(size), sizeof adapter->deviceString));
    return 0;
}
