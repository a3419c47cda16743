// CWndlessBtnCtrl: an image button with a normal, a pressed and a disabled picture
// and a caption coloured by its state. It takes no touches itself: the host
// hit-tests with the touch rectangle and calls SetPressed.
#pragma once

#include <windows.h>

#include <memory>

#include "controls/ControlGeometry.h"
#include "fontcache/FontCache.h"
#include "textrender/TextRenderRecord.h"
#include "windowless/WindowlessControlFUI.h"

// A caption colour that keeps the caption hidden in that state.
constexpr COLORREF kNoCaptionColor = static_cast<COLORREF>(-1);

class CWndlessBtnCtrl : public CWindowlessControlFUI {
public:
    // Image ids of the three states (0: no picture in that state); the picture's
    // place in design units relative to the control; how far (pixels) the touch
    // area reaches beyond the control on each side.
    CWndlessBtnCtrl(int normalImage, int pressedImage, int disabledImage, const RECT& imageRect,
                    const RECT& margins);
    ~CWndlessBtnCtrl() override = default;

    // In momentary mode only: shows the pressed look while set.
    void SetPressed(BOOL pressed);
    BOOL IsPressed() const { return m_bPressed; }
    // Momentary (the default): the pressed look follows SetPressed; otherwise it
    // follows the checked state.
    void SetMomentary(BOOL momentary) { m_bMomentary = momentary; }
    void SetCheck(int checked) { m_nChecked = checked; }
    int GetCheck() const { return m_nChecked; }
    // kNoCaptionColor hides the caption in that state.
    void SetCaptionColors(COLORREF normal, COLORREF pressed, COLORREF disabled);
    void SetNotifyMessage(UINT message) { m_nNotifyMessage = message; }
    // The control's rectangle widened by the margins, for the host's hit test.
    RECT GetTouchRect() const { return WidenByMargins(Rect(), m_rcMargins); }
    const RECT& GetScaledImageRect() const { return m_rcImageScaled; }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;
    void OnEnable(BOOL enable) override;
    void UpdateLayout() override;

    CFontCache* m_pFontCache = nullptr;

private:
    enum State { kNormal, kPressed, kDisabled };
    State CurrentState() const;
    void RenderCaption(COLORREF color);

    int m_nImages[3];  // by State
    COLORREF m_crCaption[3] = {kNoCaptionColor, kNoCaptionColor, kNoCaptionColor};
    BOOL m_bMomentary = TRUE;
    BOOL m_bPressed = FALSE;
    int m_nChecked = 0;
    RECT m_rcImage;
    RECT m_rcMargins;
    RECT m_rcImageScaled = {0, 0, 0, 0};
    UINT m_nNotifyMessage = kDefaultControlNotifyMessage;
    std::unique_ptr<CTextRenderRecord> m_pCaption;
    // What the caption was rendered for.
    COLORREF m_crRendered = kNoCaptionColor;
    CString m_strRendered;
    SIZE m_sizeRendered = {0, 0};
    double m_dScaleRendered = 0.0;
    BOOL m_bCaptionShown = FALSE;  // from the first EnableControl on
};
