/*
 * Loads the PNG resource afresh whenever its id or the zoom changes, so that scaling starts from
 * the original picture and not from a scaled copy.
 */
#include "framework/widgets/QVWizetPicture.h"

#include "framework/widgets/QVWizetButton.h"

namespace wizet {

void CQVWizetPicture::LoadImage() {
    m_pImage = LoadPngResource(m_nImageId);
    // Null for id 0, which also drops the earlier picture.
    if (m_pImage) m_pImage->ResizeByZoom(m_nZoom);
}

void CQVWizetPicture::SetImage(UINT pngId) {
    m_nImageId = pngId;
    LoadImage();
}

void CQVWizetPicture::SetZoom(int percent) {
    m_nZoom = percent;
    LoadImage();
}

void CQVWizetPicture::Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) {
    if (!m_pImage) return;
    m_pImage->m_colorKey = CGdipImgHelper::kNoColorKey;
    m_pImage->m_nAlpha = alpha;
    m_pImage->Draw(dc, x, y, width, height);
}

}  // namespace wizet
