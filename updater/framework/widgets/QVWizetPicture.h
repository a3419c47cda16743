// CQVWizetPicture: a skinned picture of a dialog: one PNG resource, scaled to the
// zoom and stretched over its layer. It does not react to the mouse.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/drawing/GdipImgHelper.h"
#include "framework/widgets/TrackControl.h"
#include "framework/wizetdlg/QVWizetLayer.h"

namespace wizet {

class CQVWizetPicture : public CTrackControl, public IWizetLayerDrawable {
public:
    BOOL SubclassDlgItem(UINT id, CWnd* parent) { return SubclassWindow(::GetDlgItem(parent->m_hWnd, id)); }

    // Stores the PNG resource id and loads the picture at the zoom.
    void SetImage(UINT pngId);
    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) override;
    // Stores the zoom and loads the picture again at it.
    void SetZoom(int percent) override;

    CGdipImgHelper* GetImage() const { return m_pImage.get(); }
    int m_nZoom = 100;
    UINT m_nImageId = 0;

protected:
    void OnMouseEnter() override {}
    void OnMouseLeave() override {}

private:
    void LoadImage();
    std::unique_ptr<CGdipImgHelper> m_pImage;
};

}  // namespace wizet
