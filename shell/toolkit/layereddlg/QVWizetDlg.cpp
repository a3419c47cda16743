/*
 * Presents the dialog in one of two ways. Without a host, Redraw prepares the surface, lets
 * DrawContent paint it and hands it to UpdateLayered, which skips a frame equal to the last one
 * presented. With a host, Redraw only sends an invalidate, and painting happens when the host
 * calls Draw. Position messages drive the rest: before a change the rectangle is snapped and
 * saved, after it the host is told and a postponed draw is made. The surface and the last
 * presented frame are used under m_redrawLock.
 */
#include "layereddlg/QVWizetDlg.h"

#include <cwchar>
#include <new>

#include "classlib/App.h"
#include "layereddlg/WorkAreaSnap.h"

CQVWizetDlg::CQVWizetDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

CQVWizetDlg::~CQVWizetDlg() = default;

BOOL CQVWizetDlg::PreTranslateMessage(MSG* msg) {
    // The dialog never closes itself from the keyboard.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CQVWizetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        return HTCAPTION;  // the whole surface drags the window
    // Both position handlers call DefWindowProc themselves, so these two cases return without
    // going through the base.
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // This comes before the redraw below: otherwise a frame equal to the last one would be
        // skipped just when the window is shown again.
        if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) ForgetPresentedFrame();
        OnWindowPosChanged(pos);
        if ((pos->flags & SWP_SHOWWINDOW) && m_bDrawWhenShown) Redraw(FALSE, FALSE, 0);
        return 0;
    }
    case WM_WIZET_REDRAW:
        return OnRedrawRequest();
    case WM_DISPLAYCHANGE:
        ForgetPresentedFrame();
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_CLOSE:
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// The dialog manager hands the window over only here, after its WM_CREATE, so this
// is where a host learns of the dialog.
BOOL CQVWizetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(GetExStyle() | WS_EX_TOOLWINDOW));
    // Snapping and RestoreWindowPos look up monitors in this list.
    m_monitors.Refresh();
    m_nMonitorCount = m_monitors.GetCount();
    if (m_pGuiHost) RegisterWithHost();
    return TRUE;
}

void CQVWizetDlg::DrawContent(CDC*) {}

BOOL CQVWizetDlg::EnsureSurface() {
    if (!m_pSurface) {
        m_pSurface.reset(new (std::nothrow) CMemBitmapDC);
        if (!m_pSurface) return FALSE;
    } else {
        m_pSurface->Reset();  // the new bitmap starts fully transparent
    }
    // With a width or height of 0 there is no bitmap. DrawContent still runs then, and Redraw
    // returns FALSE on the bit depth.
    m_pSurface->Resize(m_nWidth, m_nHeight);
    return TRUE;
}

BOOL CQVWizetDlg::Redraw(BOOL bFadeIn, BOOL bNoTimer, int) {
    CSingleLock lock(&m_redrawLock, TRUE);
    if (m_pGuiHost) {
        m_pGuiHost->InvalidateObject(this);
        return TRUE;
    }
    // Any draw settles a postponed one, so the window is not drawn a second time as it shows.
    m_bDrawWhenShown = false;
    if (!EnsureSurface()) return FALSE;
    PaintLayers(m_pSurface->GetDC());
    BITMAP bitmap = {};
    m_pSurface->GetBitmapInfo(&bitmap);
    if (bitmap.bmBitsPixel != 32) return FALSE;  // also when there is no bitmap: nothing to show
    if (!bFadeIn) return UpdateLayered(m_pSurface->GetSafeHdc(), &bitmap, m_nAlpha);
    // A refused first frame returns before the timer starts, so IsFading stays false. With
    // bNoTimer the window stays invisible until a later presentation uses m_nAlpha.
    if (!UpdateLayered(m_pSurface->GetSafeHdc(), &bitmap, 0)) return FALSE;
    if (!bNoTimer) {
        m_nFadeTick = 0;
        m_nFadeDirection = 1;
        m_nFadeTimer = SetTimer(kFadeTimerId, kFadeTickMs);
    }
    return TRUE;
}

void CQVWizetDlg::DrawWhenShown() {
    CSingleLock lock(&m_redrawLock, TRUE);
    if (m_pGuiHost) {
        m_pGuiHost->InvalidateObject(this);
        return;
    }
    MakeLayered();
    m_bDrawWhenShown = true;
}

BOOL CQVWizetDlg::RedrawNowOrWhenShown() {
    if (!m_pGuiHost && IsWindow() && !IsWindowVisible()) {
        DrawWhenShown();
        return TRUE;
    }
    return Redraw(FALSE, FALSE, 0);
}

// Reached only on paths without a host, so a dialog that has a host from the start does not get
// the layered style. The flag saves setting the style again at each presentation.
void CQVWizetDlg::MakeLayered() {
    if (m_bLayeredStyle) return;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(GetExStyle() | WS_EX_LAYERED));
    m_bLayeredStyle = TRUE;
}

BOOL CQVWizetDlg::UpdateLayered(HDC surfaceDC, const BITMAP* bitmap, BYTE alpha) {
    if (!surfaceDC || !bitmap) return FALSE;
    MakeLayered();
    // The present position is passed back as the destination, so presenting does not move the
    // window. It does resize it to the size chosen below.
    RECT window = {};
    GetWindowRect(&window);
    POINT destination = {window.left, window.top};
    // Each dimension is chosen separately: with a 64 x 48 surface, {-1, 20} presents 64 x 20.
    SIZE size = {m_sizeSource.cx >= 0 ? m_sizeSource.cx : bitmap->bmWidth,
                 m_sizeSource.cy >= 0 ? m_sizeSource.cy : bitmap->bmHeight};
    POINT source = m_ptSource;
    // Per-pixel alpha: the surface holds colours premultiplied by their alpha.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    // Redraw and OnTimer hold this lock already, so it has to be re-entrant for the thread that
    // owns it.
    CSingleLock lock(&m_redrawLock, TRUE);
    const PresentedFrame frame = PresentedFrame::Of(*bitmap, destination, size, source, alpha);
    // The flag is read and cleared in one step, so a request arriving just afterwards from another
    // thread is kept for the next frame.
    if (m_forgetPresented.exchange(false)) m_presented.reset();
    if (m_presented && *m_presented == frame) return TRUE;
    // No screen DC: it only chooses a palette, which 32-bpp pixels do not use, and
    // getting one costs milliseconds under Wine at every presentation.
    const BOOL presented = m_layeredHelper.UpdateLayeredWindow(m_hWnd, nullptr, &destination, &size, surfaceDC,
                                                               &source, 0, &blend, ULW_ALPHA);
    // After a refusal the last frame is dropped, so the next attempt is made even with an
    // identical one.
    if (presented)
        m_presented = frame;
    else
        m_presented.reset();
    return presented;
}

void CQVWizetDlg::ForgetPresentedFrame() { m_forgetPresented = true; }

void CQVWizetDlg::OnTimer(UINT_PTR id) {
    if (id != kFadeTimerId) return CDialog::OnTimer(id);
    CSingleLock lock(&m_redrawLock, TRUE);
    // The eighth tick, about 240 ms after the start, stops the timer, and redraw requests are
    // heeded again. This precedes the surface check so that the timer also ends when there is no
    // surface.
    if (++m_nFadeTick >= kFadeTicks) {
        KillTimer(kFadeTimerId);
        m_nFadeTimer = 0;
    }
    if (!m_pSurface) return;
    BITMAP bitmap = {};
    m_pSurface->GetBitmapInfo(&bitmap);
    if (bitmap.bmBitsPixel == 32) UpdateLayered(m_pSurface->GetSafeHdc(), &bitmap, m_nAlpha);
}

LRESULT CQVWizetDlg::OnRedrawRequest() {
    if (IsWindow() && !IsFading()) Redraw(FALSE, FALSE, 0);
    return 0;
}

BOOL CQVWizetDlg::SetZoom(int nPercent, BOOL bNoRedraw) {
    m_nZoom = nPercent;
    ApplyZoom();
    return bNoRedraw ? TRUE : Redraw(FALSE, FALSE, 0);
}

// Adding 0.5 before the cast rounds positive sizes: base 101 at 150 percent gives 151.5 + 0.5 =
// 152. The new size is stored before MoveWindow because snapping, which runs inside that call,
// reads m_nWidth and m_nHeight.
void CQVWizetDlg::ApplyZoom() {
    m_nWidth = static_cast<int>(m_nBaseWidth * m_nZoom / 100.0 + 0.5);
    m_nHeight = static_cast<int>(m_nBaseHeight * m_nZoom / 100.0 + 0.5);
    if (!IsWindow()) return;
    RECT window = {};
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, m_nWidth, m_nHeight, TRUE);
}

void CQVWizetDlg::SaveWindowPos() {
    if (!IsWindow()) return;
    RECT window = {};
    GetWindowRect(&window);
    SaveWindowRect(window);
}

// RestoreWindowPos reads the four numbers back in this same order.
void CQVWizetDlg::SaveWindowRect(const RECT& window) {
    CWinApp* app = AfxGetApp();
    if (m_strProfileSection.IsEmpty() || !app) return;
    CString text;
    text.Format(L"%d %d %d %d", static_cast<int>(window.left), static_cast<int>(window.top),
                static_cast<int>(window.right), static_cast<int>(window.bottom));
    app->WriteProfileString(m_strProfileSection, m_strProfileEntry, text);
}

BOOL CQVWizetDlg::RestoreWindowPos() {
    CWinApp* app = AfxGetApp();
    if (m_strProfileSection.IsEmpty() || !app) return FALSE;
    const CString text = app->GetProfileString(m_strProfileSection, m_strProfileEntry, L"");
    if (text.IsEmpty() || m_nMonitorCount == 0) return FALSE;
    int left = 0, top = 0, right = 0, bottom = 0;
    // All four numbers must parse: "12 x" yields one and is rejected, leaving the window where it
    // is.
    if (swscanf(text, L"%d %d %d %d", &left, &top, &right, &bottom) != 4) return FALSE;
    const RECT saved = {left, top, right, bottom};
    if (m_monitors.FindBestMonitor(&saved) < 0) return FALSE;
    // This move passes through OnWindowPosChanging like any other, so the restored rectangle may
    // be snapped and is saved again.
    MoveWindow(left, top, right - left, bottom - top, TRUE);
    return TRUE;
}

BOOL CQVWizetDlg::SetZOrderMode(int nMode) {
    // The window must be top-level again before the calls below, since top-most order does not
    // apply to a child of the desktop's window.
    if (m_nZOrderMode == kOnDesktop && nMode != kOnDesktop && ::GetAncestor(m_hWnd, GA_PARENT) != ::GetDesktopWindow())
        ::SetParent(m_hWnd, nullptr);
    m_nZOrderMode = nMode;
    // Cleared before any SetWindowPos: while it is set, OnWindowPosChanging adds SWP_NOZORDER and
    // would cancel the new order. For the same reason kBottom sets it only after its own call.
    m_bKeepAtBottom = FALSE;
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
    switch (nMode) {
    case kTopMost0:
    case kTopMost:
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, flags);
        break;
    case kNotTopMost:
        SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, flags);
        break;
    case kBottom:
        SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, flags);
        m_bKeepAtBottom = TRUE;
        break;
    case kOnDesktop:
        // If that window is not found, the parent stays as it was and the steps below still run.
        if (HWND programManager = ::FindWindowW(L"Progman", L"Program Manager")) ::SetParent(m_hWnd, programManager);
        if (m_pGuiHost) m_pGuiHost->ShowObject(this, FALSE);
        else ShowWindow(SW_SHOWNOACTIVATE);
        break;
    case kTop:
        SetWindowPos(HWND_TOP, 0, 0, 0, 0, flags);
        break;
    default:
        break;
    }
    return TRUE;
}

void CQVWizetDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    if (m_bKeepAtBottom) pos->flags |= SWP_NOZORDER;
    // Default handling may still change the proposed values, so snapping and saving read pos after
    // it.
    DefWindowProc(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(pos));
    if (m_bSnapToWorkArea && !(pos->flags & SWP_NOMOVE)) {
        // The work area of the monitor the window goes to: a window sent from one monitor
        // to another must not be pulled to the edges of the one it leaves.
        RECT window = {};
        GetWindowRect(&window);
        const SIZE size = (pos->flags & SWP_NOSIZE) ? SIZE{window.right - window.left, window.bottom - window.top}
                                                    : SIZE{pos->cx, pos->cy};
        const RECT destination = {pos->x, pos->y, pos->x + size.cx, pos->y + size.cy};
        const int monitor = m_monitors.FindBestMonitor(&destination);
        if (monitor >= 0) {
            // The monitor is chosen by the size the window will have after the change, while the
            // snap uses the dialog's own m_nWidth and m_nHeight.
            const POINT snapped = SnapToWorkArea(POINT{pos->x, pos->y}, SIZE{m_nWidth, m_nHeight},
                                                 m_monitors.GetWorkRect(monitor));
            pos->x = snapped.x;
            pos->y = snapped.y;
        }
    }
    // The window still has its old rectangle here: save the one the move gives.
    if (IsWindow()) {
        RECT window = {};
        GetWindowRect(&window);
        SaveWindowRect(RectAfterPosChange(window, *pos));
    }
}

// A window at (210, 120) whose parent is at (200, 100) gives (10, 20); without a parent the result
// is the screen position.
POINT CQVWizetDlg::PositionInParent(const RECT& window) const {
    POINT origin = {0, 0};
    if (HWND parent = GetParent()) {
        RECT parentRect = {};
        ::GetWindowRect(parent, &parentRect);
        origin = {parentRect.left, parentRect.top};
    }
    return POINT{window.left - origin.x, window.top - origin.y};
}

void CQVWizetDlg::OnWindowPosChanged(WINDOWPOS* pos) {
    DefWindowProc(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(pos));
    if (!m_pGuiHost || (pos->flags & SWP_NOMOVE && pos->flags & SWP_NOSIZE)) return;
    RECT window = {};
    GetWindowRect(&window);
    const POINT at = PositionInParent(window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // After registering at 64 x 48, a move at that size sends MoveObject, while a change to 70 x
    // 48 sends AddObject with update 1 and becomes the size compared next.
    if (width == m_nHostWidth && height == m_nHostHeight) {
        m_pGuiHost->MoveObject(this, at.x, at.y);
    } else {
        m_nHostWidth = width;
        m_nHostHeight = height;
        m_pGuiHost->AddObject(this, at.x, at.y, width, height, 1, m_nHostLayer, nullptr, 0, m_nHostFlags, 1, 0);
    }
}

// The old host is told to drop the object before the pointer changes. No reference is taken, so a
// host must stay alive until another one or null replaces it. Before the window exists,
// registration waits for OnInitDialog.
void CQVWizetDlg::SetGuiHost(IGuiObjectHost* pHost) {
    if (m_pGuiHost) m_pGuiHost->RemoveObject(this);
    m_pGuiHost = pHost;
    m_bRegisteredWithHost = FALSE;
    m_nHostLayer = 2;
    m_nHostFlags = 0;
    if (m_pGuiHost && IsWindow()) RegisterWithHost();
}

void CQVWizetDlg::RegisterWithHost() {
    if (!m_pGuiHost || m_bRegisteredWithHost) return;
    RECT window = {};
    GetWindowRect(&window);
    const POINT at = PositionInParent(window);
    m_nHostWidth = m_nWidth;
    m_nHostHeight = m_nHeight;
    m_pGuiHost->AddObject(this, at.x, at.y, m_nWidth, m_nHeight, 1, m_nHostLayer, nullptr, 0, m_nHostFlags, 0, 0);
    // The hidden window still gets position messages, and these carry later moves to the host.
    // Hiding itself neither moves nor sizes, so it sends the host nothing.
    ShowWindow(SW_HIDE);
    m_bRegisteredWithHost = TRUE;
}

// Paints straight into the target, leaving the dialog's own surface alone. The target's DC is
// given back once painting is done.
BOOL STDMETHODCALLTYPE CQVWizetDlg::Draw(IGuiDrawTarget* pTarget) {
    if (!pTarget || !IsWindow()) return TRUE;
    CBorrowedDC dc(pTarget->GetDC());
    PaintLayers(&dc);
    pTarget->ReleaseDC();
    return TRUE;
}

void CQVWizetDlg::OnDestroy() {
    if (m_pGuiHost) m_pGuiHost->RemoveObject(this);
    CDialog::OnDestroy();
    // The window handle is still valid during WM_DESTROY, so the last rectangle can be read here.
    SaveWindowPos();
    if (m_nFadeTimer) {
        KillTimer(kFadeTimerId);
        m_nFadeTimer = 0;
    }
    // Waits for a redraw running on another thread to finish before the surface it uses is freed.
    CSingleLock lock(&m_redrawLock, TRUE);
    m_pSurface.reset();
}
