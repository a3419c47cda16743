#include "touchscroll/TouchScrollBase.h"

#include <cstdlib>

#include "classlib/Rounding.h"

CTouchScrollParams& CTouchScrollParams::Instance() {
    static CTouchScrollParams params;
    return params;
}

void CTouchScrollBase::OnScrollTimer() {
    if (!m_pParams) m_pParams = &CTouchScrollParams::Instance();
    const CTouchScrollParams& params = *m_pParams;
    if (m_nPendingDelta != 0) {  // the content follows the touch at timer pace
        const int delta = m_nPendingDelta;
        m_nPendingDelta = 0;
        ScrollBy(delta);
    }
    if (m_nRemaining != 0) {
        if (m_nMode == kKinetic && m_bDecelerating) StepKinetic(params);
        else StepEasing(params);
    }
    if (m_bReleasePending) {
        m_bReleasePending = false;
        m_nAccumulatedDrag = 0;
        StartAfterRelease(params);
    }
}

// Each step moves by the distance planned in the step before and plans a shorter
// one; it shrinks faster while a resting point is pending, and once the planned
// distance is too small the content eases onto that point instead.
void CTouchScrollBase::StepKinetic(const CTouchScrollParams& params) {
    const int moved = m_nRemaining;
    const int snap = GetSnapOffset();
    // In ten-thousandths: the kinetic share, damped further while a resting point is pending.
    const long long share = params.kineticPercent * (snap != 0 ? params.dampingPercent : 100LL);
    int next = RoundHalfUpRatio(moved * share, 10000);
    bool ended = false;
    if (next < params.minimumStep) {
        if (snap != 0) {
            next = std::abs(snap);
            m_bDecelerating = false;
            m_bPositive = snap < 0;
        } else {
            next = 0;
            ended = true;
        }
    }
    m_nRemaining = next;
    ScrollBy(Signed(moved));
    if (ended) OnScrollStop(m_nTarget);
}

void CTouchScrollBase::StepEasing(const CTouchScrollParams& params) {
    const int left = m_nRemaining;
    int step = RoundHalfUpRatio(static_cast<long long>(left) * params.dampingPercent, 100);
    const bool ended = left - step < params.minimumStep;
    if (ended) step = left;
    m_nRemaining = left - step;
    ScrollBy(Signed(step));
    if (ended) {
        m_nRemaining = 0;
        OnScrollStop(m_nTarget);
    }
}

void CTouchScrollBase::StartAfterRelease(const CTouchScrollParams& params) {
    if (m_nMode == kKinetic) {
        m_bDecelerating = true;
        const int distance = RoundHalfUp(m_dVelocity * (params.kineticGain * 1.5));
        m_nRemaining = std::abs(distance);
        m_bPositive = m_dVelocity >= 0.0;
        m_nTarget = kStay;
        ScrollBy(distance);
        if (m_nRemaining == 0) m_nRemaining = 1;  // at least one more step, which ends it
    } else if (m_nMode == kPaged) {
        PlanPageMove(params);
    }
    OnScrollStart(m_nTarget);
}

// A release near the page start returns to it; farther away it turns to the
// neighbouring page on that side, or returns when there is none.
void CTouchScrollBase::PlanPageMove(const CTouchScrollParams& params) {
    const int pos = GetScrollPos();
    const int page = GetPageSize();
    int flick = RoundHalfUp(m_dVelocity * params.pageFlickGain) + m_nLastDelta;
    if (std::abs(flick + pos) >= page) flick = 0;  // a flick never carries beyond one page
    ScrollBy(flick);
    const int offset = pos + flick;
    const int distance = std::abs(offset);
    if (static_cast<long long>(page) * params.pageTurnPerMille > distance * 1000LL) {
        m_bPositive = offset < 0;
        m_nTarget = kStay;
        m_nRemaining = distance;
        return;
    }
    const bool negative = offset < 0;
    if (negative ? IsNegativeTurnBlocked() : IsPositiveTurnBlocked()) {
        m_bPositive = negative;
        m_nTarget = kStay;
        m_nRemaining = distance;
    } else {
        m_bPositive = !negative;
        m_nTarget = negative ? kNegativePage : kPositivePage;
        // An offset of a page or more (the owner's, never a flick's) has no way left to go.
        m_nRemaining = distance < page ? page - distance : 0;
    }
}
