// CWndlessNumFlipCtrl: a clock, a counter or a signed number shown as a row of dial
// flip digits that roll from the old value to the new one: upwards when the value
// grew (or stayed), downwards when it fell.
#pragma once

#include <windows.h>

#include "dialflip/WndlessDialFlipCtrl.h"
#include "windowless/WindowlessControlFUI.h"

class CWndlessNumFlipCtrl : public CWindowlessControlFUI {
public:
    static constexpr int kMaxDigits = 12;
    static constexpr int kFirstDigitId = 3000;

    // count digits (at most 12) placed at the rects (pixels relative to the control);
    // digit d shows image imageBase + d. The redraw window is handed to every digit.
    CWndlessNumFlipCtrl(int count, const RECT* digitRects, int imageBase, CWnd* redrawWindow);
    ~CWndlessNumFlipCtrl() override;
    CWndlessNumFlipCtrl(const CWndlessNumFlipCtrl&) = delete;
    CWndlessNumFlipCtrl& operator=(const CWndlessNumFlipCtrl&) = delete;

    // Six digits h h m m s s of a number of seconds.
    void SetTime(unsigned seconds, BOOL postRedraw, BOOL force);
    // Three digits; the digits post no redraw message.
    void SetNumber(unsigned value, BOOL force);
    // All digits, with leading zeros; leaves the placeholder.
    void SetNumberN(unsigned value, BOOL postRedraw, BOOL force);
    // A sign digit (minus or plus image), then the other digits of |value|.
    void SetSignedNumber(int value, BOOL postRedraw, BOOL force);
    // Two digits and the unit image; leaves the placeholder.
    void SetNumberWithUnit(unsigned value, BOOL postRedraw, BOOL force);
    // Digits 0 to 2 move to the placeholder rects and show the placeholder images.
    void ShowPlaceholder(BOOL postRedraw, BOOL force, int direction);
    // Copies three rects (the placeholder places of digits 0, 1 and 2).
    void SetPlaceholderRects(const RECT* rects);

    void SetDigitBackground(CGdipImgHelper* background) { m_pDigitBackground = background; }
    // Digit 0's placeholder image and that of digits 1 and 2.
    void SetPlaceholderImages(int first, int others) {
        m_nPlaceholderImages[0] = first;
        m_nPlaceholderImages[1] = others;
    }
    void SetSignImages(int minus, int plus) {
        m_nMinusImage = minus;
        m_nPlusImage = plus;
    }
    void SetUnitImage(int unit) { m_nUnitImage = unit; }

    int GetCount() const { return m_nCount; }
    // Digit i, or null before it was made.
    CWndlessDialFlipCtrl* GetDigit(int index) const;
    BOOL IsPlaceholderShown() const { return m_bPlaceholderShown; }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;
    void OnMove(int left, int top, int dx, int dy) override;
    void UpdateLayout() override;

private:
    CWndlessDialFlipCtrl* MakeDigit(int index);
    void PlaceDigit(CWndlessDialFlipCtrl* digit, const RECT& relative);
    // 1 when the value is not below the last one, then the value becomes the last one.
    static BOOL RollDirection(unsigned value, unsigned* last);
    // Sets digit i (when it exists) to the image when it changes or is forced.
    void SetDigitImage(int index, int image, BOOL direction, BOOL animate, BOOL postRedraw, BOOL force);
    // Digits from..to-1 show the decimal digits of the value with leading zeros; a
    // leading digit above 9 shows 0.
    void SetDecimalDigits(int from, int to, unsigned long long value, BOOL direction, BOOL postRedraw, BOOL force);

    CWndlessDialFlipCtrl* m_pDigits[kMaxDigits] = {};
    RECT m_rcDigits[kMaxDigits + 3] = {};  // 12 to 14: the placeholder places
    int m_nCount;
    CWnd* m_pRedrawWnd;
    CGdipImgHelper* m_pDigitBackground = nullptr;
    int m_nImageBase;
    unsigned m_nLastTime = 0;
    unsigned m_nLastNumber = 0;
    int m_nPlaceholderImages[2] = {0, 0};
    int m_nMinusImage = 0;
    int m_nPlusImage = 0;
    int m_nUnitImage = 0;
    BOOL m_bPlaceholderShown = FALSE;
};
