/*
 * Composes the dialog's whole picture off screen and shows it as a layered window. UpdateLayered
 * makes a fresh surface, has PaintLayers draw the background and the layers into it, keeps it, and
 * shows it through PresentLayered. A fade presents that same kept surface with a new alpha on each
 * timer tick, without drawing again. SetSize, SetBackground, AddLayer and SetLayerState leave the
 * shown picture alone; it changes with the next UpdateLayered, which WM_WIZET_REDRAW also
 * triggers. The window message handlers add dragging, snapping and the hold at the bottom.
 */
#include "framework/wizetdlg/QVWizetDlg.h"

#include "framework/drawing/Zoom.h"
#include "framework/wizetdlg/WizetDlgRules.h"

namespace wizet {

CQVWizetDlg::CQVWizetDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CQVWizetDlg::~CQVWizetDlg() { DeleteLayers(); }

BOOL CQVWizetDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

void CQVWizetDlg::DeleteLayers() {
    // Only the records are freed, not the controls they point to. Emptying the list lets OnDestroy
    // and the destructor both call this without a double delete.
    for (INT_PTR i = 0; i < m_layers.GetSize(); ++i) delete m_layers[i];
    m_layers.RemoveAll();
}

void CQVWizetDlg::SetSize(int width, int height, BOOL scale) {
    if (scale) {
        m_nDesignWidth = width;
        m_nDesignHeight = height;
        m_nWidth = ScaleByZoom(width, m_nZoom);
        m_nHeight = ScaleByZoom(height, m_nZoom);
    } else {
        // The design size stays as it was, so a later ApplyZoom returns the window to it.
        m_nWidth = width;
        m_nHeight = height;
    }
}

BOOL CQVWizetDlg::SetBackground(UINT pngId, BYTE alpha) {
    m_pBackground = std::make_unique<CGdipImgHelper>();
    m_nTargetAlpha = alpha;
    // After a failed load the helper is still set, so PaintLayers takes the background path and
    // does not call DrawContent.
    return m_pBackground->LoadFromResource(pngId, L"PNG");
}

CQVWizetLayer* CQVWizetDlg::AddLayer(CWnd* owner, int visible, UINT kind, int x, int y, int width, int height,
                                     BYTE alpha) {
    auto* layer = new CQVWizetLayer;
    layer->Init(owner, visible, kind, x, y, width, height, m_nZoom, alpha);
    // From here m_layers owns the record; the returned pointer is valid until DeleteLayers runs.
    m_layers.Add(layer);
    return layer;
}

void CQVWizetDlg::SetLayerState(int visible, CWnd* owner) {
    for (INT_PTR i = 0; i < m_layers.GetSize(); ++i)
        if (!owner || m_layers[i]->m_pOwner == owner) m_layers[i]->m_nVisible = visible;
}

BOOL CQVWizetDlg::SetZOrderType(int type) {
    // Stored before SetWindowPos, which sends WM_WINDOWPOSCHANGING: with an old kZOrderBottom
    // still in place, OnWindowPosChanging would force the window back down.
    m_nZOrderType = type;
    static const HWND kInsertAfter[] = {HWND_TOPMOST, HWND_TOPMOST, HWND_NOTOPMOST, HWND_BOTTOM};
    // Guards the index into the table above; an unknown type is stored but changes nothing on the
    // window.
    if (type < kZOrderTopMostClickThrough || type > kZOrderBottom) return TRUE;
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    const LONG_PTR wanted =
        type == kZOrderTopMostClickThrough ? (exStyle | WS_EX_TRANSPARENT) : (exStyle & ~WS_EX_TRANSPARENT);
    if (wanted != exStyle) ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, wanted);
    SetWindowPos(kInsertAfter[type], 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    return TRUE;
}

void CQVWizetDlg::DrawContent(CDC*) {}

void CQVWizetDlg::FreeSurface() {
    m_bPresented = false;
    m_pSurface.reset();
}

void CQVWizetDlg::PaintLayers(CDC* dc) {
    if (m_pBackground) {
        m_pBackground->Draw(dc, 0, 0, ScaleByZoom(m_pBackground->GetWidth(), m_nZoom),
                            ScaleByZoom(m_pBackground->GetHeight(), m_nZoom));
    } else {
        DrawContent(dc);
    }
    for (INT_PTR i = 0; i < m_layers.GetSize(); ++i) {
        CQVWizetLayer* layer = m_layers[i];
        if (!layer->IsDrawn()) continue;
        layer->Drawable()->Draw(dc, layer->m_xScaled, layer->m_yScaled, layer->m_nWidthScaled, layer->m_nHeightScaled,
                                layer->m_nCurAlpha);
    }
}

BOOL CQVWizetDlg::UpdateLayered(BOOL startHidden, BOOL noFade) {
    CSingleLock lock(&m_lock, TRUE);
    // The old picture goes first, so after a failure below PresentLayered does nothing and
    // FadeOutAndClose ends the dialog at once.
    FreeSurface();
    auto surface = std::make_unique<CDibSurface>();
    if (!surface->Create(m_nWidth, m_nHeight) || !surface->Bits()) return FALSE;
    {
        CBorrowedDC dc(surface->GetDC());
        PaintLayers(&dc);
    }
    DIBSECTION dib = {};
    // Per-pixel alpha needs 32 bits per pixel, and GetObject fills a whole DIBSECTION only for a
    // DIB section.
    if (::GetObjectW(surface->GetBitmap(), sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBitsPixel != 32)
        return FALSE;
    m_pSurface = std::move(surface);
    m_bPresented = true;

    if (startHidden) {
        // The invisible frame comes before the timer starts, so a fade-in rises from alpha 0.
        PresentLayered(0);
        if (!noFade) {
            if (m_nFadeTimer) KillTimer(kFadeTimerId);
            m_nFadeStep = 0;
            m_bFadeIn = TRUE;
            m_nFadeTimer = SetTimer(kFadeTimerId, kFadeTickMs);
        }
    } else {
        PresentLayered(m_nTargetAlpha);
    }
    return TRUE;
}

void CQVWizetDlg::PresentLayered(BYTE alpha) {
    if (!m_bPresented || !m_pSurface || !m_hWnd) return;
    CLayeredWindowHelperST::AddLayeredStyle(m_hWnd);
    RECT window = {};
    GetWindowRect(&window);
    // Passing the window's present corner keeps it in place; the size comes from the surface.
    POINT destination = {window.left, window.top};
    POINT source = {0, 0};
    SIZE size = {m_pSurface->Width(), m_pSurface->Height()};
    // The constant alpha fades the picture as a whole, on top of the alpha each pixel has.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    HDC screen = ::GetDC(nullptr);
    m_layered.UpdateLayeredWindow(m_hWnd, screen, &destination, &size, m_pSurface->GetDC(), &source, 0, &blend,
                                  ULW_ALPHA);
    ::ReleaseDC(nullptr, screen);
}

void CQVWizetDlg::FadeOutAndClose(BOOL hide) {
    if (!m_bPresented) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_nFadeTimer) KillTimer(kFadeTimerId);
    KillTimer(kReservedTimerId);
    // Starts from the full target alpha, even when this call interrupts a fade-in.
    PresentLayered(m_nTargetAlpha);
    m_nFadeStep = 0;
    m_bFadeIn = FALSE;
    m_bHideAfterFadeOut = hide;
    m_nFadeTimer = SetTimer(kFadeTimerId, kFadeTickMs);
}

void CQVWizetDlg::OnFadeTick() {
    ++m_nFadeStep;
    // Steps 1..11 present a frame and step 12 finishes, so a fade takes about 12 x 30 = 360 ms.
    if (m_nFadeStep < kFadeSteps) {
        PresentLayered(FadeAlpha(m_nTargetAlpha, m_nFadeStep, m_bFadeIn != FALSE));
        return;
    }
    KillTimer(kFadeTimerId);
    // Cleared before the window hides or the dialog ends, so IsFading is already false by then and
    // redraw requests are served again.
    m_nFadeTimer = 0;
    if (m_bFadeIn) PresentLayered(m_nTargetAlpha);
    else if (m_bHideAfterFadeOut) ShowWindow(SW_HIDE);
    else EndDialog(IDOK);
}

void CQVWizetDlg::OnTimer(UINT_PTR id) {
    if (id == kFadeTimerId) {
        // KillTimer does not remove a WM_TIMER already in the queue; the cleared id makes such a
        // late tick harmless.
        if (m_nFadeTimer) OnFadeTick();
        return;
    }
    CDialog::OnTimer(id);
}

void CQVWizetDlg::ZoomLayers(int percent) {
    m_nZoom = percent;
    for (INT_PTR i = 0; i < m_layers.GetSize(); ++i) {
        CQVWizetLayer* layer = m_layers[i];
        layer->SetZoom(percent);
        // Hidden layers are zoomed too, so that one made visible later already has the right
        // scale.
        if (layer->m_nKind <= kLayerKindLast && layer->Drawable()) layer->Drawable()->SetZoom(percent);
    }
}

void CQVWizetDlg::SetZoom(int percent) {
    ZoomLayers(percent);
    // Must come before UpdateLayered, which sizes the new surface by the m_nWidth and m_nHeight
    // set here.
    ApplyZoom();
    UpdateLayered(FALSE, FALSE);
}

void CQVWizetDlg::ZoomToSystemDpi() {
    const int zoom = SystemDpiZoom();
    if (zoom == m_nZoom) return;
    ZoomLayers(zoom);
    m_nWidth = ScaleByZoom(m_nDesignWidth, m_nZoom);
    m_nHeight = ScaleByZoom(m_nDesignHeight, m_nZoom);
}

void CQVWizetDlg::ApplyZoom() {
    m_nWidth = ScaleByZoom(m_nDesignWidth, m_nZoom);
    m_nHeight = ScaleByZoom(m_nDesignHeight, m_nZoom);
    RECT window = {};
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, m_nWidth, m_nHeight, TRUE);
}

void CQVWizetDlg::KeepAtBottom() {
    SetWindowPos(HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

void CQVWizetDlg::OnWindowPosChanging(WINDOWPOS* pos) {
    if (m_nZOrderType == kZOrderBottom) {
        // Held at the bottom by the change itself: placing the window from inside
        // this message would start another change, and another.
        pos->hwndInsertAfter = HWND_BOTTOM;
        // With SWP_NOZORDER left in, the system would ignore hwndInsertAfter.
        pos->flags &= ~SWP_NOZORDER;
    }
    // With SWP_NOMOVE the x and y in the record mean nothing, so there is nothing to snap.
    if (!m_bSnap || (pos->flags & SWP_NOMOVE)) return;
    RECT work = {};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
    RECT window = {};
    GetWindowRect(&window);
    const POINT snapped =
        SnapToWorkAreaEdges(POINT{pos->x, pos->y}, window.right - window.left, window.bottom - window.top, work);
    pos->x = snapped.x;
    pos->y = snapped.y;
}

void CQVWizetDlg::OnDestroy() {
    CDialog::OnDestroy();
    if (m_nFadeTimer) KillTimer(kFadeTimerId);
    m_nFadeTimer = 0;
    KillTimer(kReservedTimerId);
    DeleteLayers();
    {
        CSingleLock lock(&m_lock, TRUE);
        FreeSurface();
    }
    m_pBackground.reset();
}

LRESULT CQVWizetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        return HTCAPTION;  // dragged by any point that no child takes
    case WM_ACTIVATE:
        if (m_nZOrderType == kZOrderBottom && LOWORD(wParam) != WA_INACTIVE) {
            KeepAtBottom();
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGING: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return result;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP: {
        // For a press on the caption the base call runs the system's move loop and returns when
        // the drag is over; only then is the window put back at the bottom.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (m_nZOrderType == kZOrderBottom) KeepAtBottom();
        return result;
    }
    case WM_CLOSE:
        OnSystemClose();  // Escape's IDCANCEL does nothing
        return 0;
    default:
        if (message == WM_WIZET_REDRAW) {
            // UpdateLayered would present the full target alpha in the middle of a fade, so
            // requests that arrive during one are dropped.
            if (IsWindow() && !m_nFadeTimer) UpdateLayered(FALSE, FALSE);
            return 0;
        }
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CQVWizetDlg::PreTranslateMessage(MSG* msg) {
    // TRUE marks the message as handled, so neither key reaches the dialog manager or the focused
    // control.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace wizet
