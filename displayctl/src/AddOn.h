// The connection to the add-on interface: subscription by product id, the map of
// connected nivos, the pump cycle that lets the add-on library deliver its
// notifications, and the product's add-on that reports changes to a client window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "AddOnApiBinding.h"
#include "DeviceWalk.h"
#include "Varu.h"
#include "VaruLog.h"
#include "classlib/Sync.h"

namespace dl::addon {

// How long one pump call waits for notifications.
constexpr int kPumpTimeoutMs = 100;

class AddOn {
public:
    using Factory = std::function<Varu*(int nivoId)>;

    AddOn(CAddOnApiBinding& binding, const CVaruLog& log);
    // Disconnects every nivo, unregisters and drops the subscriptions.
    virtual ~AddOn();
    AddOn(const AddOn&) = delete;
    AddOn& operator=(const AddOn&) = delete;

    virtual Varu* CreateVaru(int nivoId);
    virtual bool Subscribe();
    virtual void Unsubscribe();
    virtual void OnVaruCreating(int) {}
    virtual void OnVaruConnected(int) {}
    virtual void OnVaruDisconnecting(int) {}
    virtual void OnVaruDisconnected(int) {}
    virtual void OnVaruChanged(int, uint32_t) {}
    // Every nivo was let go at once (the manager or the library went away).
    virtual void OnAllVarusDisconnected() {}

    // One pump cycle; false when the add-on library pumped nothing (missing, or failed).
    bool Pump();
    // Deletes every nivo and empties the map.
    void DisconnectAll(bool tellOwner);
    void Disconnect();

    // Runs fn(varu) for a connected nivo under the map lock; false for any other id.
    template <typename Fn>
    bool WithVaru(int nivoId, Fn fn) {
        CSingleLock lock(&m_lock, TRUE);
        auto it = m_varus.find(nivoId);
        if (nivoId == 0 || it == m_varus.end()) return false;
        fn(*it->second);
        return true;
    }
    // Runs fn(varu) for every connected nivo in ascending nivo-id order under the map lock.
    template <typename Fn>
    void ForEachVaru(Fn fn) {
        CSingleLock lock(&m_lock, TRUE);
        for (auto& entry : m_varus) fn(*entry.second);
    }

    const AddOnApi& Api() const { return m_binding.Api(); }

protected:
    std::map<uint32_t, Factory> m_factories;
    const CVaruLog& m_log;

private:
    static void __cdecl NotificationCallback(void* context, int type, int nivoId, const uint32_t* flags);
    void OnNotification(int type, int nivoId, uint32_t flags);
    void OnStateChanged(int nivoId, uint32_t flags);
    void Connect(int nivoId);
    bool IsConnected(int nivoId);
    int ExecutionState(int nivoId) const;
    void PollVarus();

    CAddOnApiBinding& m_binding;
    ApiDllLoadState m_loadState = ApiLoadPending;
    // Guards the nivo map and the nivos: notifications change them on the pump
    // thread while the exports use them on the client's. Never held across a pump.
    // Exports reach the add-on library only through a nivo, under this lock, and the
    // pump empties the map (taking the lock) before the library can be unloaded, so
    // no export is inside the library when it goes.
    CCriticalSection m_lock;
    std::map<int, std::unique_ptr<Varu>> m_varus;
};

// The product's add-on: a monitor object for every subscribed product id, and the
// notify message posted to the client window on list and property changes.
class HIDMonitorAddOn : public AddOn {
public:
    HIDMonitorAddOn(HWND window, UINT message, const std::vector<uint32_t>& productIds, CAddOnApiBinding& binding,
                    const CVaruLog& log, IDevNodeTree& tree);

    void OnVaruConnected(int nivoId) override;
    void OnVaruDisconnected(int nivoId) override;
    void OnVaruChanged(int nivoId, uint32_t flags) override;
    void OnAllVarusDisconnected() override;

private:
    void Notify(WPARAM code, LPARAM value) const;

    HWND m_window;
    UINT m_message;
};

}  // namespace dl::addon
