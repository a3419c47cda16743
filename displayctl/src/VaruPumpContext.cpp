#include "VaruPumpContext.h"

#include "dll/Cdll.h"

namespace dl::addon {

namespace {

// The pump thread's handover: its share of the pump and the module it keeps loaded.
struct PumpThreadStart {
    std::shared_ptr<void> pump;
    HMODULE module;
};

}  // namespace

VaruPumpContext::~VaruPumpContext() { Stop(); }

HANDLE VaruPumpContext::Start(HWND window, UINT message, const DWORD* productIds, int count) {
    Stop();
    m_productIds.clear();
    if (!productIds || count <= 0) return nullptr;
    m_productIds.assign(productIds, productIds + count);

    auto pump = std::make_shared<Pump>();
    pump->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!pump->stop) return nullptr;
    pump->addOn = std::make_unique<HIDMonitorAddOn>(window, message, m_productIds, m_binding, m_log, m_tree);

    auto* start = new PumpThreadStart{pump, Cdll::ReferenceOwnModule()};
    m_thread = CreateThread(nullptr, 0, &VaruPumpContext::PumpThread, start, 0, nullptr);
    if (!m_thread) {
        if (start->module) FreeLibrary(start->module);
        delete start;
        return nullptr;
    }
    m_pump = std::move(pump);
    return m_thread;
}

void VaruPumpContext::Stop() {
    if (m_pump) SetEvent(m_pump->stop);
    if (m_thread) {
        // A pump call returns within its time-out; past the grace time the thread is
        // left to finish on its own.
        WaitForSingleObject(m_thread, kPumpStopGraceMs);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    m_pump.reset();
}

DWORD WINAPI VaruPumpContext::PumpThread(LPVOID handOver) {
    auto* start = static_cast<PumpThreadStart*>(handOver);
    const HMODULE module = start->module;
    {
        std::shared_ptr<Pump> pump = std::static_pointer_cast<Pump>(start->pump);
        delete start;
        while (WaitForSingleObject(pump->stop, 0) == WAIT_TIMEOUT && pump->addOn) {
            // A cycle that pumped nothing returns at once: rest as long as a pump would.
            if (!pump->addOn->Pump()) WaitForSingleObject(pump->stop, kPumpTimeoutMs);
        }
    }  // the last one out deletes the add-on, here or in the context
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

}  // namespace dl::addon
