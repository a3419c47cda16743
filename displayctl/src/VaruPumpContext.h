// The library's one instance between PMR_Init and PMR_Uninit: the product ids, the
// add-on and the pump thread that lets the add-on library deliver its notifications.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AddOn.h"
#include "classlib/Sync.h"
#include "classlib/Thread.h"

namespace dl::addon {

// How long stopping waits for the pump thread before it is terminated.
constexpr DWORD kPumpStopGraceMs = 500;

class VaruPumpContext {
public:
    VaruPumpContext(CAddOnApiBinding& binding, const CVaruLog& log, IDevNodeTree& tree)
        : m_binding(binding), m_log(log), m_tree(tree) {}
    // Stops the pump thread and deletes the add-on.
    ~VaruPumpContext();
    VaruPumpContext(const VaruPumpContext&) = delete;
    VaruPumpContext& operator=(const VaruPumpContext&) = delete;

    // Creates the add-on for the product ids and starts its pump thread; the result
    // is the thread's handle, owned by the context. Without product ids nothing
    // starts and the result is null.
    HANDLE Start(HWND window, UINT message, const DWORD* productIds, int count);

    // The add-on; null when the library is not initialised.
    HIDMonitorAddOn* AddOn() const { return m_addOn.get(); }

private:
    static UINT PumpThread(LPVOID context);
    void Stop();

    CAddOnApiBinding& m_binding;
    const CVaruLog& m_log;
    IDevNodeTree& m_tree;
    std::vector<uint32_t> m_productIds;
    CEvent m_stop{FALSE, TRUE};
    std::unique_ptr<CWinThread> m_thread;
    std::unique_ptr<HIDMonitorAddOn> m_addOn;
};

}  // namespace dl::addon
