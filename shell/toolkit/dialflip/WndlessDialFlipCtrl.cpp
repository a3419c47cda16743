#include "dialflip/WndlessDialFlipCtrl.h"

#include "classlib/Rounding.h"

namespace {

// Copies rows of the source picture into rows of the frame, stretched to the frame's
// width, with the source's colour key and alpha when it has them.
void CopyRows(Gdiplus::Graphics* frame, int frameWidth, int destinationTop, const CGdipImgHelper* source,
              int sourceTop, int rows) {
    Gdiplus::Bitmap* image = source->GetImage();
    const Gdiplus::Rect destination(0, destinationTop, frameWidth, rows);
    const int width = static_cast<int>(image->GetWidth());
    if (source->m_colorKey != kNoColorKey || source->m_nAlpha < 255) {
        Gdiplus::ImageAttributes attributes;
        SetupImageAttributes(source->m_colorKey, &attributes, source->m_nAlpha, FALSE);
        frame->DrawImage(image, destination, 0, sourceTop, width, rows, Gdiplus::UnitPixel, &attributes);
    } else {
        frame->DrawImage(image, destination, 0, sourceTop, width, rows, Gdiplus::UnitPixel);
    }
}

bool HasPicture(const CGdipImgHelper* image) {
    return image && image->GetImage() && image->GetWidth() > 0 && image->GetHeight() > 0;
}

}  // namespace

CWndlessDialFlipCtrl::CWndlessDialFlipCtrl(CGdipImgHelper* background, CWnd* redrawWindow)
    : m_pRedrawWnd(redrawWindow), m_pBackground(background), m_timerWnd(this) {
    m_timerWnd.CreateMessageOnly(L"CWndlessDialFlipCtrl");
}

CWndlessDialFlipCtrl::~CWndlessDialFlipCtrl() {
    StopTimer();
    m_timerWnd.DestroyWindow();
    CSingleLock lock(&m_flipLock, TRUE);
    m_pFrameImage.reset();
}

void CWndlessDialFlipCtrl::CTimerWnd::OnTimer(UINT_PTR id) {
    m_pOwner->OnFlipTimer(id);
    CWnd::OnTimer(id);
}

void CWndlessDialFlipCtrl::StopTimer() {
    if (!m_nFlipTimer) return;
    m_timerWnd.KillTimer(m_nFlipTimer);
    m_nFlipTimer = 0;
}

void CWndlessDialFlipCtrl::PostRedraw() const {
    if (m_bPostRedraw && m_pRedrawWnd && m_pRedrawWnd->IsWindow()) m_pRedrawWnd->PostMessage(WM_FLIP_REDRAW, 0, 0);
}

void CWndlessDialFlipCtrl::SetImage(int imageId, BOOL direction, BOOL animate, BOOL postRedraw, BOOL force) {
    if (!force && imageId == m_nCurrentImage) return;
    m_nPreviousImage = m_nCurrentImage;
    m_nCurrentImage = imageId;
    m_bDirection = direction;
    StopTimer();
    if (animate) {
        // Until the first tick the frame last rendered stays on show.
        m_nFrame = 0;
        m_nFlipTimer = m_timerWnd.SetTimer(kFlipTimer, kFramePeriodMs);
        m_bPostRedraw = postRedraw;
        PostRedraw();
        return;
    }
    m_nFrame = kFrames;
    RenderFrame();
    Invalidate(TRUE);
}

void CWndlessDialFlipCtrl::OnFlipTimer(UINT_PTR id) {
    if (!m_nFlipTimer || id != m_nFlipTimer) return;
    if (++m_nFrame >= kFrames) {
        m_nFrame = kFrames;
        StopTimer();
        PostRedraw();
    }
    RenderFrame();
    PostRedraw();
    Invalidate(TRUE);
}

void CWndlessDialFlipCtrl::RenderFrame() {
    CSingleLock lock(&m_flipLock, TRUE);
    if (!m_pImageCache) return;
    const RECT& r = Rect();
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) {  // nothing to show in an empty rectangle
        m_pFrameImage.reset();
        return;
    }
    if (!m_pFrameImage) m_pFrameImage.reset(new CGdipImgHelper);
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        m_pFrameImage.reset();
        return;
    }
    m_pFrameImage->SetImage(bitmap);

    const CGdipImgHelper* oldImage = m_pImageCache->GetImage(m_nPreviousImage, m_dImageScaleX, m_dImageScaleY);
    const CGdipImgHelper* newImage = m_pImageCache->GetImage(m_nCurrentImage, m_dImageScaleX, m_dImageScaleY);
    const int incoming = RoundHalfUpRatio(static_cast<long long>(m_nFrame) * height, kFrames);
    const int outgoing = height - incoming;
    Gdiplus::Graphics frame(bitmap);
    // Whole source rows land on whole frame rows.
    frame.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const bool hasOld = HasPicture(oldImage) && outgoing > 0;
    const bool hasNew = HasPicture(newImage) && incoming > 0;
    if (m_bDirection) {  // the old picture leaves at the top, the new one rises from the bottom
        if (hasOld)
            CopyRows(&frame, width, 0, oldImage, static_cast<int>(oldImage->GetHeight()) - outgoing, outgoing);
        if (hasNew) CopyRows(&frame, width, outgoing, newImage, 0, incoming);
    } else {  // the new picture comes down from the top, pushing the old one out below
        if (hasNew)
            CopyRows(&frame, width, 0, newImage, static_cast<int>(newImage->GetHeight()) - incoming, incoming);
        if (hasOld) CopyRows(&frame, width, incoming, oldImage, 0, outgoing);
    }
}

void CWndlessDialFlipCtrl::UpdateLayout() {
    bool rendered = false;
    {
        CSingleLock lock(&m_flipLock, TRUE);
        rendered = m_pFrameImage != nullptr;
        m_pFrameImage.reset();
    }
    // Dropping the frame alone would leave an idle digit blank until its next change.
    if (rendered) RenderFrame();
}

void CWndlessDialFlipCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    CSingleLock lock(&m_flipLock, TRUE);
    const POINT at = origin ? *origin : POINT{Rect().left, Rect().top};
    if (m_pBackground && m_pBackground->GetImage()) m_pBackground->DrawAt(dc, at.x, at.y);
    if (m_pFrameImage && m_pFrameImage->GetImage()) m_pFrameImage->DrawAt(dc, at.x, at.y);
}
