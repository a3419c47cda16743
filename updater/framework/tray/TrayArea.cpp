// Hiding a window into the notification area and the area's place on the screen.
#include "framework/tray/SystemTray.h"

namespace wizet {

namespace {

// The hidden owner that takes a hidden window's taskbar button away; one per process.
HWND g_helper = nullptr;

HWND HelperWindow() {
    HWND& helper = g_helper;
    // The handle is checked each time, so a helper that has been destroyed is replaced.
    if (helper && ::IsWindow(helper)) return helper;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    // On a repeat the registration fails because the class is already there; its result is ignored
    // since the window can be made either way.
    wc.lpszClassName = L"WizetTrayHelper";
    ::RegisterClassW(&wc);
    helper = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
    return helper;
}

bool AnimationOn() {
    ANIMATIONINFO info = {sizeof(info)};
    return ::SystemParametersInfoW(SPI_GETANIMATION, sizeof(info), &info, 0) && info.iMinAnimate;
}

}  // namespace

// Tries three sources in turn: the taskbar's child windows, the taskbar's position with an
// estimated area, and at last a corner of the work area.
RECT CSystemTray::GetTrayWndRect() {
    RECT rect = {};
    if (HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr)) {
        ::GetWindowRect(taskbar, &rect);
        for (HWND child = ::GetWindow(taskbar, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[64] = {};
            ::GetClassNameW(child, className, 64);
            RECT childRect = {};
            ::GetWindowRect(child, &childRect);
            if (lstrcmpiW(className, L"TrayNotifyWnd") == 0) {
                // The loop goes on, because a clock among the later siblings still has to be cut
                // off.
                rect = childRect;
            } else if (lstrcmpiW(className, L"TrayClockWClass") == 0) {
                // With the area's bottom at 1080, a clock ending at 900 lies above the icons, so
                // the area starts at 900. A clock ending at 1078 is within the 5 pixels and stands
                // beside them, so the area ends at its left edge.
                if (childRect.bottom < rect.bottom - 5) rect.top = childRect.bottom;  // a vertical taskbar
                else rect.right = childRect.left;
                break;
            }
        }
        return rect;
    }
    APPBARDATA bar = {sizeof(bar)};
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
        const RECT& r = bar.rc;
        // An estimate 84 pixels long: on a side bar ending at 1080 it runs from 980 to 1064.
        if (bar.uEdge == ABE_LEFT || bar.uEdge == ABE_RIGHT) return RECT{r.left, r.bottom - 100, r.right, r.bottom - 16};
        return RECT{r.right - 100, r.top, r.right - 16, r.bottom};
    }
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return RECT{work.right - 150, work.bottom - 30, work.right, work.bottom};
}

void CSystemTray::HideToTray(HWND window, BOOL animate) {
    if (!window) return;
    if (animate && AnimationOn()) {
        RECT from = {};
        ::GetWindowRect(window, &from);
        const RECT to = GetTrayWndRect();
        ::DrawAnimatedRects(window, IDANI_CAPTION, &from, &to);
    }
    // An owned window has no taskbar button: the hidden helper takes it.
    ::SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(HelperWindow()));
    ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) & ~WS_VISIBLE);
}

// Leaves the window without an owner, whatever it had before. Setting WS_VISIBLE through the style
// paints nothing by itself, so frame, background and children are redrawn at once.
void CSystemTray::ShowFromTray(HWND window, BOOL animate) {
    if (!window) return;
    ::SetWindowLongPtrW(window, GWLP_HWNDPARENT, 0);
    if (animate && AnimationOn()) {
        const RECT from = GetTrayWndRect();
        RECT to = {};
        ::GetWindowRect(window, &to);
        ::DrawAnimatedRects(window, IDANI_CAPTION, &from, &to);
    }
    ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) | WS_VISIBLE);
    ::RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Reads g_helper directly, so showing a window that was never hidden does not create a helper.
    if (g_helper && ::IsWindow(g_helper)) ::SetActiveWindow(g_helper);
    ::SetActiveWindow(window);
    ::SetForegroundWindow(window);
}

}  // namespace wizet
