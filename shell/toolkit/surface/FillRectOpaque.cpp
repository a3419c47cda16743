/*
 * Fills a rectangle with alpha 255, writing straight into the DIB behind the DC when
 * FillOpaqueInDib can, and otherwise going through a GDI+ brush. If no graphics object can be had
 * either, nothing is drawn.
 */
#include "surface/FillRectOpaque.h"

#include "classlib/DibSurface.h"

void FillRectOpaque(CDC* dc, COLORREF colour, const RECT* rect) {
    if (!dc || !rect) return;
    if (FillOpaqueInDib(dc->GetSafeHdc(), colour, *rect)) return;
    auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!graphics) return;
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    graphics->Get().FillRectangle(&brush, static_cast<INT>(rect->left), static_cast<INT>(rect->top),
                                  static_cast<INT>(rect->right - rect->left), static_cast<INT>(rect->bottom - rect->top));
}
