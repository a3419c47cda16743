/*
 * Routes each sample or release into the filter chain of its hardware index and passes what comes
 * out to one sink. The dispatcher is itself the last link of its chains, so a feed runs through
 * the filters and back into OnData or OnRelease here before it returns.
 */
#include "TouchFilterDispatcher.h"

CTouchFilterChain::CTouchFilterChain(int hardwareIndex, CTouchFilterBase& end)
    : m_hardwareIndex(hardwareIndex) {
    // The order matters: a release made by the pressure filter reaches only the filters after it,
    // so it does not restart the start eater's count.
    m_filters.push_back(std::make_unique<CTouchFilter_DummyEater>(hardwareIndex));
    m_filters.push_back(std::make_unique<CTouchFilter_StartEater>(hardwareIndex));
    m_filters.push_back(std::make_unique<CTouchFilter_Pressure>(hardwareIndex));
    m_filters.push_back(std::make_unique<CTouchFilter_InBound>(hardwareIndex));
    m_filters.push_back(std::make_unique<CTouchFilter_Average>(hardwareIndex));
    for (size_t i = 0; i + 1 < m_filters.size(); ++i) m_filters[i]->SetNext(m_filters[i + 1].get());
    m_filters.back()->SetNext(&end);
}

void CTouchFilter::FeedSample(int hardwareIndex, int x, int y, int pressure, int flag) {
    CTouchFilterChain* chain = FindChain(hardwareIndex);
    if (!chain) {
        m_chains.push_back(std::make_unique<CTouchFilterChain>(hardwareIndex, *this));
        chain = m_chains.back().get();
    }
    PMR_TOUCH_POINT point{x, y, pressure, flag, 0};
    chain->OnData(point);
}

void CTouchFilter::FeedRelease(int hardwareIndex) {
    if (CTouchFilterChain* chain = FindChain(hardwareIndex)) chain->OnRelease();
}

void CTouchFilter::OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) {
    // The sender is the last filter of a chain, and its index tells which hardware the point
    // belongs to.
    if (m_sink) m_sink->OnFilteredPoint(sender.HardwareIndex(), point);
}

void CTouchFilter::OnRelease(const CTouchFilterBase& sender) {
    if (m_sink) m_sink->OnFilteredRelease(sender.HardwareIndex());
}

CTouchFilterChain* CTouchFilter::FindChain(int hardwareIndex) const {
    for (const auto& chain : m_chains)
        if (chain->HardwareIndex() == hardwareIndex) return chain.get();
    return nullptr;
}
