/*
 * Turns a position within a range into a pixel and tiles a segment picture up to it over a
 * stretched track. SetRange and SetPos store numbers and invalidate the window, while SetImages
 * and SetZoom load both pictures again.
 */
#include "framework/widgets/QVWizetProgress.h"

#include "classlib/Rounding.h"
#include "framework/widgets/QVWizetButton.h"

namespace wizet {

int ProgressBarEnd(int position, int minimum, int maximum, int x, int width) {
    // The maximum must lie above the minimum, which Draw checks first. For position 50 in 0..100,
    // x 10 and width 202: 200 / 100 = 2 pixels a unit, so the end is 50 x 2 + 10 = 110.
    const double pixelsPerUnit = (width - 2) / static_cast<double>(maximum - minimum);
    return RoundHalfUp((position - minimum) * pixelsPerUnit) + x;
}

void CQVWizetProgress::LoadImages() {
    m_pTrack = LoadPngResource(m_nTrackId);
    m_pSegment = LoadPngResource(m_nSegmentId);
    if (m_pTrack) m_pTrack->ResizeByZoom(m_nZoom);
    if (m_pSegment) m_pSegment->ResizeByZoom(m_nZoom);
}

void CQVWizetProgress::SetImages(UINT trackId, UINT segmentId) {
    m_nTrackId = trackId;
    m_nSegmentId = segmentId;
    LoadImages();
}

void CQVWizetProgress::SetZoom(int percent) {
    m_nZoom = percent;
    LoadImages();
}

void CQVWizetProgress::SetRange(int minimum, int maximum) {
    m_nMin = minimum;
    m_nMax = maximum;
    InvalidateIfWindow();
}

int CQVWizetProgress::SetPos(int position) {
    const int previous = m_nPos;
    if (position < m_nMin) position = m_nMin;
    if (position > m_nMax) position = m_nMax;
    m_nPos = position;
    if (m_nPos != previous) InvalidateIfWindow();
    return previous;
}

void CQVWizetProgress::Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) {
    if (m_pTrack) {
        m_pTrack->m_colorKey = CGdipImgHelper::kNoColorKey;
        m_pTrack->m_nAlpha = alpha;
        m_pTrack->Draw(dc, x, y, width, height);
    }
    if (!m_pSegment || m_nMin >= m_nMax) return;
    const int end = ProgressBarEnd(m_nPos, m_nMin, m_nMax, x, width);
    const int segmentWidth = m_pSegment->GetWidth();
    const int segmentHeight = m_pSegment->GetHeight();
    // A width of 0 would keep the loop below from ever moving on.
    if (segmentWidth <= 0) return;
    // The segments keep their own look: no key, full alpha, whatever the layer's.
    const int top = y + (height - segmentHeight) / 2;
    int left = x + 1;
    for (; left + segmentWidth <= end; left += segmentWidth)
        m_pSegment->Draw(dc, left, top, segmentWidth, segmentHeight);
    // The rest is cut, not squeezed: with segments 8 wide from 11 to 110, twelve end at 107 and 3
    // pixels remain.
    if (end - left > 0) m_pSegment->DrawPart(dc, left, top, end - left, segmentHeight, 0, 0, end - left, segmentHeight);
}

}  // namespace wizet
