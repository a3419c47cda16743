/*
 * Runs a CSlideTrack as a windowless control, shown as a knob on an arc or as a level bar with a
 * thumb. A touch only stores its point and the drag state; the next timer tick turns them into a
 * value, posts it to the host and notifies. m_stateLock guards the track and is released before
 * capture calls and notifications. The hit test and the drawing use lengths stored by
 * UpdateLayout, which must run again when a scale changes.
 */
#include "slide/WndlessSlideCtrl.h"

#include <cmath>

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"

namespace {

const int kKnobImage = 10658;
const int kThumb = 10789;
const int kTopCapImage = 10790;
const int kLevelImage = 10791;
const int kBottomCapImage = 10792;
const int kTrackImage = 10793;

// Rounds each edge by itself, so rectangles that share a design coordinate also share the pixel.
// At scale 1.5 the edge 28 becomes 42 and 349 becomes 524.
RECT ScaleRect(int l, int t, int r, int b, double s) {
    return {RoundHalfUp(l * s), RoundHalfUp(t * s), RoundHalfUp(r * s), RoundHalfUp(b * s)};
}

}  // namespace

CWndlessSlideCtrl::CWndlessSlideCtrl(int centreX, int centreY) : m_centre{centreX, centreY} {
    // The timer runs for the control's whole life; while no drag is on, a tick changes nothing.
    m_nTimerId = SetMmTimer(kTimerId);
}

CWndlessSlideCtrl::~CWndlessSlideCtrl() { KillMmTimer(kTimerId); }

void CWndlessSlideCtrl::SetRange(int minimum, int maximum, int step) {
    CSingleLock lock(&m_stateLock, TRUE);
    m_track.m_nMinimum = minimum;
    m_track.m_nMaximum = maximum;
    m_track.m_nStep = step < 1 ? 1 : step;
    // Setting the value again clamps it to the new range and refreshes angle and colour: 80
    // becomes 50 in a range of 0 to 50. No notification is sent here.
    m_track.SetValue(m_track.Value());
}

void CWndlessSlideCtrl::SetArcForm(BOOL arc) {
    {
        CSingleLock lock(&m_stateLock, TRUE);
        m_track.m_bArcForm = arc;
    }
    UpdateLayout();
}

void CWndlessSlideCtrl::SetValue(int value) {
    {
        CSingleLock lock(&m_stateLock, TRUE);
        m_track.SetValue(value);
    }
    // A value set in code notifies but posts no WM_SLIDE_CHANGED; that message comes from the
    // timer tick.
    Notify();
}

void CWndlessSlideCtrl::ResetRange() {
    {
        CSingleLock lock(&m_stateLock, TRUE);
        m_track.ResetRange();
    }
    Notify();
}

int CWndlessSlideCtrl::GetValue() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_track.Value();
}

double CWndlessSlideCtrl::GetAngle() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_track.Angle();
}

COLORREF CWndlessSlideCtrl::GetKnobColour() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_track.Colour();
}

int CWndlessSlideCtrl::GetDragState() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_track.DragState();
}

void CWndlessSlideCtrl::Notify() { NotifyChanged(m_nNotifyMessage); }

BOOL CWndlessSlideCtrl::OnTouch(int x, int y, BOOL release) {
    const POINT point = {x, y};
    BOOL hit = PtInRect(&Rect(), point);
    CSingleLock lock(&m_stateLock, TRUE);
    if (m_track.m_bArcForm && hit) {
        // In the arc form only a ring around the centre counts as hit, compared in squares to
        // avoid a root. At scale 1 a touch 280 left of the centre gives 78400, between 250 squared
        // (62500, excluded) and 326 squared (106276, included).
        const long long dx = x - m_centre.x, dy = y - m_centre.y;
        const long long d2 = dx * dx + dy * dy;
        hit = d2 > m_innerRadiusSq && d2 <= m_outerRadiusSq;
    }
    if (!MayTakeTouch(hit, m_track.DragState() == kSlideIdle)) return FALSE;
    const SlideCaptureAction action = m_track.Touch(x, y, release != FALSE);
    // Capture changes run without the state lock held.
    lock.Unlock();
    if (action == kSlideTakeCapture) SetCapture();
    else if (action == kSlideReleaseCapture) ReleaseCapture();
    return TRUE;
}

void CWndlessSlideCtrl::OnMmTimer(int id) {
    if (id != kTimerId) return;
    SlideTickResult result;
    int value = 0;
    {
        CSingleLock lock(&m_stateLock, TRUE);
        result = m_track.Tick(m_centre.x, m_centre.y, Rect().top, m_levelRange.top, m_levelRange.bottom);
        // Read under the same lock as the tick, so the posted value is the one this tick settled
        // on even if SetValue follows at once.
        value = m_track.Value();
    }
    if (result.valueChanged && HasHostWindow())
        GetHostWnd()->PostMessage(WM_SLIDE_CHANGED, static_cast<WPARAM>(GetId() & 0xFFFF), value);
    // On the arc the knob's angle can change while the value stays the same, so this notifies in
    // cases where the host gets no message.
    if (result.changed) Notify();
}

void CWndlessSlideCtrl::UpdateLayout() {
    const double s = m_dLayoutScale, sy = m_dImageScaleY;
    CSingleLock lock(&m_stateLock, TRUE);
    // Arc lengths follow both the layout scale and the vertical image scale, the latter for x as
    // well, which keeps ring and knob round. The bar's rectangles below use the layout scale
    // alone.
    m_arcRadius = RoundHalfUp(280 * sy * s);
    m_arcCentre = {RoundHalfUp(321 * sy * s), RoundHalfUp(227 * sy * s)};
    m_knobSize = {RoundHalfUp(42 * sy * s), RoundHalfUp(42 * sy * s)};
    m_knobImageSize = {RoundHalfUp(66 * sy * s), RoundHalfUp(66 * sy * s)};
    const int outer = RoundHalfUp(326 * sy * s), inner = RoundHalfUp(250 * sy * s);
    m_outerRadiusSq = outer * outer;
    m_innerRadiusSq = inner * inner;
    m_bottomCap = ScaleRect(28, 349, 34, 353, s);
    m_topCap = ScaleRect(28, 22, 34, 26, s);
    m_trackRect = ScaleRect(28, 22, 34, 346, s);
    // The level fills the gap between the caps, so both caps must be computed first. At scale 1 it
    // runs from y 26 to 349.
    m_levelRange = {m_bottomCap.left, m_topCap.bottom, m_bottomCap.right, m_bottomCap.top};
}

void CWndlessSlideCtrl::Draw(CDC* pDC, const RECT*, const POINT* origin) {
    if (!pDC) return;
    // Without a given origin the control draws at its own position; every drawing coordinate is
    // relative to this point.
    const POINT o = origin ? *origin : POINT{Rect().left, Rect().top};
    BOOL arc;
    {
        CSingleLock lock(&m_stateLock, TRUE);
        arc = m_track.m_bArcForm;
    }
    if (arc) DrawArc(pDC, o);
    else if (!m_bHidden) DrawLinear(pDC, o);
}

void CWndlessSlideCtrl::DrawArc(CDC* pDC, POINT o) {
    double angle;
    COLORREF colour;
    {
        // Angle and colour are taken under one lock so that they belong to the same state.
        CSingleLock lock(&m_stateLock, TRUE);
        angle = m_track.Angle();
        colour = m_track.Colour();
    }
    // y grows downwards, so the minimum's angle of 2.426 puts the knob at the lower left. At scale
    // 1 the angle pi puts it at x 321 - 280 = 41, y 227.
    const int cx = RoundHalfUp(o.x + m_arcCentre.x + m_arcRadius * std::cos(angle));
    const int cy = RoundHalfUp(o.y + m_arcCentre.y + m_arcRadius * std::sin(angle));
    if (auto g = CSurfaceGraphics::FromDC(pDC->GetSafeHdc())) {
        g->Get().SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        g->Get().FillEllipse(&brush, static_cast<INT>(cx - m_knobSize.cx / 2), static_cast<INT>(cy - m_knobSize.cy / 2),
                             static_cast<INT>(m_knobSize.cx), static_cast<INT>(m_knobSize.cy));
    }
    // The knob picture goes over the coloured disc and is larger, 66 against 42 before scaling.
    // Without a cache or picture the disc alone is shown.
    if (CGdipImgHelper* knob = m_pImageCache ? m_pImageCache->GetImage(kKnobImage, m_dImageScaleX, m_dImageScaleY) : nullptr)
        knob->Draw(pDC, cx - m_knobImageSize.cx / 2, cy - m_knobImageSize.cy / 2, m_knobImageSize.cx, m_knobImageSize.cy,
                   TRUE);
}

void CWndlessSlideCtrl::DrawLinear(CDC* pDC, POINT o) {
    if (!m_pImageCache) return;
    int value, minimum, maximum;
    {
        CSingleLock lock(&m_stateLock, TRUE);
        value = m_track.Value();
        minimum = m_track.m_nMinimum;
        maximum = m_track.m_nMaximum;
    }
    // The filled share of the range, 0.5 for 45 in 0 to 90; an empty range counts as 0 to avoid
    // dividing by zero.
    const double f = maximum != minimum ? static_cast<double>(value - minimum) / (maximum - minimum) : 0.0;
    auto image = [&](int id) { return m_pImageCache->GetImage(id, m_dImageScaleX, m_dImageScaleY); };
    if (CGdipImgHelper* track = image(kTrackImage)) track->DrawAt(pDC, o.x + m_trackRect.left, o.y + m_trackRect.top);
    // At the minimum neither level nor caps are drawn, and the top cap appears only at the
    // maximum.
    if (value > minimum) {
        if (CGdipImgHelper* cap = image(kBottomCapImage)) cap->DrawAt(pDC, o.x + m_bottomCap.left, o.y + m_bottomCap.top);
        if (CGdipImgHelper* level = image(kLevelImage)) {
            // The level grows upwards from its fixed bottom: at scale 1 half of 323 rounds to 162,
            // so it starts at y 187.
            const int h = RoundHalfUp((m_levelRange.bottom - m_levelRange.top) * f);
            level->Draw(pDC, o.x + m_levelRange.left, o.y + m_levelRange.bottom - h, static_cast<int>(level->GetWidth()), h);
        }
        if (value == maximum)
            if (CGdipImgHelper* cap = image(kTopCapImage)) cap->DrawAt(pDC, o.x + m_topCap.left, o.y + m_topCap.top);
    }
    if (CGdipImgHelper* thumb = image(kThumb)) {
        // The thumb can move by the control's height less its own. With a travel of 300, a share
        // of 0 puts it 300 below the top, 0.25 puts it at 225 and 1 at the top.
        const int travel = (Rect().bottom - Rect().top) - static_cast<int>(thumb->GetHeight());
        thumb->DrawAt(pDC, o.x, o.y + travel - RoundHalfUp(travel * f));
    }
}
