/*
 * Keeps a list of pictures and paints the visible ones in the order they were added, so later ones
 * cover earlier ones. AddPicture and Draw take the same lock, so the list can't grow during a
 * painting.
 */
#include "imagecontrols/WndlessPictureCtrl.h"

#include "classlib/Rounding.h"

void CWndlessPictureCtrl::AddPicture(int imageId, CGdipImgHelper* image, const RECT& designRect, BOOL visible) {
    CSingleLock lock(&m_pictureLock, TRUE);
    m_entries.push_back(Entry{imageId, std::unique_ptr<CGdipImgHelper>(image), designRect, visible});
}

RECT CWndlessPictureCtrl::PlaceRect(const RECT& design, POINT origin, double factorX, double factorY) const {
    // Each edge is rounded by itself, not the width, so rectangles that share a design edge still
    // meet: at scale 0.5 an edge at 15 becomes 8 for both neighbours.
    const double x = m_dLayoutScale * factorX, y = m_dLayoutScale * factorY;
    return RECT{origin.x + RoundHalfUp(design.left * x), origin.y + RoundHalfUp(design.top * y),
                origin.x + RoundHalfUp(design.right * x), origin.y + RoundHalfUp(design.bottom * y)};
}

void CWndlessPictureCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    CSingleLock lock(&m_pictureLock, TRUE);
    const RECT& own = Rect();
    const POINT at = origin ? *origin : POINT{own.left, own.top};
    for (const Entry& entry : m_entries) {
        if (!entry.visible) continue;
        CGdipImgHelper* image = entry.image.get();
        // The cache is asked only when the entry has no picture of its own.
        if (!image && entry.imageId != -1 && m_pImageCache) image = m_pImageCache->GetImage(entry.imageId);
        if (!image) continue;
        RECT r = IsRectEmpty(&entry.rect)
                     ? RECT{at.x, at.y, at.x + own.right - own.left, at.y + own.bottom - own.top}
                     : PlaceRect(entry.rect, at, m_dImageScaleX, m_dImageScaleY);
        image->Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}
