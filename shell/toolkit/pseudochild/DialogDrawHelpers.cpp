/*
 * Every drawing function here opens its own GDI+ graphics on the caller's DC and does nothing to
 * the DC when FromDC yields none. Sizes, colours and transparency come from the helper objects
 * passed in, so nothing is kept between calls. The record initialiser stands apart from the
 * drawing and only fills in a bar entry.
 */
#include "pseudochild/DialogDrawHelpers.h"

#include <cwchar>

#include "classlib/DibSurface.h"

void MeasureTextExtent(CDC* pDC, const wchar_t* text, CGdipTextHelper2* helper, int* pcx, int* pcy) {
    Gdiplus::RectF box;
    auto graphics = CSurfaceGraphics::FromDC(pDC ? pDC->GetSafeHdc() : nullptr);
    if (graphics && helper && helper->m_pFont && text) {
        graphics->Get().SetTextRenderingHint(helper->RenderingHint());
        // The layout allows one font size of width per character and 1.2 of height: "Text" at size
        // 20 gets 80 x 24.
        const Gdiplus::REAL size = helper->m_fFontSize;
        const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(wcslen(text)) * size, size * 1.2f);
        graphics->Get().MeasureString(text, -1, helper->m_pFont, layout, &box);
    }
    // The box stays zero when measuring was skipped, which leaves just the margin. Fractions are
    // cut off before it is added, so a width of 38.7 gives 43.
    if (pcx) *pcx = static_cast<int>(box.Width) + 5;
    if (pcy) *pcy = static_cast<int>(box.Height) + 3;
}

void FillRectSolid(CDC* pDC, COLORREF colour, int x, int y, int cx, int cy, BYTE alpha) {
    auto graphics = CSurfaceGraphics::FromDC(pDC ? pDC->GetSafeHdc() : nullptr);
    if (!graphics) return;
    Gdiplus::SolidBrush brush(Gdiplus::Color(alpha, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    graphics->Get().FillRectangle(&brush, x, y, cx, cy);
}

void DrawImagePart(CDC* pDC, CGdipImgHelper* image, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy) {
    if (!image || !image->GetImage()) return;
    auto graphics = CSurfaceGraphics::FromDC(pDC ? pDC->GetSafeHdc() : nullptr);
    if (!graphics) return;
    const Gdiplus::Rect destination(0, 0, cx, cy);
    // An opaque picture without a key needs no image attributes.
    if (image->m_colorKey == kNoColorKey && image->m_nAlpha == 255) {
        graphics->Get().DrawImage(image->GetImage(), destination, srcX, srcY, srcCx, srcCy, Gdiplus::UnitPixel);
        return;
    }
    Gdiplus::ImageAttributes attributes;
    SetupImageAttributes(image->m_colorKey, &attributes, image->m_nAlpha, FALSE);
    graphics->Get().DrawImage(image->GetImage(), destination, srcX, srcY, srcCx, srcCy, Gdiplus::UnitPixel,
                              &attributes);
}

LayerHostRecord* InitLayerHostRecord(LayerHostRecord* record, int kind, int param, IUnknown* item, BOOL ownsItem,
                                     int data, int slot) {
    record->nKind = kind;
    record->nParam = param;
    record->bOwnsItem = ownsItem;
    record->nData = data;
    record->nSlot = slot;
    // The record may arrive uninitialised, so its old pItem is neither read nor released.
    record->pItem = nullptr;
    if (item) {
        item->AddRef();
        record->pItem = item;
    }
    return record;
}
