#include "bars/ClosedBars.h"

#include "bars/LayerBarSetting.h"

void CClosedBars::Add(CLayerBarSetting* bar) {
    if (!bar) return;
    // Not activating anything, not moving it in the z-order: it only goes out of sight.
    if (bar->IsWindow()) {
        ::SetWindowPos(bar->m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    m_bars.push_back(bar);
}

void CClosedBars::DestroyIdle(bool all) {
    std::vector<CLayerBarSetting*> keep;
    for (CLayerBarSetting* bar : m_bars) {
        if (all || bar->GetBusyCount() == 0) bar->DestroyWhenIdle();
        else keep.push_back(bar);
    }
    m_bars.swap(keep);
}
