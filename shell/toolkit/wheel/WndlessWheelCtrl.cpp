/*
 * Runs the wheel control: it takes touches, follows them on a timer, tells the host and paints the
 * dial. OnTouch only records the point in m_turn; the next OnMmTimer tick turns it into a value,
 * repaints, and posts the change to a message-only window whose handler refreshes the item inside
 * the dial. The turn state, touch centre and squared radii are shared between these paths and
 * guarded by m_stateLock, which is released before calls to the host or to capture. UpdateLayout
 * has to run before drawing, because it fills the layout, pens and caption matrices.
 */
#include "wheel/WndlessWheelCtrl.h"

#include <cmath>

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"
#include "texthelper/GdipTextHelper2.h"

using namespace Gdiplus;

namespace {

const Color kGreen(255, 125, 204, 24);
const Color kYellow(255, 240, 255, 0);
const Color kOrange(255, 255, 97, 0);

const int kRingBackground = 10786;
const int kDialBackground = 10650;  // + the selected caption
const int kDialPie = 10660;
const int kKnob = 10787;
// Captions are measured in this style, which has the same number as the selected one; the
// resulting squeeze factor is also used for captions drawn in the other style.
const int kCaptionStyle = 1050;
const int kSelectedCaptionStyle = 1050;
const int kOtherCaptionStyle = 1051;
const UINT kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// A gradient pen brush over (x, y, size, size) with the blend of the ring's joints.
std::unique_ptr<Brush> GradientBrush(float x, float y, float size, const Color& from, const Color& to, float angle,
                                     const REAL positions[5]) {
    // The start colour stays plain up to the second position, reaches the even mix at the third
    // and is the plain end colour from the fourth. With positions 0.3, 0.4 and 0.5 the change
    // takes place in a fifth of the length.
    static const REAL kFactors[5] = {0, 0, 0.5f, 1, 1};
    auto brush = std::make_unique<LinearGradientBrush>(RectF(x, y, size, size), from, to, angle, FALSE);
    brush->SetBlend(kFactors, positions, 5);
    // The stroke reaches half a pen width beyond the radius and so leaves this square; tiling
    // repeats the gradient there.
    brush->SetWrapMode(WrapModeTile);
    return brush;
}

}  // namespace

CWndlessWheelCtrl::CWndlessWheelCtrl(int form, int itemKind, BOOL alternateImageSet, UINT notifyMessage)
    : m_nItemKind(itemKind),
      m_nForm(form),
      m_bAlternateImages(alternateImageSet),
      m_nNotifyMessage(notifyMessage),
      m_pFontCache(CFontCache::Instance()),
      m_relay(this) {
    // A window's messages are handled on the thread that created it, so the thread constructing
    // the control is the one that runs OnValueChangedByTouch.
    m_relay.CreateMessageOnly();
}

CWndlessWheelCtrl::~CWndlessWheelCtrl() {
    KillAllMmTimers();  // no tick may run into what goes below
    // The relay's handler uses the owner, so the window goes while the pictures and digits it
    // refreshes still exist.
    m_relay.DestroyWindow();
    m_pictures.Clear(0xFFFFFF);
    m_digits.DeleteNumberFlip();
    DeletePens();
}

// ---- setters ---------------------------------------------------------------------

void CWndlessWheelCtrl::StartInertia() {
    {
        // The lock covers only the reset of the drag; the capture and timer calls below run
        // without it.
        CSingleLock lock(&m_stateLock, TRUE);
        m_turn.ResetDrag();
    }
    if (GetFocusManager()) GetFocusManager()->ReleaseCapture();
    else ::ReleaseCapture();
    if (m_nTimerId != 0) KillMmTimer(m_nTimerId);
    // OnMmTimer ignores every id but the stored one, so the new id must be kept here for ticks to
    // have an effect.
    m_nTimerId = SetMmTimer(kTimerId);
}

void CWndlessWheelCtrl::SetRange(double sweep, int step, int minimum, int divisor, int maximum) {
    {
        CSingleLock lock(&m_stateLock, TRUE);
        m_turn.SetRange(sweep, step, minimum, divisor, maximum);
    }
    // SetItems takes the lock itself to read the new range, which is why the block above has
    // already ended.
    SetItems(FALSE);
    Notify();
}

void CWndlessWheelCtrl::SetValue(double degrees, int value) {
    {
        CSingleLock lock(&m_stateLock, TRUE);
        m_turn.SetValue(degrees, value);
    }
    SetItems(FALSE);
    Notify();
}

// The index picks the dial background as well as the caption style, so one outside the current
// captions is ignored, as is the index already selected.
void CWndlessWheelCtrl::SetSelectedIndex(int index) {
    if (index == m_nSelected || index < 0 || index >= m_nCaptionCount) return;
    m_nSelected = index;
    NotifyChanged(m_nNotifyMessage);
}

void CWndlessWheelCtrl::SetCaptions(int count, const CStringArray& captions) {
    // The count is held to 1..4, the size of the matrix set. It is independent of the strings
    // given: slots without a new string keep their old text.
    m_nCaptionCount = count < 1 ? 1 : (count > 4 ? 4 : count);
    const INT_PTR given = captions.GetSize() < 4 ? captions.GetSize() : 4;
    for (INT_PTR i = 0; i < given; ++i) m_captions[i] = captions[i];
    LayoutCaptions();
    Invalidate(TRUE);
}

void CWndlessWheelCtrl::ClearItems(COLORREF colour) { m_pictures.Clear(colour); }

// Built anew for each call, so an update gets the item rectangle and scale of the latest layout.
WheelPictureHost CWndlessWheelCtrl::PictureHost() {
    return {GetHostWnd(), GetId(), m_nNotifyMessage, m_layout.itemRect, m_pFontCache, m_dImageScaleY};
}

void CWndlessWheelCtrl::SetItems(BOOL force) {
    if (IsWheelPictureKind(m_nItemKind)) {
        m_pictures.Update(m_nItemKind, force, PictureHost());
    } else if (IsWheelDigitKind(m_nItemKind)) {
        int value, minimum, maximum;
        {
            // The three values are read under one lock so that they belong together; the digits
            // are then updated outside it.
            CSingleLock lock(&m_stateLock, TRUE);
            value = m_turn.Value();
            minimum = m_turn.Minimum();
            maximum = m_turn.Maximum();
        }
        // The digits post their redraw message only when the host hears of changes.
        const BOOL post = m_nNotifyMessage != 0 && !m_pGuiHost;
        m_digits.Update(m_nItemKind, value, minimum, maximum, m_nEdgeMode, post, force);
    }
}

void CWndlessWheelCtrl::SetItemKind(int kind) {
    // The item rectangle depends on the kind, so the layout is computed again once the old number
    // flip is gone.
    m_nItemKind = kind;
    m_digits.DeleteNumberFlip();
    UpdateLayout();
}

int CWndlessWheelCtrl::GetValue() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_turn.Value();
}

double CWndlessWheelCtrl::GetKnobAngle() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_turn.Angle();
}

int CWndlessWheelCtrl::GetDragState() const {
    CSingleLock lock(&m_stateLock, TRUE);
    return m_turn.DragState();
}

POINT CWndlessWheelCtrl::GetTouchCentre() const {
    // Both coordinates are copied under the lock, so a caller cannot get x from one layout and y
    // from another.
    CSingleLock lock(&m_stateLock, TRUE);
    return m_touchCentre;
}

// ---- notifications ---------------------------------------------------------------

void CWndlessWheelCtrl::Notify() {
    // With a GUI host a change only asks for a repaint; otherwise it goes out through the
    // notification message.
    if (m_pGuiHost) Invalidate(TRUE);
    else NotifyChanged(m_nNotifyMessage);
}

// Posting does not wait for the host, so a tick is not held up by it. Without a host window the
// notification is dropped.
void CWndlessWheelCtrl::PostHost(int code, LPARAM lParam) {
    if (HasHostWindow()) GetHostWnd()->PostMessage(WM_WHEEL_NOTIFY, NotifyWParam(code), lParam);
}

// ---- touches and the tick --------------------------------------------------------

BOOL CWndlessWheelCtrl::OnTouch(int x, int y, BOOL release) {
    // The zone, the idle test and the change of drag state share one lock, so a tick cannot alter
    // the state between them.
    CSingleLock lock(&m_stateLock, TRUE);
    const WheelZone zone = CWheelTurn::ZoneOf(x, y, m_touchCentre.x, m_touchCentre.y, m_hubRadiusSq, m_outerRadiusSq);
    if (!MayTakeTouch(zone != kWheelZoneOutside, m_turn.IsIdle())) return FALSE;
    const WheelCaptureAction action = m_turn.Touch(zone, x, y, release != FALSE);
    // Capture calls leave this class, so the lock is given up first; on the refusal above, the
    // lock object releases it on return.
    lock.Unlock();
    if (action == kWheelTakeCapture) SetCapture();
    else if (action == kWheelReleaseCapture) ReleaseCapture();
    return TRUE;
}

void CWndlessWheelCtrl::OnMmTimer(int id) {
    if (id == 0 || id != m_nTimerId) return;
    WheelTickResult result;
    int value = 0;
    {
        CSingleLock lock(&m_stateLock, TRUE);
        // The value is read under the same lock as the tick, so it is the one the result speaks
        // of.
        result = m_turn.Tick(IsWheelPictureKind(m_nItemKind), m_touchCentre.x, m_touchCentre.y);
        value = m_turn.Value();
    }
    if (result.tapped) PostHost(kWheelHubTapped, 0);
    // A tap ends here, since Tick reports it without a change. The knob can also move while the
    // value stays: at value 50 with step 10, a target of 57 leaves 50, and only the repaint below
    // follows.
    if (!result.changed) return;
    if (result.valueChanged) {
        // Picture items tell the host with a send and then query it: both on the
        // user-interface thread. Digits are told at once.
        if (!IsWheelPictureKind(m_nItemKind)) PostHost(kWheelValueChanged, value);
        if (m_relay.IsWindow()) m_relay.PostMessage(kRelayValueChanged, 0, value);
    }
    Notify();
}

void CWndlessWheelCtrl::OnValueChangedByTouch(int value) {
    // The send returns after the host has handled the new value, so it is up to date when SetItems
    // refreshes the pictures. Other kinds were already posted the value by the tick and are not
    // told twice.
    if (IsWheelPictureKind(m_nItemKind) && HasHostWindow())
        GetHostWnd()->SendMessage(WM_WHEEL_NOTIFY, NotifyWParam(kWheelValueChanged), value);
    SetItems(FALSE);
    Notify();
}

LRESULT CWndlessWheelCtrl::CRelayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRelayValueChanged) {
        // The value travels in lParam, so the handler works with the value of that tick; negative
        // values survive the conversion.
        m_owner->OnValueChangedByTouch(static_cast<int>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- layout ----------------------------------------------------------------------

void CWndlessWheelCtrl::UpdateLayout() {
    const RECT& r = Rect();
    m_layout = ComputeWheelLayout(m_nForm, m_nItemKind, m_dLayoutScale, m_dImageScaleY, r.right - r.left,
                                  r.bottom - r.top);
    {
        CSingleLock lock(&m_stateLock, TRUE);
        // Touches are compared in the coordinates of Rect(), while drawCentre is relative to the
        // control, hence the added corner. The squared radii let ZoneOf do without a square root:
        // 133 becomes 17689.
        m_touchCentre = {m_layout.drawCentre.x + r.left, m_layout.drawCentre.y + r.top};
        m_hubRadiusSq = m_layout.hubRadius * m_layout.hubRadius;
        m_outerRadiusSq = m_layout.outerRadius * m_layout.outerRadius;
    }
    // The pens come after the touch centre because MakePens reads it to place the gradients,
    // taking the lock again.
    MakePens();
    LayoutCaptions();
    if (IsWheelDigitKind(m_nItemKind))
        m_digits.Layout(this, m_pGuiHost, m_pHostContext, m_nHostLayer, m_nItemKind, m_nForm, m_bAlternateImages);
    SetItems(TRUE);
}

void CWndlessWheelCtrl::DeletePens() {
    for (auto& pen : m_pens) pen.reset();
}

// The pen order matches the pen numbers of RingArcSegments: 0, 2 and 4 are the plain green, yellow
// and orange spans, and 1, 3 and 5 the gradients joining them, the last leading back to green.
void CWndlessWheelCtrl::MakePens() {
    DeletePens();
    const POINT c = GetTouchCentre();
    const float R = static_cast<float>(m_layout.knobRadius);
    const float width = static_cast<float>(m_layout.dotDiameter);
    static const REAL kBlend1[5] = {0, 0.3f, 0.4f, 0.5f, 1};
    static const REAL kBlend3[5] = {0, 0.5f, 0.6f, 0.7f, 1};
    static const REAL kBlend5[5] = {0, 0.3f, 0.5f, 0.7f, 1};
    std::unique_ptr<Brush> brushes[6];
    brushes[0] = std::make_unique<SolidBrush>(kGreen);
    brushes[1] = GradientBrush(float(c.x), float(c.y), R, kGreen, kYellow, 120, kBlend1);
    brushes[2] = std::make_unique<SolidBrush>(kYellow);
    brushes[3] = GradientBrush(c.x - R, float(c.y), R, kYellow, kOrange, 240, kBlend3);
    brushes[4] = std::make_unique<SolidBrush>(kOrange);
    brushes[5] = GradientBrush(c.x - float(static_cast<int>(R) / 2), c.y - R, R, kOrange, kGreen, 345, kBlend5);
    for (int i = 0; i < 6; ++i) {
        m_pens[i] = std::make_unique<Pen>(brushes[i].get(), width);
        // DrawRing draws the arcs in order, so the round end of one lies under the flat start of
        // the next; the ring's own two ends stay round.
        m_pens[i]->SetStartCap(i == 0 ? LineCapRound : LineCapFlat);
        m_pens[i]->SetEndCap(LineCapRound);
    }
}

void CWndlessWheelCtrl::LayoutCaptions() {
    const double s = m_dLayoutScale;
    m_captionRect = {RoundHalfUp(246 * s), RoundHalfUp(-21 * s), RoundHalfUp(335 * s), RoundHalfUp(3 * s)};
    // With a GUI host, captions stay relative to the control; otherwise they are moved to its
    // position. The pivot below follows the same choice, as rectangle and pivot must share one
    // coordinate system.
    if (!m_pGuiHost) OffsetRect(&m_captionRect, Rect().left, Rect().top);
    const int W = m_captionRect.right - m_captionRect.left;
    const float m = (m_captionRect.left + m_captionRect.right) / 2.0f;

    // A factor of 1 means no squeeze, and it stays in force when there is no font or no memory DC
    // to measure with.
    for (float& f : m_compress) f = 1;
    if (m_pFontCache) {
        CGdipTextHelper2* font = m_pFontCache->GetFont(kCaptionStyle, FALSE, m_dImageScaleY);
        CDC dc;
        if (font && dc.CreateCompatibleDC(nullptr)) {
            for (int i = 0; i < m_nCaptionCount; ++i) {
                int width = 0, height = 0;
                MeasureTextSize(font, &dc, m_captions[i], &width, &height);
                // The extra pixel is a margin: in a width of 89, a text of 88 fits as it is, while
                // one of 99 gets 89 / 100 = 0.89.
                if (width + 1 > W) m_compress[i] = static_cast<float>(W) / (width + 1);
            }
        }
    }
    POINT p = m_layout.drawCentre;
    if (!m_pGuiHost) {
        p.x += Rect().left;
        p.y += Rect().top;
    }
    for (int i = 0; i < 4; ++i) CaptionTransform(i, m_compress[i], m, float(p.x), float(p.y), m_captionMatrix[i]);
}

// ---- drawing ---------------------------------------------------------------------

CGdipImgHelper* CWndlessWheelCtrl::Image(int id) {
    // The result is null without an image cache, so callers test it before drawing.
    return m_pImageCache ? m_pImageCache->GetImage(id, m_dImageScaleX, m_dImageScaleY) : nullptr;
}

POINT CWndlessWheelCtrl::Origin(const POINT* origin) const {
    return origin ? *origin : POINT{Rect().left, Rect().top};
}

// Paints from back to front: background, ring or pie, captions, knob, then the item inside.
void CWndlessWheelCtrl::Draw(CDC* pDC, const RECT*, const POINT* origin) {
    if (!pDC) return;
    const POINT o = Origin(origin);
    int value, minimum, maximum;
    double angle;
    {
        // Value, range and angle are copied together, so ticks arriving during the painting cannot
        // mix two states in one picture.
        CSingleLock lock(&m_stateLock, TRUE);
        value = m_turn.Value();
        minimum = m_turn.Minimum();
        maximum = m_turn.Maximum();
        angle = m_turn.Angle();
    }

    if (CGdipImgHelper* background = Image(m_nForm == kWheelDialForm ? kDialBackground + m_nSelected : kRingBackground))
        background->DrawAt(pDC, o.x, o.y);

    // An empty range counts as no fill instead of dividing by zero. A value of 50 in 0..200 gives
    // 90 degrees.
    const float fill = maximum != minimum ? 360.0f * (value - minimum) / (maximum - minimum) : 0.0f;
    // The graphics object lives only in this block, so it is gone before the captions and the knob
    // are drawn on the same DC.
    if (auto g = CSurfaceGraphics::FromDC(pDC->GetSafeHdc())) {
        g->Get().SetSmoothingMode(SmoothingModeAntiAlias);
        if (m_nForm == kWheelRingForm) DrawRing(g->Get(), o, fill);
        else if (fill > 0 && m_nItemKind != kWheelFixedImageKind) DrawPie(g->Get(), o, fill);
    }
    if (m_nForm == kWheelDialForm) DrawCaptions(pDC);

    if (CGdipImgHelper* knob = Image(kKnob)) {
        const double R = m_layout.knobRadius;
        // Half the image size is taken off so that the knob's middle lies on the circle. The knob
        // follows the touch angle, not the value: at angle 0 with centre 290, radius 193 and a
        // knob 40 wide, x is 463.
        const int x = RoundHalfUp(m_layout.drawCentre.x + R * std::cos(angle) - knob->GetWidth() / 2.0);
        const int y = RoundHalfUp(m_layout.drawCentre.y + R * std::sin(angle) - knob->GetHeight() / 2.0);
        knob->DrawAt(pDC, o.x + x, o.y + y);
    }
    DrawInside(pDC, o, value, minimum, maximum);
}

void CWndlessWheelCtrl::DrawRing(Graphics& g, POINT o, float fill) {
    const int R = m_layout.knobRadius;
    // The arc is given by the box around its circle, so this is the corner one radius left of and
    // above the centre.
    const float x = float(o.x + m_layout.drawCentre.x - R), y = float(o.y + m_layout.drawCentre.y - R);
    for (const WheelArcSegment& segment : RingArcSegments(fill))
        if (m_pens[segment.pen]) g.DrawArc(m_pens[segment.pen].get(), x, y, 2.0f * R, 2.0f * R, segment.start, segment.sweep);
}

void CWndlessWheelCtrl::DrawPie(Graphics& g, POINT o, float fill) {
    CGdipImgHelper* pie = Image(kDialPie);
    if (!pie || !pie->GetImage()) return;
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    const int Ro = m_layout.outerRadius, R = m_layout.knobRadius, D = m_layout.dotDiameter;
    const int cx = o.x + m_layout.drawCentre.x, cy = o.y + m_layout.drawCentre.y;
    // The clip is the sector plus a round dot at each end. Winding fill keeps the places where
    // they overlap inside the clip; the alternate mode would cut holes there.
    GraphicsPath path(FillModeWinding);
    path.AddPie(cx - Ro, cy - Ro, 2 * Ro, 2 * Ro, -90.0f, fill);
    // The fill counts from 12 o'clock but the cosine from 3 o'clock, hence the 90 degrees: a fill
    // of 90 gives 0 and puts the end dot at the right.
    const double theta = (fill - 90) / 180.0 * WheelMath::kPi;
    path.AddEllipse(RoundHalfUp(cx + R * std::cos(theta) - D / 2.0), RoundHalfUp(cy + R * std::sin(theta) - D / 2.0), D,
                    D);
    // Qualified because the plain name means the control's own Rect() method here.
    const Gdiplus::Rect startDot(RoundHalfUp(cx - D / 2.0), RoundHalfUp(cy - R - D / 2.0), D, D);
    path.AddEllipse(startDot);
    g.SetClip(&path);
    g.DrawImage(pie->GetImage(), o.x, o.y, static_cast<INT>(pie->GetWidth()), static_cast<INT>(pie->GetHeight()));
    SolidBrush green(Color(PieStartDotAlpha(fill), kGreen.GetR(), kGreen.GetG(), kGreen.GetB()));
    g.FillEllipse(&green, startDot);
    g.ResetClip();
}

void CWndlessWheelCtrl::DrawCaptions(CDC* pDC) {
    if (!m_pFontCache) return;
    auto g = CSurfaceGraphics::FromDC(pDC->GetSafeHdc());
    if (!g) return;
    g->Get().SetTextRenderingHint(TextRenderingHintAntiAlias);
    const int W = m_captionRect.right - m_captionRect.left;
    for (int i = 0; i < m_nCaptionCount; ++i) {
        RECT rect = m_captionRect;
        if (m_compress[i] < 1) {
            // The transform squeezes the text afterwards, so the rectangle is first widened by the
            // inverse factor: 89 at 0.89 becomes 100. It grows on both sides, which keeps its
            // middle near the fixed line of the squeeze.
            const int widened = RoundHalfUp(W / m_compress[i]);
            rect.left += (W - widened) / 2;
            rect.right = rect.left + widened;
        }
        CGdipTextHelper2* font =
            m_pFontCache->GetFont(i == m_nSelected ? kSelectedCaptionStyle : kOtherCaptionStyle, FALSE, m_dImageScaleY);
        if (!font) continue;
        const float* e = m_captionMatrix[i];
        const Matrix transform(e[0], e[1], e[2], e[3], e[4], e[5]);
        DrawTextThroughTransform(font, &g->Get(), m_captions[i], rect, kCaptionFlags, transform);
    }
}

void CWndlessWheelCtrl::DrawInside(CDC* pDC, POINT o, int value, int minimum, int maximum) {
    if (IsWheelDigitKind(m_nItemKind)) {
        m_digits.Draw(pDC, o, m_nItemKind, value, minimum, maximum, m_nEdgeMode, m_pGuiHost != nullptr, m_pImageCache,
                      m_dImageScaleX, m_dImageScaleY, m_bAlternateImages);
    } else if (IsWheelPictureKind(m_nItemKind)) {
        m_pictures.Draw(pDC, o, m_layout.drawCentre, m_layout.hubRadius, m_layout.itemRect, value);
    } else if (m_nItemKind == kWheelFixedImageKind) {
        // An image id of 0 means there is nothing to show.
        if (CGdipImgHelper* fixed = m_nFixedImage ? Image(m_nFixedImage) : nullptr)
            fixed->DrawAt(pDC, o.x + m_layout.itemRect.left, o.y + m_layout.itemRect.top);
    }
}
