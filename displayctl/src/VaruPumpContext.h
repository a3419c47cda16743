// The library's one instance between PMR_Init and PMR_Uninit: the product ids, the
// add-on and the pump thread that lets the add-on library deliver its notifications.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AddOn.h"

namespace dl::addon {

// How long stopping waits for the pump thread before it lets it finish on its own.
constexpr DWORD kPumpStopGraceMs = 500;

class VaruPumpContext {
public:
    VaruPumpContext(CAddOnApiBinding& binding, const CVaruLog& log, IDevNodeTree& tree)
        : m_binding(binding), m_log(log), m_tree(tree) {}
    // Stops the pump thread and lets the add-on go.
    ~VaruPumpContext();
    VaruPumpContext(const VaruPumpContext&) = delete;
    VaruPumpContext& operator=(const VaruPumpContext&) = delete;

    // Creates the add-on for the product ids and starts its pump thread; the result
    // is the thread's handle, owned by the context. Without product ids nothing
    // starts and the result is null.
    HANDLE Start(HWND window, UINT message, const DWORD* productIds, int count);

    // The add-on; null when the library is not initialised.
    HIDMonitorAddOn* AddOn() const { return m_pump ? m_pump->addOn.get() : nullptr; }

private:
    // What the pump thread shares with the context. Whichever of the two lets go of
    // it last deletes the add-on, which unregisters from the add-on library first.
    struct Pump {
        ~Pump() {
            addOn.reset();
            if (stop) CloseHandle(stop);
        }
        HANDLE stop = nullptr;  // manual-reset
        std::unique_ptr<HIDMonitorAddOn> addOn;
    };

    static DWORD WINAPI PumpThread(LPVOID handOver);
    // Asks the pump thread to stop. It is never killed (a thread killed inside the
    // add-on library would leave its callback registered there): one that does not end
    // within the grace time finishes its cycle on its own, deletes the add-on, and
    // keeps this library loaded until then.
    void Stop();

    CAddOnApiBinding& m_binding;
    const CVaruLog& m_log;
    IDevNodeTree& m_tree;
    std::vector<uint32_t> m_productIds;
    std::shared_ptr<Pump> m_pump;
    HANDLE m_thread = nullptr;
};

}  // namespace dl::addon
