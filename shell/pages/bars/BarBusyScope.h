// The busy counter of a bar held for one handler's frame (private to the bar).
#pragma once

#include <memory>

#include "bars/LayerBarSetting.h"

class CLayerBarSetting::BusyScope {
public:
    explicit BusyScope(CLayerBarSetting* bar) : m_bar(bar), m_alive(bar->m_alive) { ++m_bar->m_nBusy; }
    ~BusyScope() {
        if (!*m_alive) return;
        if (--m_bar->m_nBusy == 0 && m_bar->m_bDeletePending) m_bar->DestroyNow();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // False once the bar was deleted during a call made from this frame: the frame
    // must return without touching it.
    bool Alive() const { return *m_alive; }

private:
    CLayerBarSetting* m_bar;
    std::shared_ptr<bool> m_alive;
};
