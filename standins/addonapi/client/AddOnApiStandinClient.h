// Test side of the add-on library stand-in: installs it where the adapter software
// would put the real library, and describes the process's display adapters,
// notifications and results to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "addonapi_standin/SharedBlock.h"

namespace addonapi_standin {

struct AdapterConfig {
    int nivoId = 0;
    uint32_t productId = 0;
    std::string name;          // up to 64 bytes; 64 leaves no terminator
    std::string adapterText;   // up to 36 bytes; 36 leaves no terminator
    std::string deviceString;  // up to 260 bytes
    int executionState = 3;
    int activityType = 3;
    int rotation = 1;
};

class AddOnApiStandin {
public:
    // This process's configuration, empty at first.
    AddOnApiStandin() = default;

    // Writes the adapter software's location value (HKLM "SOFTWARE\DisplayLink\Core"
    // "AddOnApiFileLocation") with the stand-in beside the running program.
    static bool Install();
    static std::string DllPath();

    // A new adapter; announced with a type-2 notification unless told otherwise.
    void AddAdapter(const AdapterConfig& config, bool announce = true);
    // The adapter is gone: execution state 6 and a type-3 notification.
    void RemoveAdapter(int nivoId);
    // A new execution state and a type-3 notification with the flag word.
    void ChangeState(int nivoId, int executionState, uint32_t flags);
    void SetActivityType(int nivoId, int activity);
    void SetRotation(int nivoId, int rotation);
    // What dlGetVaruDeviceStringInfo and dlGetVaruDeviceString answer for the adapter.
    void SetDeviceStringAnswers(int nivoId, int size, int stringResult);
    // Any notification; no flags gives the callback a null flags pointer.
    void Queue(int type, int nivoId, std::optional<uint32_t> flags, bool unfiltered = false);

    void SetRefuseLoad(bool refuse);
    void SetResults(int subscribe, int registration, int pump, int setActivity = 0);
    // dlPumpMessages and dlGetRotation take this much longer.
    void SetDelays(uint32_t pumpMs, uint32_t rotationMs);

    std::vector<CallRecord> Calls();
    std::vector<CallRecord> CallsOf(Call call);
    void ClearCalls();
    // The product ids subscribed to, by every process that shares the block.
    std::vector<uint32_t> SubscribedPids();
    uint32_t Registrations();
    uint32_t LoadCount();
    uint32_t QueuedCount();
    int RotationOf(int nivoId);
    int ActivityTypeOf(int nivoId);

private:
    template <typename Fn>
    auto Locked(Fn fn) {
        SharedBlock::Lock lock(m_block);
        return fn(m_block.Data());
    }
    Adapter* Find(Block& block, int nivoId);
    void Enqueue(Block& block, const Notification& notification);

    SharedBlock m_block;
};

}  // namespace addonapi_standin
