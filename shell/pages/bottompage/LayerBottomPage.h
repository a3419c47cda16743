// CLayerBottomPage: a setting layer whose window is a page the size of its background
// picture, centred horizontally in the layer with its bottom just above the layer's,
// which the user can push up and down by the drag strip along its top (down until
// only the strip is left in the layer).
#pragma once

#include <windows.h>

#include "layers/LayerBaseSetting.h"
#include "surface/DragMoveHelper.h"

class CLayerBottomPage : public CLayerBaseSetting {
public:
    // The gap between the page's bottom and the layer's.
    static constexpr int kBottomGap = 5;

    CLayerBottomPage(const RECT& layerRect, CWnd* parent, int backgroundImage);

    // The main dialog's monitor layout changed: the page is placed again.
    void SetLayoutRect(const RECT& layerRect);
    // The page's top-left relative to the layer.
    POINT GetPagePosition() const { return m_ptPage; }

protected:
    // Sizes the window to the background picture and puts it at the bottom.
    void PlacePage();
    void BeginStripDrag(POINT touch, int stripHeight);
    void DragStrip(POINT touch);
    // Keeps where the drag left the page.
    void EndStripDrag();
    void DrawBackground(CDC* pDC);

    const int m_nBackgroundImage;
    POINT m_ptPage = {0, 0};

private:
    // The helper counts touches from its bounds' top-left.
    POINT ToDragPoint(POINT touch) const;

    CDragMoveHelper m_drag;
};
