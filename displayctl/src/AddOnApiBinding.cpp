/*
 * Loads the add-on library and keeps a table of entry points that can be called in every load
 * state. EnsureLoaded drives the state machine: Bind fills the table from the library or leaves
 * the substitutes in place, and Unload puts the substitutes back before freeing the module. A
 * failed load ends in DummyApiLoaded, from where a timed retry goes through ApiLoadPending again.
 * RequestUnload only marks the state, and a later EnsureLoaded does the work. The user count
 * decides when the library may go.
 */
#include "AddOnApiBinding.h"

#include <shlwapi.h>

#include <ctime>

#include "classlib/LibrarySearch.h"
#include "classlib/String.h"

namespace dl::addon {

namespace {

const char kAddOnApiKey[] = "SOFTWARE\\DisplayLink\\Core";
const char kAddOnApiValue[] = "AddOnApiFileLocation";

// Substitutes for a library that is missing or lacks an entry: every call fails.
int __cdecl NoPids(const uint32_t*, int, int) { return kSubstituteResult; }
int __cdecl NoRegistration(DL_NOTIFICATION_CALLBACK, void*, int) { return kSubstituteResult; }
// Waits out the timeout as a real pump would, so a loop over a library lacking dlPumpMessages
// doesn't spin: 100 sleeps 100 ms, while a negative value counts as 0.
int __cdecl NoPump(int timeoutMs, int) {
    Sleep(timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0);
    return kSubstituteResult;
}
int __cdecl NoValue(int, uint32_t, int*) { return kSubstituteResult; }
int __cdecl NoVaruId(int, DL_VARU_ID*) { return kSubstituteResult; }
int __cdecl NoAdapterId(int, uint32_t, DL_ADAPTER_ID*) { return kSubstituteResult; }
int __cdecl NoSetValue(int, uint32_t, int) { return kSubstituteResult; }
int __cdecl NoSetActivity(int, uint32_t, int, int) { return kSubstituteResult; }
int __cdecl NoStringInfo(const DL_VARU_ID*, int) { return kSubstituteResult; }
int __cdecl NoString(const DL_VARU_ID*, int, int, char*) { return kSubstituteResult; }

// Filled by position, so the order must follow the members of AddOnApi. NoValue appears three
// times, for the execution state, the rotation and the activity type.
const AddOnApi kSubstitutes = {
    NoPids, NoPids, NoRegistration, NoRegistration, NoPump, NoValue, NoVaruId,
    NoAdapterId, NoValue, NoSetValue, NoValue, NoSetActivity, NoStringInfo, NoString,
};

template <typename Fn>
void BindEntry(HMODULE module, const char* name, Fn& entry) {
    // A missing export leaves the substitute in the entry. The cast checks nothing, so the name
    // must belong to the function type of that member.
    if (FARPROC proc = GetProcAddress(module, name)) entry = reinterpret_cast<Fn>(proc);
}

}  // namespace

std::string ApiDllLoadStateName(int state) {
    switch (state) {
    case ApiLoadPending: return "ApiLoadPending";
    case ApiLoaded: return "ApiLoaded";
    case UnLoadPending: return "UnLoadPending";
    case DummyApiLoaded: return "DummyApiLoaded";
    default: return std::to_string(state);
    }
}

CAddOnApiBinding::CAddOnApiBinding(const CVaruLog& log, Clock clock)
    : m_log(log), m_clock(std::move(clock)), m_api(kSubstitutes) {}

CAddOnApiBinding::~CAddOnApiBinding() { Unload(); }

long CAddOnApiBinding::CrtClock() { return static_cast<long>(std::clock() * 1000L / CLOCKS_PER_SEC); }

std::string CAddOnApiBinding::GetAddOnApiLocation() {
    char location[MAX_PATH] = {};
    // At most 259 of the 260 bytes are filled. A longer value makes the query fail and reads as
    // empty, like a missing one.
    DWORD size = sizeof location - 1;  // the last byte stays a terminator
    if (SHGetValueA(HKEY_LOCAL_MACHINE, kAddOnApiKey, kAddOnApiValue, nullptr, location, &size) != ERROR_SUCCESS)
        return std::string();
    return location;
}

void CAddOnApiBinding::EnsureLoaded() {
    CSingleLock lock(&m_bindLock, TRUE);
    switch (State()) {
    case ApiLoadPending:
        Bind();
        break;
    case ApiLoaded:
        break;
    case UnLoadPending:
        // Another add-on still counts as a user, so the library stays loaded and the state stays
        // UnLoadPending until a later call finds one user.
        if (m_users > 1) break;
        // Rebinding in this state gives the substitutes until the retry.
        Unload();
        Bind();
        break;
    case DummyApiLoaded:
        // With substitutes in place since 5000, a call at 14999 keeps them and one at 15000 tries
        // again. If the library is still missing, the wait starts anew from that attempt.
        if (m_clock() - m_dummySince >= kDummyRetryMs) {
            Unload();
            // Bind looks for the library only in ApiLoadPending or ApiLoaded; without this step
            // the retry would load nothing and the start of the wait would not move.
            SetState(ApiLoadPending);
            Bind();
        }
        break;
    }
}

// Takes no m_bindLock, since it runs inside a call into the library. A second request finds
// UnLoadPending and is only logged.
void CAddOnApiBinding::RequestUnload() {
    m_log.Line("AddOnApi.dll is asking addons to disconnect");
    const int state = m_state.load();
    if (state == ApiLoaded || state == ApiLoadPending) {
        SetState(UnLoadPending);
    } else {
        m_log.Line("Bad state transition requested in RequestUnloadApiDll(), current state is:" +
                   ApiDllLoadStateName(state));
    }
}

void CAddOnApiBinding::AddUser() {
    CSingleLock lock(&m_bindLock, TRUE);
    ++m_users;
}

void CAddOnApiBinding::RemoveUser() {
    CSingleLock lock(&m_bindLock, TRUE);
    if (--m_users > 0) return;
    Unload();
    // Also clears DummyApiLoaded or UnLoadPending, so the next user's first EnsureLoaded looks for
    // the library at once instead of waiting for the retry.
    SetState(ApiLoadPending);
}

void CAddOnApiBinding::SetState(ApiDllLoadState state) {
    const int current = m_state.load();
    // Setting the same state again must not restart the retry wait, which m_dummySince measures
    // from the entry into DummyApiLoaded.
    if (current == state) return;
    m_log.Line("ApiDllLoadState: " + ApiDllLoadStateName(current) + " -> " + ApiDllLoadStateName(state));
    m_state.store(state);
    if (state == DummyApiLoaded) m_dummySince = m_clock();
}

// Expects m_module to be null, as it is initially and after Unload. A handle still held would be
// overwritten without being freed or, in UnLoadPending, bound once more.
void CAddOnApiBinding::Bind() {
    m_api = kSubstitutes;
    const int state = m_state.load();
    if (state == ApiLoadPending || state == ApiLoaded) {
        const std::string location = GetAddOnApiLocation();
        // What the adapter's library imports lies beside it (the programs look nowhere
        // else than their own and the system's folder by themselves).
        m_module = location.empty() ? nullptr : AfxLoadLibraryFromPath(CString(location.c_str()), true);
    }
    if (!m_module) {
        SetState(DummyApiLoaded);
        return;
    }
    BindEntry(m_module, "dlSubscribePids", m_api.dlSubscribePids);
    BindEntry(m_module, "dlUnSubscribePids", m_api.dlUnSubscribePids);
    BindEntry(m_module, "dlRegisterVaruDisplayNotification", m_api.dlRegisterVaruDisplayNotification);
    BindEntry(m_module, "dlUnRegisterVaruDisplayNotification", m_api.dlUnRegisterVaruDisplayNotification);
    BindEntry(m_module, "dlPumpMessages", m_api.dlPumpMessages);
    BindEntry(m_module, "dlGetExecutionState", m_api.dlGetExecutionState);
    BindEntry(m_module, "dlGetVaruID", m_api.dlGetVaruID);
    BindEntry(m_module, "dlGetDisplayAdapterID", m_api.dlGetDisplayAdapterID);
    BindEntry(m_module, "dlGetRotation", m_api.dlGetRotation);
    BindEntry(m_module, "dlSetRotation", m_api.dlSetRotation);
    BindEntry(m_module, "dlGetActivityType", m_api.dlGetActivityType);
    BindEntry(m_module, "dlSetActivityType", m_api.dlSetActivityType);
    BindEntry(m_module, "dlGetVaruDeviceStringInfo", m_api.dlGetVaruDeviceStringInfo);
    BindEntry(m_module, "dlGetVaruDeviceString", m_api.dlGetVaruDeviceString);
    // A library that lacks some entries still counts as loaded; calls to those entries answer
    // kSubstituteResult.
    SetState(ApiLoaded);
}

// Leaves the load state alone, so each caller sets the state that fits. The table is reset first
// and holds no pointer into the module once it is freed.
void CAddOnApiBinding::Unload() {
    m_api = kSubstitutes;
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
}

}  // namespace dl::addon
