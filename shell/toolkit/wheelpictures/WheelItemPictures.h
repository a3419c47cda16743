// CWheelItemPictures: the two scrolling pictures inside a wheel that steps through a
// list of its host's items (texts, font names, colours, line thicknesses or images).
// A value of 100 x i stands for item i; in between, the current item slides up out of
// the hub while the next one rises into its place. The wheel learns the two
// neighbouring items by sending its host queries, renders each item once as a 32-bit
// picture and keeps it under a name made from the item (the text itself, or
// "COLOR_%.8X", "THICK_%.8X", "IMAGE_%.8X").
//
// The wheel runs every call here on its user-interface thread (its tick hands value
// changes over to that thread), so the names and the picture list need no lock.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <list>
#include <memory>

#include "classlib/Gdi.h"
#include "classlib/String.h"
#include "classlib/Window.h"
#include "fontcache/FontCache.h"
#include "outlinetext/PngOutlineText.h"

// What the pictures need to know of their wheel.
struct WheelPictureHost {
    CWnd* hostWnd;         // answers the queries; null or gone: nothing is asked
    int controlId;
    UINT notifyMessage;    // 0: none
    RECT itemRect;         // control-relative
    CFontCache* fonts;     // null: no text pictures
    double imageScaleY;
};

class CWheelItemPictures {
public:
    // Text pictures are drawn white with a soft dark glow.
    CWheelItemPictures();
    ~CWheelItemPictures() = default;
    CWheelItemPictures(const CWheelItemPictures&) = delete;
    CWheelItemPictures& operator=(const CWheelItemPictures&) = delete;

    // Deletes every picture; thickness discs are drawn in this colour from now on.
    void Clear(COLORREF thicknessColour);
    // Asks the host for the current and the next item of the kind (8 to 12), renders
    // what is not cached yet and, when forced, posts the notification (wParam 0).
    void Update(int kind, BOOL force, const WheelPictureHost& host);
    // Draws the two pictures scrolled by the value, clipped to the hub circle.
    // o: where the control's top-left is drawn; centre control-relative.
    void Draw(CDC* dc, POINT o, POINT centre, int hubRadius, const RECT& itemRect, int value) const;

    Gdiplus::Bitmap* FindItemImage(const CString& name) const;
    void RenderCaptionImage(const CString& text, BOOL ownFace, const WheelPictureHost& host);
    void RenderColorImage(const CString& name, COLORREF colour, const RECT& itemRect);
    void RenderThicknessImage(const CString& name, int thickness, const RECT& itemRect);
    void RenderHostImage(const CString& name, int imageId, const WheelPictureHost& host);

    const CString& NeighbourName(int j) const { return m_names[j & 1]; }
    size_t GetPictureCount() const { return m_pictures.size(); }

private:
    struct WheelItemImage {
        CString name;
        std::unique_ptr<Gdiplus::Bitmap> picture;
    };
    void Add(const CString& name, Gdiplus::Bitmap* picture);
    // A W x H picture with the working settings and a soft shadow ring between the
    // outer ellipse and the inner one; fills the inner ellipse with the colour.
    Gdiplus::Bitmap* RenderDisc(const Gdiplus::Rect& outer, const Gdiplus::Rect& inner, int width, int height,
                                COLORREF colour);

    std::list<WheelItemImage> m_pictures;  // oldest first
    CString m_names[2];
    TextDesign::PngOutlineText m_outline;
    COLORREF m_thicknessColour = 0xFFFFFF;
};

// The cache name of an item of the kind (10 to 12) from the host's answer.
CString WheelItemName(int kind, int answer);
