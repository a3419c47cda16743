// CTrackControl: a control that learns when the pointer comes to rest over it and
// when it leaves (one hover notice per entry of the pointer).
#pragma once

#include <windows.h>

#include "classlib/Window.h"

namespace wizet {

class CTrackControl : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        switch (message) {
        case WM_MOUSEMOVE:
            if (!m_bTracking) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
                m_bTracking = ::TrackMouseEvent(&track) != FALSE;
            }
            break;
        case WM_MOUSEHOVER:
            m_bHover = true;
            OnMouseEnter();
            break;
        case WM_MOUSELEAVE:
            m_bHover = false;
            m_bTracking = false;
            OnMouseLeave();
            break;
        default:
            break;
        }
        return result;
    }

    bool IsTracking() const { return m_bTracking; }
    bool IsHover() const { return m_bHover; }

protected:
    virtual void OnMouseEnter() = 0;
    virtual void OnMouseLeave() = 0;

    bool m_bTracking = false;
    bool m_bHover = false;
};

}  // namespace wizet
