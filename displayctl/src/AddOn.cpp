/*
 * Keeps a map of connected nivos in step with the add-on library and passes changes on to a client
 * window. Each Pump cycle has the binding settle its load state, subscribes and registers when the
 * library has just become loaded, and then pumps. Notifications come back through
 * NotificationCallback to OnNotification, which connects, updates or deletes nivos. The map
 * changes under m_lock, but the OnVaru hooks run after it is released. HIDMonitorAddOn supplies
 * the factories and turns hooks into posted messages.
 */
#include "AddOn.h"

#include <exception>

#include "displayctl/PalmoraVaru.h"

namespace dl::addon {

AddOn::AddOn(CAddOnApiBinding& binding, const CVaruLog& log) : m_log(log), m_binding(binding) {
    m_binding.AddUser();
}

// The callback is unregistered before the binding may let the library go: the add-on
// library must never call into this object, or into a display control library that
// has been unloaded, again.
AddOn::~AddOn() {
    // The derived part is already destroyed here and its hook can no longer run, so the owner
    // isn't told.
    DisconnectAll(false);
    Api().dlUnRegisterVaruDisplayNotification(&AddOn::NotificationCallback, this, 0);
    Api().dlUnSubscribePids(nullptr, -1, 0);
    m_binding.RemoveUser();
}

// The caller owns the returned pointer. Null covers a product id without a factory, and Connect
// then leaves the nivo out of the map.
Varu* AddOn::CreateVaru(int nivoId) {
    DL_VARU_ID id = {sizeof id};
    Api().dlGetVaruID(nivoId, &id);
    const auto factory = m_factories.find(id.productId);
    if (factory == m_factories.end()) {
        m_log.Line("Failed to find VaruId.pid " + std::to_string(id.productId));
        return nullptr;
    }
    return factory->second(nivoId);
}

bool AddOn::Subscribe() {
    std::vector<uint32_t> productIds;
    for (const auto& entry : m_factories) productIds.push_back(entry.first);  // ascending
    // Without factories nothing is subscribed, and the false result also keeps Pump from
    // registering the callback.
    if (productIds.empty()) return false;
    return Api().dlSubscribePids(productIds.data(), static_cast<int>(productIds.size()), 0) >= 0;
}

void AddOn::Unsubscribe() { Api().dlUnSubscribePids(nullptr, -1, 0); }

bool AddOn::Pump() {
    const ApiDllLoadState previous = m_loadState;
    m_binding.EnsureLoaded();
    m_loadState = m_binding.State();
    // Only the change into ApiLoaded connects: going from ApiLoadPending to ApiLoaded subscribes,
    // while the next cycle finds ApiLoaded before and after and goes straight to pumping.
    if (previous != ApiLoaded && m_loadState == ApiLoaded) {
        m_log.Line("Connecting to AddOnApi");
        if (Subscribe() && Api().dlRegisterVaruDisplayNotification(&AddOn::NotificationCallback, this, 0) < 0)
            Unsubscribe();
    }
    // Returns without waiting kPumpTimeoutMs, so a caller that loops has to pace itself.
    if (m_loadState != ApiLoaded) return false;

    const int result = Api().dlPumpMessages(kPumpTimeoutMs, 0);
    if (result < 0) {
        m_log.Line("Pump messages failed: " + std::to_string(result));
        return false;
    }
    // Read again because RequestUnload may have run inside dlPumpMessages. The library is still
    // loaded at this point, since only a later EnsureLoaded frees it, so Disconnect can still call
    // into it.
    if (m_binding.State() != ApiLoaded) {
        // A notification asked us to let the library go.
        m_log.Line("Disconnecting from AddOnApi");
        Disconnect();
        m_loadState = m_binding.State();
        return true;
    }
    PollVarus();
    return true;
}

void AddOn::DisconnectAll(bool tellOwner) {
    std::map<int, std::unique_ptr<Varu>> gone;
    {
        CSingleLock lock(&m_lock, TRUE);
        gone.swap(m_varus);
    }
    // The nivos are deleted outside the lock: no export can reach them any more.
    const bool hadVarus = !gone.empty();
    gone.clear();
    // An empty map tells nobody: if the manager's disconnect has already cleared it, a following
    // unload request causes no second call.
    if (tellOwner && hadVarus) OnAllVarusDisconnected();
}

void AddOn::Disconnect() {
    DisconnectAll(true);
    Api().dlUnRegisterVaruDisplayNotification(&AddOn::NotificationCallback, this, 0);
    Unsubscribe();
}

void __cdecl AddOn::NotificationCallback(void* context, int type, int nivoId, const uint32_t* flags) {
    // Nothing may be thrown back into the add-on library.
    AddOn* self = static_cast<AddOn*>(context);
    try {
        self->OnNotification(type, nivoId, flags ? *flags : 0);
    } catch (const std::exception& error) {
        self->m_log.Line(std::string("Notification failed: ") + error.what());
    } catch (...) {
        self->m_log.Line("Notification failed");
    }
}

void AddOn::OnNotification(int type, int nivoId, uint32_t flags) {
    switch (type) {
    case kNotifyVaruAppeared:
        // A repeated appearance of a connected nivo is ignored, so its object isn't replaced.
        if (!IsConnected(nivoId) && ExecutionState(nivoId) != kExecutionStateGone) Connect(nivoId);
        break;
    case kNotifyVaruStateChanged:
        OnStateChanged(nivoId, flags);
        break;
    case kNotifyManagerDisconnecting:
        m_log.Line("Manager is disconnecting");
        DisconnectAll(true);
        break;
    case kNotifyUnloadRequested:
        // Only the state changes here, because the library is still on the call stack; Pump
        // disconnects after dlPumpMessages has returned.
        m_binding.RequestUnload();
        break;
    default:
        break;
    }
}

// The outcome depends on the map and the execution state together: an unknown nivo is connected
// unless it is gone, a known one receives the change, and a known one that is gone is removed.
void AddOn::OnStateChanged(int nivoId, uint32_t flags) {
    const int state = ExecutionState(nivoId);
    if (!IsConnected(nivoId)) {
        if (state != kExecutionStateGone) Connect(nivoId);
        return;
    }
    if (state != kExecutionStateGone) {
        WithVaru(nivoId, [&](Varu& varu) { varu.OnStateChange(kNotifyVaruStateChanged, flags); });
        OnVaruChanged(nivoId, flags);
        return;
    }
    std::unique_ptr<Varu> gone;
    {
        CSingleLock lock(&m_lock, TRUE);
        auto it = m_varus.find(nivoId);
        if (it == m_varus.end()) return;
        // Taken out under the lock but deleted after it: exports can't find the nivo while
        // OnVaruDisconnecting runs, and the object no longer exists when OnVaruDisconnected does.
        gone = std::move(it->second);
        m_varus.erase(it);
    }
    m_log.Line(gone->Name() + ": Disconnected");
    OnVaruDisconnecting(nivoId);
    gone.reset();
    OnVaruDisconnected(nivoId);
}

// An exception from the factory leaves the map unchanged and ends as a log line in
// NotificationCallback. The entry is stored before OnVaruConnected, so a client reacting to that
// hook's message can already find the nivo.
void AddOn::Connect(int nivoId) {
    std::unique_ptr<Varu> varu(CreateVaru(nivoId));
    if (!varu) return;
    OnVaruCreating(nivoId);
    const std::string name = varu->Name();
    {
        CSingleLock lock(&m_lock, TRUE);
        m_varus[nivoId] = std::move(varu);
    }
    m_log.Line(name + ": Connected");
    OnVaruConnected(nivoId);
}

bool AddOn::IsConnected(int nivoId) {
    CSingleLock lock(&m_lock, TRUE);
    return m_varus.count(nivoId) != 0;
}

int AddOn::ExecutionState(int nivoId) const {
    int state = 0;
    Api().dlGetExecutionState(nivoId, kNivoCallTag, &state);
    return state;
}

void AddOn::PollVarus() {
    // Poll runs under the map lock, so a WithVaru call from another thread waits until the whole
    // round is over.
    ForEachVaru([](Varu& varu) { varu.Poll(); });
}

HIDMonitorAddOn::HIDMonitorAddOn(HWND window, UINT message, const std::vector<uint32_t>& productIds,
                                 CAddOnApiBinding& binding, const CVaruLog& log, IDevNodeTree& tree)
    : AddOn(binding, log), m_window(window), m_message(message) {
    for (uint32_t productId : productIds) {
        // A product id given twice leaves one factory. The lambda holds a reference to the tree,
        // which must therefore outlive the add-on.
        m_factories[productId] = [this, &tree](int nivoId) -> Varu* {
            return new PMR_Varu(nivoId, Api(), tree, m_log);
        };
    }
}

void HIDMonitorAddOn::OnVaruConnected(int) { Notify(_Noti_Need_Refresh_List, 0); }
void HIDMonitorAddOn::OnVaruDisconnected(int) { Notify(_Noti_Need_Refresh_List, 0); }
void HIDMonitorAddOn::OnAllVarusDisconnected() { Notify(_Noti_Need_Refresh_List, 0); }

void HIDMonitorAddOn::OnVaruChanged(int nivoId, uint32_t flags) {
    if (flags & kFlagChangeDone) Notify(_Noti_PropChanged, nivoId);
}

void HIDMonitorAddOn::Notify(WPARAM code, LPARAM value) const {
    // Posting doesn't wait for the window, so the pump thread goes on while the client handles the
    // message. A null window or a message of 0 turns reporting off.
    if (m_window && m_message) PostMessageW(m_window, m_message, code, value);
}

}  // namespace dl::addon
