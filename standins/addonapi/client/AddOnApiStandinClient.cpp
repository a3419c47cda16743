#include "AddOnApiStandinClient.h"

#include <algorithm>
#include <cstring>

namespace addonapi_standin {

namespace {

// Shorter text is padded with zeros and longer text cut off. Text of exactly N bytes fills the
// field and leaves no terminator, so a reader must not go by one.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

}  // namespace

std::string AddOnApiStandin::DllPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Keeps the last backslash. If there is none, npos + 1 wraps to 0 and the whole path is
    // erased, which leaves the bare file name.
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + "AddOnApi.dll";
}

// Writing below HKEY_LOCAL_MACHINE normally takes administrator rights; without them the key can't
// be opened for writing and the answer is false.
bool AddOnApiStandin::Install() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\DisplayLink\\Core", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const std::string path = DllPath();
    // A REG_SZ value's size includes the terminator, hence the + 1.
    const LONG result = RegSetValueExA(key, "AddOnApiFileLocation", 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(path.c_str()),
                                       static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The result points into the shared block, so it may be used only while the lock is held. Id 0
// finds a free slot, which is why no real adapter can have it.
Adapter* AddOnApiStandin::Find(Block& block, int nivoId) {
    for (Adapter& adapter : block.adapters)
        if (adapter.nivoId == nivoId) return &adapter;
    return nullptr;
}

void AddOnApiStandin::Enqueue(Block& block, const Notification& notification) {
    EnqueueNotification(block, notification);
    // The event resets itself when a wait ends, and setting it twice before that counts once: one
    // wake can stand for several notifications.
    SetEvent(m_block.Signal());
}

void AddOnApiStandin::AddAdapter(const AdapterConfig& config, bool announce) {
    Locked([&](Block& block) {
        // An adapter with this id is overwritten, so adding it twice doesn't take a second slot.
        // When no slot is free either, nothing is added and nothing announced.
        Adapter* adapter = Find(block, config.nivoId);
        if (!adapter) adapter = Find(block, 0);
        if (!adapter) return 0;
        *adapter = Adapter{};
        adapter->nivoId = config.nivoId;
        adapter->productId = config.productId;
        adapter->executionState = config.executionState;
        adapter->activityType = config.activityType;
        adapter->rotation = config.rotation;
        CopyField(adapter->name, config.name);
        CopyField(adapter->adapterText, config.adapterText);
        CopyField(adapter->deviceString, config.deviceString);
        // The last 0 leaves out kWithFlags, so this notification carries no flag word.
        if (announce) Enqueue(block, {2, config.nivoId, 0, 0});
        return 0;
    });
}

// The slot keeps its id and stays taken; it is used again only when the same id is added.
void AddOnApiStandin::RemoveAdapter(int nivoId) { ChangeState(nivoId, 6, 0); }

void AddOnApiStandin::ChangeState(int nivoId, int executionState, uint32_t flags) {
    Locked([&](Block& block) {
        if (Adapter* adapter = Find(block, nivoId)) adapter->executionState = executionState;
        // Queued even for an id that isn't in the block, so a test can announce an unknown
        // adapter.
        Enqueue(block, {3, nivoId, flags, kWithFlags});
        return 0;
    });
}

void AddOnApiStandin::SetActivityType(int nivoId, int activity) {
    Locked([&](Block& block) {
        if (Adapter* adapter = Find(block, nivoId)) adapter->activityType = activity;
        return 0;
    });
}

void AddOnApiStandin::SetRotation(int nivoId, int rotation) {
    Locked([&](Block& block) {
        if (Adapter* adapter = Find(block, nivoId)) adapter->rotation = rotation;
        return 0;
    });
}

void AddOnApiStandin::SetDeviceStringAnswers(int nivoId, int size, int stringResult) {
    Locked([&](Block& block) {
        if (Adapter* adapter = Find(block, nivoId)) {
            adapter->deviceStringSize = size;
            adapter->deviceStringResult = stringResult;
        }
        return 0;
    });
}

void AddOnApiStandin::Queue(int type, int nivoId, std::optional<uint32_t> flags, bool unfiltered) {
    Locked([&](Block& block) {
        // A flag word of 0 is not the same as none: 0 sets kWithFlags and std::nullopt doesn't,
        // though both store 0 as the value.
        const uint32_t options = (flags ? uint32_t{kWithFlags} : 0u) | (unfiltered ? uint32_t{kUnfiltered} : 0u);
        Enqueue(block, {type, nivoId, flags.value_or(0), options});
        return 0;
    });
}

void AddOnApiStandin::SetRefuseLoad(bool refuse) {
    Locked([&](Block& block) { return block.refuseLoad = refuse ? 1 : 0; });
}

void AddOnApiStandin::SetDelays(uint32_t pumpMs, uint32_t rotationMs) {
    Locked([&](Block& block) {
        block.pumpDelayMs = pumpMs;
        block.rotationDelayMs = rotationMs;
        return 0;
    });
}

void AddOnApiStandin::SetResults(int subscribe, int registration, int pump, int setActivity) {
    Locked([&](Block& block) {
        block.subscribeResult = subscribe;
        block.registerResult = registration;
        block.pumpResult = pump;
        block.setActivityResult = setActivity;
        return 0;
    });
}

std::vector<CallRecord> AddOnApiStandin::Calls() {
    return Locked([](Block& block) {
        // Limited to the size of the array, so a larger count can't read past its end. The records
        // are copied and stay valid after the lock is released.
        const uint32_t count = std::min<uint32_t>(block.callCount, kMaxCalls);
        return std::vector<CallRecord>(block.calls, block.calls + count);
    });
}

std::vector<CallRecord> AddOnApiStandin::CallsOf(Call call) {
    // Filters a copy, so calls recorded meanwhile don't disturb it.
    std::vector<CallRecord> all = Calls();
    std::vector<CallRecord> of;
    std::copy_if(all.begin(), all.end(), std::back_inserter(of),
                 [call](const CallRecord& r) { return r.call == static_cast<uint32_t>(call); });
    return of;
}

void AddOnApiStandin::ClearCalls() {
    // Resets just the count; the old records stay in the array, out of reach of Calls.
    Locked([](Block& block) { return block.callCount = 0; });
}

std::vector<uint32_t> AddOnApiStandin::SubscribedPids() {
    return Locked([](Block& block) {
        std::vector<uint32_t> productIds;
        for (uint32_t i = 0; i < std::min<uint32_t>(block.subscriptionCount, kMaxSubscriptions); ++i)
            productIds.push_back(block.subscriptions[i].productId);
        return productIds;
    });
}

uint32_t AddOnApiStandin::Registrations() {
    return Locked([](Block& block) { return block.registrations; });
}

uint32_t AddOnApiStandin::LoadCount() {
    return Locked([](Block& block) { return block.loadCount; });
}

uint32_t AddOnApiStandin::QueuedCount() {
    return Locked([](Block& block) { return block.queuedCount; });
}

int AddOnApiStandin::RotationOf(int nivoId) {
    return Locked([&](Block& block) {
        const Adapter* adapter = Find(block, nivoId);
        // An unknown adapter also gives 0, so a test that needs to tell the two apart must not use
        // 0 as a rotation. ActivityTypeOf answers in the same way.
        return adapter ? adapter->rotation : 0;
    });
}

int AddOnApiStandin::ActivityTypeOf(int nivoId) {
    return Locked([&](Block& block) {
        const Adapter* adapter = Find(block, nivoId);
        return adapter ? adapter->activityType : 0;
    });
}

}  // namespace addonapi_standin
