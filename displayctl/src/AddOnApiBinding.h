// Binding of the add-on library AddOnApi.dll: loaded from the location the adapter
// software writes into the registry, with substitute entry points that fail when it
// is missing, and the load state machine that retries a missing library every 10 s
// and unloads it when it asks to be unloaded.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "VaruLog.h"
#include "classlib/Sync.h"
#include "displayctl/AddOnApi.h"

namespace dl::addon {

enum ApiDllLoadState : int {
    ApiLoadPending = 0,
    ApiLoaded = 1,
    UnLoadPending = 2,
    DummyApiLoaded = 3,
};

// The state's name as the log prints it; a value outside the states as a decimal number.
std::string ApiDllLoadStateName(int state);

// The entry points; never null (a missing one is a substitute that fails).
struct AddOnApi {
    PFN_dlSubscribePids dlSubscribePids;
    PFN_dlUnSubscribePids dlUnSubscribePids;
    PFN_dlRegisterVaruDisplayNotification dlRegisterVaruDisplayNotification;
    PFN_dlUnRegisterVaruDisplayNotification dlUnRegisterVaruDisplayNotification;
    PFN_dlPumpMessages dlPumpMessages;
    PFN_dlGetExecutionState dlGetExecutionState;
    PFN_dlGetVaruID dlGetVaruID;
    PFN_dlGetDisplayAdapterID dlGetDisplayAdapterID;
    PFN_dlGetRotation dlGetRotation;
    PFN_dlSetRotation dlSetRotation;
    PFN_dlGetActivityType dlGetActivityType;
    PFN_dlSetActivityType dlSetActivityType;
    PFN_dlGetVaruDeviceStringInfo dlGetVaruDeviceStringInfo;
    PFN_dlGetVaruDeviceString dlGetVaruDeviceString;
};

// What every substitute entry point answers.
constexpr int kSubstituteResult = -8;
// How long the substitutes stay before the library is looked for again.
constexpr long kDummyRetryMs = 10000;

class CAddOnApiBinding {
public:
    using Clock = std::function<long()>;  // milliseconds

    CAddOnApiBinding(const CVaruLog& log, Clock clock);
    ~CAddOnApiBinding();
    CAddOnApiBinding(const CAddOnApiBinding&) = delete;
    CAddOnApiBinding& operator=(const CAddOnApiBinding&) = delete;

    ApiDllLoadState State() const { return static_cast<ApiDllLoadState>(m_state.load()); }
    const AddOnApi& Api() const { return m_api; }

    // Binds, rebinds or keeps the library as the load state asks.
    void EnsureLoaded();
    // The library asked its add-ons to let it go: unloaded on the next EnsureLoaded.
    void RequestUnload();

    // Add-ons that use the binding. When the last one goes, the library is let go and
    // the load state starts again at ApiLoadPending, so a display control library
    // that is unloaded leaves no reference to it behind. A library that asks to be
    // unloaded is let go only when the add-on whose pump unloads it is its only user
    // (an add-on of an earlier initialisation may still be finishing its last pump).
    void AddUser();
    void RemoveUser();

    // The C run-time clock in milliseconds.
    static long CrtClock();
    // The location value of the adapter software; empty when it is missing.
    static std::string GetAddOnApiLocation();

private:
    void SetState(ApiDllLoadState state);
    void Bind();
    void Unload();

    const CVaruLog& m_log;
    Clock m_clock;
    std::atomic<int> m_state{ApiLoadPending};
    // Guards the users, the module and the entry points: the add-on of an earlier
    // initialisation may go (and let the library go) while the next one's pump binds
    // it. Held across LoadLibrary and FreeLibrary of the add-on library, which is safe
    // because nothing that takes it runs under the loader lock or inside a call into
    // that library (a notification only changes the state).
    CCriticalSection m_bindLock;
    int m_users = 0;
    long m_dummySince = 0;
    HMODULE m_module = nullptr;
    AddOnApi m_api;
};

}  // namespace dl::addon
