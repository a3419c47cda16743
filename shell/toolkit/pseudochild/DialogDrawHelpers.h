// Small drawing helpers the dialogs' content code shares, and the bar entry record of
// the bar setting pages.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "classlib/Gdi.h"
#include "imghelper/GdipImgHelper.h"
#include "texthelper/GdipTextHelper2.h"

// The text's size in the helper's font plus a margin of 5 x 3 pixels; 5 x 3 without a
// DC, a font or text.
void MeasureTextExtent(CDC* pDC, const wchar_t* text, CGdipTextHelper2* helper, int* pcx, int* pcy);
// Fills (x, y, cx, cy) with the colour at the given alpha; nothing without a DC.
void FillRectSolid(CDC* pDC, COLORREF colour, int x, int y, int cx, int cy, BYTE alpha);
// Draws the source part (srcX, srcY, srcCx, srcCy) of the picture into (0, 0, cx, cy),
// with the picture's colour key and alpha; nothing without a DC or picture.
void DrawImagePart(CDC* pDC, CGdipImgHelper* image, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy);

// One entry of a bar setting page. The record holds one reference on the item; its
// owner releases it when the entry goes.
struct LayerHostRecord {
    int nKind;
    int nParam;
    IUnknown* pItem;
    BOOL bOwnsItem;
    int nData;
    int nSlot;
};

LayerHostRecord* InitLayerHostRecord(LayerHostRecord* record, int kind, int param, IUnknown* item, BOOL ownsItem,
                                     int data, int slot);
