// CWndlessSmallBtnCtrl: a one-picture push button that takes its own touches. It is
// pressed from the first touch that hits it until the release, holds the touch
// capture meanwhile, and posts WM_SMALLBTN_CLICKED when released over itself.
#pragma once

#include <windows.h>

#include "controls/ControlGeometry.h"
#include "windowless/WindowlessControlFUI.h"

// Posted to the host window on a click; wParam = the low word of the control id.
constexpr UINT WM_SMALLBTN_CLICKED = WM_APP + 5266;

class CWndlessSmallBtnCtrl : public CWindowlessControlFUI {
public:
    // The picture, its place in design units relative to the control, the touch
    // margins in pixels and the message that tells the host the look changed.
    CWndlessSmallBtnCtrl(int imageId, const RECT& imageRect, const RECT& margins, UINT notifyMessage);
    ~CWndlessSmallBtnCtrl() override = default;

    // A touch in host-window coordinates; TRUE when the button took it.
    BOOL OnTouch(int x, int y, BOOL release);
    BOOL IsPressed() const { return m_bPressed; }
    RECT GetTouchRect() const { return WidenByMargins(Rect(), m_rcMargins); }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;
    void UpdateLayout() override;

private:
    int m_nImage;
    RECT m_rcImage;
    RECT m_rcMargins;
    RECT m_rcImageScaled = {0, 0, 0, 0};
    BOOL m_bPressed = FALSE;
    UINT m_nNotifyMessage;
};
