// CWndlessIconCtrl: the tile that shows one menu item on the icon and bar pages: a
// coloured square, the item's picture or icon, a state icon, a slanted caption, a
// frame and small badges (mark, tag, highlight), in a normal, large or compact layout.
#pragma once

#include <windows.h>

#include <memory>

#include "fontcache/FontCache.h"
#include "listitem/IconLayout.h"
#include "listitem/WndlessListCtrlItem.h"
#include "textrender/TextRenderRecord.h"

class CWndlessIconCtrl : public CWndlessListCtrlItem {
public:
    static constexpr COLORREF kThemeBackground = static_cast<COLORREF>(-1);
    static constexpr COLORREF kInactiveGrey = RGB(0xB3, 0xB3, 0xB3);

    // backgroundColour: kThemeBackground for the theme colour of the item's index.
    CWndlessIconCtrl(HWND notifyWindow, COLORREF backgroundColour);
    // The loader reads the layout: it stops before the tile's members go.
    ~CWndlessIconCtrl() override { StopLoader(); }

    void SetStateValues(int badgeImage, int badgeImageLarge);
    // The caption and the picture are made afresh at the next paint.
    void RequestRebuild();
    // Draws the tile with its top-left at (x, y).
    void DrawAtOffset(CDC* dc, int x, int y);

    void OnItemChanged() override;
    void NotifyHost(int) override;
    // The background's width at the scales, for both.
    void GetContentSize(int* width, int* height, BOOL large) override;
    void UpdateLayout() override;
    using CWndlessListCtrlItem::Draw;
    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;

    const IconLayout& GetLayout() const { return m_layout; }
    // Where the tile's coloured square lies in the host (its marks lie beside it).
    RECT TileRect() const;

    BOOL m_bMarked = FALSE;
    BOOL m_bCompact = FALSE;
    BOOL m_bLarge = FALSE;
    BOOL m_bPlaceholder = FALSE;
    BOOL m_bFramed = TRUE;

private:
    const IconRects& Rects() const { return m_bLarge ? m_layout.large : m_layout.normal; }
    CGdipImgHelper* Image(int id);
    void RenderCaption();
    COLORREF BackgroundColour();
    void DrawIcon(CDC* dc, const RECT& icon, const RECT& background);
    void DrawStateIcon(CDC* dc, const RECT& state);
    // The item draws variant into a surface of the rect's size: -1 when it drew
    // (the surface is then drawn stretched over the rect), else the image id it asks for.
    int DrawItemVariant(CDC* dc, const RECT& rect, int variant);

    CFontCache* m_pFontCache;
    std::unique_ptr<CTextRenderRecord> m_pCaption;
    IconLayout m_layout;
    int m_nBadgeImage = 0;
    int m_nBadgeImageLarge = 0;
    BOOL m_bCaptionDirty = TRUE;
    COLORREF m_crBackground;
};
