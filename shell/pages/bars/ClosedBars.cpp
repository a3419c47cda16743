/*
 * Holds closed bars hidden until a sweep passes each to DestroyWhenIdle, after which the list must
 * not keep its pointer.
 */
#include "bars/ClosedBars.h"

#include "bars/LayerBarSetting.h"
#include "layers/LayerMaker.h"

void CClosedBars::Add(CLayerBarSetting* bar) {
    if (!bar) return;
    HideLayer(bar);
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
