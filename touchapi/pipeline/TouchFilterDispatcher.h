// CTouchFilter: the filter chains of every touch hardware and the end that all of
// them share, which hands the filtered samples and releases to one sink.
#pragma once

#include <memory>
#include <vector>

#include "TouchFilters.h"

// Receives what comes out of the chain of hardware index h. The point is valid only
// during the call.
class ITouchFilterSink {
public:
    virtual void OnFilteredPoint(int hardwareIndex, const PMR_TOUCH_POINT& point) = 0;
    virtual void OnFilteredRelease(int hardwareIndex) = 0;

protected:
    ~ITouchFilterSink() = default;
};

// The five filters of one hardware index, linked in their fixed order; the last one
// passes on to the given end.
class CTouchFilterChain {
public:
    CTouchFilterChain(int hardwareIndex, CTouchFilterBase& end);

    int HardwareIndex() const { return m_hardwareIndex; }
    void OnData(PMR_TOUCH_POINT& point) { m_filters.front()->OnData(point, *m_filters.front()); }
    void OnRelease() { m_filters.front()->OnRelease(*m_filters.front()); }

private:
    int m_hardwareIndex;
    std::vector<std::unique_ptr<CTouchFilterBase>> m_filters;
};

class CTouchFilter final : public CTouchFilterBase {
public:
    CTouchFilter() = default;

    // Until a sink is set nothing is delivered (the chains still keep their state).
    void SetSink(ITouchFilterSink* sink) { m_sink = sink; }

    // A sample of hardware index h; its chain is created on the first one. Chains
    // live as long as this object, so their state survives stops and refreshes.
    void FeedSample(int hardwareIndex, int x, int y, int pressure, int flag);
    // A release of hardware index h; nothing when h has had no sample yet.
    void FeedRelease(int hardwareIndex);

    // The end of every chain.
    void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) override;
    void OnRelease(const CTouchFilterBase& sender) override;

private:
    CTouchFilterChain* FindChain(int hardwareIndex) const;

    ITouchFilterSink* m_sink = nullptr;
    // Owned by pointer, so a chain stays put while a nested feed adds another.
    std::vector<std::unique_ptr<CTouchFilterChain>> m_chains;
};
