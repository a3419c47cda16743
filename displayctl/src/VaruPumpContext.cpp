#include "VaruPumpContext.h"

namespace dl::addon {

VaruPumpContext::~VaruPumpContext() { Stop(); }

HANDLE VaruPumpContext::Start(HWND window, UINT message, const DWORD* productIds, int count) {
    Stop();
    m_productIds.clear();
    if (!productIds || count <= 0) return nullptr;
    m_productIds.assign(productIds, productIds + count);
    m_addOn = std::make_unique<HIDMonitorAddOn>(window, message, m_productIds, m_binding, m_log, m_tree);

    m_stop.ResetEvent();
    m_thread = std::make_unique<CWinThread>(&VaruPumpContext::PumpThread, this);
    m_thread->m_bAutoDelete = FALSE;
    if (!m_thread->CreateThread()) {
        m_thread.reset();
        return nullptr;
    }
    return m_thread->m_hThread;
}

void VaruPumpContext::Stop() {
    m_stop.SetEvent();
    if (m_thread && WaitForSingleObject(m_thread->m_hThread, kPumpStopGraceMs) != WAIT_OBJECT_0) {
        TerminateThread(m_thread->m_hThread, 0);
        // The thread may have died inside the add-on library or holding the add-on's
        // lock: the add-on is left as it is rather than torn down over it.
        (void)m_addOn.release();
    }
    m_thread.reset();
    m_addOn.reset();
}

UINT VaruPumpContext::PumpThread(LPVOID context) {
    auto* self = static_cast<VaruPumpContext*>(context);
    while (WaitForSingleObject(self->m_stop, 0) == WAIT_TIMEOUT && self->m_addOn) {
        // A cycle that pumped nothing returns at once: rest as long as a pump would.
        if (!self->m_addOn->Pump()) WaitForSingleObject(self->m_stop, kPumpTimeoutMs);
    }
    return 0;
}

}  // namespace dl::addon
