// CTouchScrollBase: touch-following, kinetic and page-snap scrolling for a touch
// page. It knows nothing of what is scrolled: the page feeds it drag deltas and the
// release velocity, calls OnScrollTimer from a periodic timer, and answers the
// virtual operations (move the content, offset, page size, resting points).
#pragma once

// The tuning of every scrolling page; one record per process. The shares are whole
// per-mille and per-cent figures: the steps are computed in integers, so a step of 5
// x 70 % is 3.5 pixels, rounded to 4, whatever the processor's floating point does.
struct CTouchScrollParams {
    int pageTurnPerMille = 67;  // paged: a release farther than this part of a page turns it
    int dampingPercent = 90;    // paged steps move this part of what is left
    int pageFlickGain = 200;    // paged: velocity x gain is added to the position
    int kineticGain = 40;       // kinetic: first distance = velocity x gain x 1.5
    int kineticPercent = 70;    // kinetic: part of the distance kept per step
    int minimumStep = 3;        // a movement ends below this many pixels

    static CTouchScrollParams& Instance();
};

class CTouchScrollBase {
public:
    enum Mode { kPaged = 0, kKinetic = 1 };
    // Where a movement after a release ends.
    enum Target { kStay = 0, kPositivePage = 1, kNegativePage = 2 };

    CTouchScrollBase() = default;
    virtual ~CTouchScrollBase() = default;

    // One step; the owner calls it from its periodic timer while the page is shown.
    void OnScrollTimer();

    // The owner's touch handling: every drag delta, and the release.
    void OnTouchMove(int delta) {
        m_nPendingDelta += delta;
        m_nAccumulatedDrag += delta;
    }
    void OnTouchRelease(double velocity, int lastDelta) {
        m_dVelocity = velocity;
        m_nLastDelta = lastDelta;
        m_bReleasePending = true;
    }

    int GetMode() const { return m_nMode; }
    void SetMode(int mode) { m_nMode = mode; }
    bool IsMoving() const { return m_nRemaining != 0; }
    int GetAccumulatedDrag() const { return m_nAccumulatedDrag; }

    bool m_bTouchActive = false;  // the owner's own bookkeeping

protected:
    // Move the content by delta pixels.
    virtual void ScrollBy(int) {}
    // A movement after a release has been planned, ending at target.
    virtual void OnScrollStart(int) {}
    // That movement has ended.
    virtual void OnScrollStop(int) {}
    // Offset of the content from its page start.
    virtual int GetScrollPos() { return 0; }
    virtual int GetPageSize() { return 0; }
    // TRUE when there is no page on that side.
    virtual bool IsNegativeTurnBlocked() { return false; }
    virtual bool IsPositiveTurnBlocked() { return false; }
    // Signed distance to the nearest resting point; 0 when the content rests.
    virtual int GetSnapOffset() { return 0; }

private:
    void StepKinetic(const CTouchScrollParams& params);
    void StepEasing(const CTouchScrollParams& params);
    void StartAfterRelease(const CTouchScrollParams& params);
    void PlanPageMove(const CTouchScrollParams& params);
    int Signed(int distance) const { return m_bPositive ? distance : -distance; }

    int m_nPendingDelta = 0;
    bool m_bReleasePending = false;
    double m_dVelocity = 0.0;
    int m_nLastDelta = 0;
    int m_nMode = kKinetic;
    bool m_bDecelerating = false;
    int m_nAccumulatedDrag = 0;
    int m_nRemaining = 0;  // never negative
    bool m_bPositive = true;
    int m_nTarget = kStay;
    const CTouchScrollParams* m_pParams = nullptr;
};
