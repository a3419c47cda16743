// CQVWizetProgress: a skinned progress bar: a track picture stretched over the
// layer and a bar tiled from a segment picture up to the position.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Window.h"
#include "framework/drawing/GdipImgHelper.h"
#include "framework/wizetdlg/QVWizetLayer.h"

namespace wizet {

// Where the bar of a progress layer (x, width) ends for the position in
// minimum..maximum: the track keeps one pixel free at each end.
int ProgressBarEnd(int position, int minimum, int maximum, int x, int width);

class CQVWizetProgress : public CWnd, public IWizetLayerDrawable {
public:
    BOOL SubclassDlgItem(UINT id, CWnd* parent) { return SubclassWindow(::GetDlgItem(parent->m_hWnd, id)); }

    // Stores the PNG resource ids and loads both pictures at the zoom.
    void SetImages(UINT trackId, UINT segmentId);
    void SetRange(int minimum, int maximum);
    // Clamps the position up to the minimum, then down to the maximum; the previous
    // position.
    int SetPos(int position);
    void GetRange(int& minimum, int& maximum) const {
        minimum = m_nMin;
        maximum = m_nMax;
    }
    int GetPos() const { return m_nPos; }

    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) override;
    void SetZoom(int percent) override;

    int m_nZoom = 100;
    UINT m_nTrackId = 0, m_nSegmentId = 0;

private:
    void LoadImages();
    void InvalidateIfWindow() {
        if (IsWindow()) Invalidate(FALSE);
    }

    int m_nMin = 0, m_nMax = 0, m_nPos = 0;
    std::unique_ptr<CGdipImgHelper> m_pTrack, m_pSegment;
};

}  // namespace wizet
