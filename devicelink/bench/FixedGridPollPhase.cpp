// The poll's ticks on a fixed grid, for the touch road's benchmark only: CPollPhase
// with its phase logic taken out, every tick one period after the one before (a tick
// that ran long skipped the grid points it overran), nothing awaited. The library
// built with it (bench/fixedgrid/QV_RC.dll) is what the product's poll is measured
// against; it is never shipped.
#include "PollPhase.h"

#include <algorithm>

CPollPhase::CPollPhase(LONGLONG period, LONGLONG frequency, LONGLONG firstDue)
    : m_period(std::max<LONGLONG>(period, 2)), m_frequency(frequency), m_grid(firstDue), m_due(firstDue) {}

LONGLONG CPollPhase::WaitLimit() const { return m_due; }

LONGLONG CPollPhase::Margin() const { return 0; }

void CPollPhase::Ticked(LONGLONG, LONGLONG ended, const std::vector<LONGLONG>&) {
    m_grid += m_period;
    if (m_grid <= ended) m_grid += ((ended - m_grid) / m_period + 1) * m_period;
    m_due = m_grid;
}
