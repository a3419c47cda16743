// CClosedBars: bars their owner has closed, hidden at once and destroyed once idle. A
// bar may be closed from inside its own report of a choice (its busy counter is then
// above 0); it must outlive that report, and a window it posted meanwhile may still
// name its selection record.
#pragma once

#include <cstddef>
#include <vector>

class CLayerBarSetting;

class CClosedBars {
public:
    CClosedBars() = default;
    CClosedBars(const CClosedBars&) = delete;
    CClosedBars& operator=(const CClosedBars&) = delete;
    ~CClosedBars() { DestroyIdle(true); }

    // Hides the bar and keeps it (null is ignored).
    void Add(CLayerBarSetting* bar);
    // Destroys the kept bars that are idle (all: every one, a busy one once it returns).
    void DestroyIdle(bool all);
    size_t Count() const { return m_bars.size(); }

private:
    std::vector<CLayerBarSetting*> m_bars;
};
