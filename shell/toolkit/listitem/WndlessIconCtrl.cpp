/*
 * Paints a tile in layers, back to front: coloured square, item overlay, picture or icon, state
 * icon, caption, frame, mark or badge, tag, highlight. DrawAtOffset runs the sequence; without an
 * item, only the frame, mark or badge and highlight remain. UpdateLayout computes the rectangles
 * that painting, TileRect and GetContentSize read, and until it has run they are empty. The
 * caption is kept between paints and rendered again only when a paint finds its dirty flag set.
 * m_drawLock keeps layout changes and rebuild requests out of a running paint.
 */
#include "listitem/WndlessIconCtrl.h"

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"
#include "listitem/GdipBitmapDC.h"
#include "surface/FillRectOpaque.h"

namespace {

const int kFrameImage = 30008;
// The two-element tables are indexed by the large flag: 0 for the normal tile, 1 for the large
// one.
const int kUnframedImage[2] = {20020, 20021};
const int kMarkImage[2] = {20022, 20023};
const int kHighlightImage[2] = {10003, 20003};
const int kStateImageBase = 5000;
const int kCaptionStyle[2] = {1000, 1116};
const int kCaptionSecondLine[2] = {25, 34};

RECT Offset(RECT r, int x, int y) {
    OffsetRect(&r, x, y);
    return r;
}
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CWndlessIconCtrl::CWndlessIconCtrl(HWND notifyWindow, COLORREF backgroundColour)
    : CWndlessListCtrlItem(notifyWindow), m_pFontCache(CFontCache::Instance()), m_crBackground(backgroundColour) {}

// Id 0 stands for no image, so an unset badge or an IconTagImage answer of 0 draws nothing.
CGdipImgHelper* CWndlessIconCtrl::Image(int id) {
    return m_pImageCache && id ? m_pImageCache->GetImage(id, m_dImageScaleX, m_dImageScaleY) : nullptr;
}

void CWndlessIconCtrl::SetStateValues(int badgeImage, int badgeImageLarge) {
    m_nBadgeImage = badgeImage;
    m_nBadgeImageLarge = badgeImageLarge;
    NotifyHost(0);
}

// Sets flags only and requests no repaint, so the old caption stays on screen until something else
// causes a paint.
void CWndlessIconCtrl::RequestRebuild() {
    CSingleLock lock(&m_drawLock, TRUE);
    m_bCaptionDirty = TRUE;
    InterlockedExchange(&m_bPictureDirty, TRUE);
}

void CWndlessIconCtrl::OnItemChanged() {
    if (m_pItem && m_pItem->GetStateFlag() == 1) m_pItem->AttachView(this);
    // Marked before Invalidate, so that the paint it leads to renders the new item's text.
    m_bCaptionDirty = TRUE;
    Invalidate(TRUE);
}

void CWndlessIconCtrl::NotifyHost(int) { SendChanged(); }

void CWndlessIconCtrl::GetContentSize(int* width, int* height, BOOL large) {
    CSingleLock lock(&m_drawLock, TRUE);  // the loader asks while layouts may run
    const int size = Width(large ? m_layout.large.background : m_layout.normal.background);
    if (width) *width = size;
    if (height) *height = size;
}

void CWndlessIconCtrl::UpdateLayout() {
    CSingleLock lock(&m_drawLock, TRUE);
    // The current layout goes back in because the compact form replaces only three of its
    // rectangles.
    m_layout = ComputeIconLayout(m_dImageScaleX * m_dLayoutScale, m_dImageScaleY * m_dLayoutScale, m_bCompact != FALSE,
                                 m_layout);
    // The caption image is rendered to the size of its rectangle, so a new layout makes it stale.
    m_bCaptionDirty = TRUE;
}

void CWndlessIconCtrl::RenderCaption() {
    // Dropped first, so a missing font leaves no caption rather than an outdated one.
    m_pCaption.reset();
    const int large = m_bLarge ? 1 : 0;
    CGdipTextHelper2* font = m_pFontCache ? m_pFontCache->GetFont(kCaptionStyle[large], FALSE, m_dImageScaleY, 0) : nullptr;
    if (!font) return;
    const CString text(m_pItem && m_pItem->GetCaption() ? m_pItem->GetCaption() : L"");
    font->m_crText = m_pItem ? IconCaptionColour(GetThemeColor(m_pItem->GetIndex())) : RGB(0, 0, 0);
    font->m_nTextAlpha = 255;
    const RECT& box = Rects().caption;
    // Takes the same vertical scale as the layout rectangles, so the second line keeps its place
    // in the caption box: 25 design units become 50 pixels at a combined scale of 2.
    const int secondLine = RoundHalfUp(kCaptionSecondLine[large] * m_dImageScaleY * m_dLayoutScale);
    m_pCaption = std::make_unique<CTextRenderRecord>(kTextRenderSlantedCaption);
    m_pCaption->RenderSlantedCaption(font, text, secondLine, Width(box), Height(box), 1.0);
}

// Grey for a framed tile that is not current wins over an explicit colour, and an unframed tile
// takes the theme colour whatever m_crBackground holds. Needs m_pItem to be set.
COLORREF CWndlessIconCtrl::BackgroundColour() {
    if (m_bFramed && !m_bCurrent) return kInactiveGrey;
    if (m_bFramed && m_crBackground != kThemeBackground) return m_crBackground;
    return GetThemeColor(m_pItem->GetIndex());
}

RECT CWndlessIconCtrl::TileRect() const {
    RECT tile = Rects().background;
    OffsetRect(&tile, Rect().left, Rect().top);
    // Matches the shift in DrawAtOffset: at scale 1 a framed normal square starts 27 + 14 = 41
    // pixels right of the control's left edge.
    if (m_bFramed) OffsetRect(&tile, m_layout.frameInset.x, m_layout.frameInset.y);
    return tile;
}

void CWndlessIconCtrl::Draw(CDC* dc, const RECT*, const POINT* origin) {
    // Without an origin the tile is drawn at its own position in the host. The clip rectangle is
    // not used.
    const POINT o = origin ? *origin : POINT{Rect().left, Rect().top};
    DrawAtOffset(dc, o.x, o.y);
}

int CWndlessIconCtrl::DrawItemVariant(CDC* dc, const RECT& rect, int variant) {
    CGdipBitmapDC surface;
    if (!surface.Create(dc->GetSafeHdc(), Width(rect), Height(rect))) return 0;
    const int answer = m_pItem->DrawImage(surface.GetSafeHdc(), Width(rect), Height(rect), variant);
    if (answer < 0) {
        CGdipImgHelper drawn;
        // Detaching deselects the bitmap and takes it out of `surface`, whose destructor then
        // frees only the DC.
        if (drawn.SetFromHBitmap(surface.DetachHBitmap()))
            drawn.Draw(dc, rect.left, rect.top, Width(rect), Height(rect), TRUE);
    }
    return answer;
}

// An item with state flag 1 shows its loaded picture, over the whole square or just the icon
// rectangle. While there is no usable picture, it falls through to the item's own drawing, as
// other items do. Needs m_pItem.
void CWndlessIconCtrl::DrawIcon(CDC* dc, const RECT& icon, const RECT& background) {
    if (m_pItem->GetStateFlag() == 1) {
        const RECT& target = m_bPictureInIconRect ? icon : background;
        FetchPicture(Width(target), Height(target));
        if (m_pPicture && m_pPicture->GetWidth() && m_pPicture->GetHeight()) {
            const int pw = static_cast<int>(m_pPicture->GetWidth()), ph = static_cast<int>(m_pPicture->GetHeight());
            // A 400x200 picture in a 198x198 target gets w = 198 and h = 198 * 200 / 400 = 99, and
            // moves down by (198 - 99) / 2 = 49. Multiplying before dividing keeps the integer
            // ratio from being cut to zero.
            if (m_nKeepAspect) {
                // Centred, the longer side filling the target.
                const int w = pw > ph ? Width(target) : ph ? Height(target) * pw / ph : 0;
                const int h = pw > ph ? Width(target) * ph / pw : Height(target);
                m_pPicture->Draw(dc, target.left + (Width(target) - w) / 2, target.top + (Height(target) - h) / 2, w, h,
                                 TRUE);
            } else {
                m_pPicture->Draw(dc, target.left, target.top, Width(target), Height(target), TRUE);
            }
            return;
        }
    }
    const int variant = m_pItem->GetStateFlag() == 1 ? kItemImageChecked : kItemImageNormal;
    const int answer = DrawItemVariant(dc, icon, variant);
    // A negative answer means DrawItemVariant has dealt with the drawing, so only an image id is
    // left to handle here.
    if (answer >= 0) {
        const int id = variant == kItemImageChecked ? kCheckedImageIdOffset + answer : answer;
        if (CGdipImgHelper* image = Image(id)) image->DrawAt(dc, icon.left, icon.top);
    }
}

void CWndlessIconCtrl::DrawStateIcon(CDC* dc, const RECT& state) {
    if (!m_pItem->HasMarkImage()) return;
    const int answer = DrawItemVariant(dc, state, kItemImageMark);
    // The answer counts from kStateImageBase, so 3 asks for image 5003.
    if (answer >= 0)
        if (CGdipImgHelper* image = Image(kStateImageBase + answer))
            image->Draw(dc, state.left, state.top, Width(state), Height(state), TRUE);
}

void CWndlessIconCtrl::DrawAtOffset(CDC* dc, int x, int y) {
    CSingleLock lock(&m_drawLock, TRUE);
    if (!dc || !m_pImageCache) return;
    const int large = m_bLarge ? 1 : 0;
    // The frame image is placed at the outer corner, while every other layer moves inwards by the
    // inset, so the unshifted position is kept.
    const int frameX = x, frameY = y;
    if (m_bFramed) {
        x += m_layout.frameInset.x;
        y += m_layout.frameInset.y;
    }
    // A reference into m_layout, which UpdateLayout rewrites; the lock held since the top keeps it
    // steady for the whole paint.
    const IconRects& r = Rects();
    if (m_pItem) {
        if (m_bCaptionDirty) {
            RenderCaption();
            m_bCaptionDirty = FALSE;
        }
        const RECT background = Offset(r.background, x, y);
        FillRectOpaque(dc, BackgroundColour(), &background);
        // The overlay gets its own transparent surface, so the colour beneath shows wherever the
        // item draws nothing.
        if (m_pItem->HasOverlay()) {
            CGdipBitmapDC overlay;
            if (overlay.Create(dc->GetSafeHdc(), Width(background), Height(background))) {
                m_pItem->DrawOverlay(overlay.GetSafeHdc(), Width(background), Height(background));
                CGdipImgHelper drawn;
                if (drawn.SetFromHBitmap(overlay.DetachHBitmap()))
                    drawn.Draw(dc, background.left, background.top, Width(background), Height(background), TRUE);
            }
        }
        DrawIcon(dc, Offset(r.icon, x, y), background);
        DrawStateIcon(dc, Offset(r.stateIcon, x, y));
        if (m_pCaption && m_pCaption->GetImage())
            m_pCaption->GetImage()->DrawAt(dc, x + r.caption.left, y + r.caption.top + m_pCaption->GetVerticalOffset(),
                                           TRUE);
    }
    if (m_bFramed) {
        if (CGdipImgHelper* frame = Image(kFrameImage)) frame->DrawAt(dc, frameX, frameY);
    } else if (CGdipImgHelper* frame = Image(kUnframedImage[large])) {
        frame->DrawAt(dc, x, y);
    }
    const RECT mark = Offset(r.mark, x, y);
    // A mark takes the place of the badge, as both share one rectangle. Neither needs an item.
    const int markImage = m_bMarked ? kMarkImage[large] : (large ? m_nBadgeImageLarge : m_nBadgeImage);
    if (CGdipImgHelper* image = Image(markImage)) image->Draw(dc, mark.left, mark.top, Width(mark), Height(mark), TRUE);
    if (m_pItem) {
        const RECT tag = Offset(r.tag, x, y);
        if (CGdipImgHelper* image = Image(IconTagImage(m_pItem->GetTag())))
            image->Draw(dc, tag.left, tag.top, Width(tag), Height(tag), TRUE);
    }
    // Drawn last so that it lies over all the other layers.
    if (m_bHighlight && !m_bHighlightSuppressed)
        if (CGdipImgHelper* image = Image(kHighlightImage[large])) image->DrawAt(dc, x, y);
}
