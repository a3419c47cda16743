/*
 * Shows numbers as a row of child flip controls, one for each decimal place. UpdateLayout creates
 * the digits and puts them at their rects; the setters then split a value into digits, choose a
 * roll direction by comparing it with the last value, and pass image ids down through
 * SetDigitImage. A digit that has not been made is skipped, so the layout has to run before a
 * setter can show anything. The placeholder moves the first three digits elsewhere, and only
 * SetNumberN and SetNumberWithUnit bring them back.
 */
#include "imagecontrols/WndlessNumFlipCtrl.h"

#include <algorithm>
#include <cstdlib>

namespace {
// 64 bits are needed because a row of twelve digits divides by 10^11, which is beyond 32 bits.
unsigned long long PowerOfTen(int exponent) {
    unsigned long long value = 1;
    while (exponent-- > 0) value *= 10;
    return value;
}
}  // namespace

CWndlessNumFlipCtrl::CWndlessNumFlipCtrl(int count, const RECT* digitRects, int imageBase, CWnd* redrawWindow)
    : m_nCount(std::min(std::max(count, 0), kMaxDigits)), m_pRedrawWnd(redrawWindow), m_nImageBase(imageBase) {
    // The clamped count limits the copy to the array; without rects the digits keep empty ones.
    if (digitRects) std::copy(digitRects, digitRects + m_nCount, m_rcDigits);
}

CWndlessNumFlipCtrl::~CWndlessNumFlipCtrl() {
    for (CWndlessDialFlipCtrl*& digit : m_pDigits) {
        if (!digit) continue;
        // Each digit gets its OnDestroy while the object is still whole, and only then is it
        // deleted; this control owns its digits.
        digit->OnDestroy();
        delete digit;
        digit = nullptr;
    }
}

CWndlessDialFlipCtrl* CWndlessNumFlipCtrl::GetDigit(int index) const {
    return index >= 0 && index < kMaxDigits ? m_pDigits[index] : nullptr;
}

void CWndlessNumFlipCtrl::SetPlaceholderRects(const RECT* rects) {
    if (rects) std::copy(rects, rects + 3, m_rcDigits + kMaxDigits);
}

CWndlessDialFlipCtrl* CWndlessNumFlipCtrl::MakeDigit(int index) {
    if (m_pDigits[index]) return m_pDigits[index];
    // The background is passed only here, so a call of SetDigitBackground has no effect on digits
    // that exist already.
    auto* digit = new CWndlessDialFlipCtrl(m_pDigitBackground, m_pRedrawWnd);
    if (m_pGuiHost) digit->AttachGuiHost(m_pGuiHost, m_pHostContext, m_nHostLayer + 1, 0);
    digit->SetParentControl(this);
    const RECT empty = {0, 0, 0, 0};
    // Created with an empty rect; the callers place the digit right afterwards with PlaceDigit.
    digit->Create(GetHostWnd(), kFirstDigitId + index, GetFocusManager(), &empty);
    m_pDigits[index] = digit;
    return digit;
}

void CWndlessNumFlipCtrl::PlaceDigit(CWndlessDialFlipCtrl* digit, const RECT& relative) {
    digit->MoveControl(relative.left, relative.top, relative.right - relative.left, relative.bottom - relative.top,
                       TRUE);
}

void CWndlessNumFlipCtrl::UpdateLayout() {
    for (int i = 0; i < m_nCount; ++i) {
        CWndlessDialFlipCtrl* digit = MakeDigit(i);
        PlaceDigit(digit, m_rcDigits[i]);
        // The rects are pixels already; the digit pictures come at the cache's scale.
        digit->SetScale(m_dLayoutScale, 1.0, 1.0);
    }
}

void CWndlessNumFlipCtrl::Draw(CDC* dc, const RECT*, const POINT*) {
    for (int i = 0; i < m_nCount; ++i)
        if (m_pDigits[i]) m_pDigits[i]->Paint(dc, TRUE);
}

void CWndlessNumFlipCtrl::OnMove(int left, int top, int dx, int dy) {
    CWindowlessControlFUI::OnMove(left, top, dx, dy);
    for (CWndlessDialFlipCtrl* digit : m_pDigits) {
        if (!digit) continue;
        const RECT r = digit->Rect();  // absolute; the control has moved already
        // MoveControl takes parent-relative coordinates, so the new corner of the control is
        // subtracted. When the control goes from x 100 to 200, a digit at 110 gets 110 + 100 - 200
        // = 10. Starting from the digit's present rect also keeps placeholder positions.
        digit->MoveControl(r.left + dx - Rect().left, r.top + dy - Rect().top, r.right - r.left, r.bottom - r.top,
                           FALSE);
    }
}

// Clocks and numbers pass different last values, which start at 0, so a first value rolls upwards.
BOOL CWndlessNumFlipCtrl::RollDirection(unsigned value, unsigned* last) {
    const BOOL upwards = value >= *last;
    *last = value;
    return upwards;
}

void CWndlessNumFlipCtrl::SetDigitImage(int index, int image, BOOL direction, BOOL animate, BOOL postRedraw,
                                        BOOL force) {
    // The digit skips an image it shows already unless forced.
    if (CWndlessDialFlipCtrl* digit = GetDigit(index)) digit->SetImage(image, direction, animate, postRedraw, force);
}

void CWndlessNumFlipCtrl::SetDecimalDigits(int from, int to, unsigned long long value, BOOL direction,
                                           BOOL postRedraw, BOOL force) {
    for (int i = from; i < to; ++i) {
        // Place i is worth 10^(to - 1 - i). For 1234 in three digits the first quotient is 12,
        // which becomes 0, and the others are 123 % 10 = 3 and 4.
        unsigned long long d = value / PowerOfTen(to - 1 - i);
        if (i > from) d %= 10;
        else if (d > 9) d = 0;  // no picture for it
        SetDigitImage(i, m_nImageBase + static_cast<int>(d), direction, TRUE, postRedraw, force);
    }
}

void CWndlessNumFlipCtrl::SetTime(unsigned seconds, BOOL postRedraw, BOOL force) {
    const BOOL direction = RollDirection(seconds, &m_nLastTime);
    const unsigned inHour = seconds % 3600;
    // The tens of hours fall back to 0 from 360000 seconds (100 hours) on, while the other five
    // digits go on counting.
    const unsigned hours = seconds / 36000 > 9 ? 0 : seconds / 36000;
    // 45296 seconds give 1 and 2 for the hours; the remaining 2096 give 3 and 4 for the minutes,
    // then 5 and 6 for the seconds.
    const unsigned digits[6] = {hours, (seconds / 3600) % 10, inHour / 600, (inHour / 60) % 10, (inHour % 60) / 10,
                                inHour % 60 % 10};
    for (int i = 0; i < 6; ++i)
        SetDigitImage(i, m_nImageBase + static_cast<int>(digits[i]), direction, TRUE, postRedraw, force);
}

void CWndlessNumFlipCtrl::SetNumber(unsigned value, BOOL force) {
    const BOOL direction = RollDirection(value, &m_nLastNumber);
    SetDecimalDigits(0, 3, value, direction, FALSE, force);
}

void CWndlessNumFlipCtrl::SetNumberN(unsigned value, BOOL postRedraw, BOOL force) {
    // The digits must return to their normal rects before they get new images; the flag is cleared
    // at the end.
    if (m_bPlaceholderShown) UpdateLayout();
    const BOOL direction = RollDirection(value, &m_nLastNumber);
    SetDecimalDigits(0, m_nCount, value, direction, postRedraw, force);
    m_bPlaceholderShown = FALSE;
}

void CWndlessNumFlipCtrl::SetSignedNumber(int value, BOOL postRedraw, BOOL force) {
    const BOOL direction = RollDirection(static_cast<unsigned>(value), &m_nLastNumber);
    SetDigitImage(0, value < 0 ? m_nMinusImage : m_nPlusImage, direction, TRUE, postRedraw, force);
    // Widening before taking the absolute value keeps the lowest int in range, as its magnitude
    // does not fit an int.
    const unsigned long long magnitude = static_cast<unsigned long long>(std::llabs(static_cast<long long>(value)));
    // The remainder drops the places that do not fit: -1234 in a row of three shows the minus
    // image, 3 and 4.
    if (m_nCount > 1) SetDecimalDigits(1, m_nCount, magnitude % PowerOfTen(m_nCount - 1), direction, postRedraw, force);
}

void CWndlessNumFlipCtrl::SetNumberWithUnit(unsigned value, BOOL postRedraw, BOOL force) {
    if (m_bPlaceholderShown) UpdateLayout();
    const BOOL direction = RollDirection(value, &m_nLastNumber);
    SetDecimalDigits(0, 2, value, direction, postRedraw, force);
    // The unit is set without animation, as it is not a value to roll.
    SetDigitImage(2, m_nUnitImage, direction, FALSE, postRedraw, force);
    m_bPlaceholderShown = FALSE;
}

void CWndlessNumFlipCtrl::ShowPlaceholder(BOOL postRedraw, BOOL force, int direction) {
    if (m_nCount < 3) return;
    // The digits are moved only on entering the placeholder; a repeated call just sets the images
    // again.
    if (!m_bPlaceholderShown)
        for (int i = 0; i < 3; ++i) PlaceDigit(MakeDigit(i), m_rcDigits[kMaxDigits + i]);
    for (int i = 0; i < 3; ++i)
        SetDigitImage(i, m_nPlaceholderImages[i == 0 ? 0 : 1], direction, TRUE, postRedraw, force);
    m_bPlaceholderShown = TRUE;
}
