/*
 * Makes and draws the two neighbouring pictures that a wheel of a non-numeric kind shows in its
 * hub. Update asks the host window for two answers, turns each into a name and renders a picture
 * for it unless one is already stored under that name. Draw looks the two names up again and
 * slides the pictures by the value. Names without a picture are skipped, so an item that could not
 * be rendered leaves its place empty.
 */
#include "wheelpictures/WheelItemPictures.h"

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"
#include "imghelper/GdipImgHelper.h"
#include "listitem/GdipBitmapDC.h"
#include "texthelper/GdipTextHelper2.h"
#include "wheel/WheelMessages.h"

using namespace Gdiplus;

namespace {

const int kItemTextStyle = 1052;
const float kOwnFaceSize = 32;
const int kQueryTextLength = 260;
const ARGB kShadowEdge = 0x18000000;
const ARGB kShadowCentre = 0xFF000000;

// A COLORREF carries no alpha, so it is set to 255 here.
Color Opaque(COLORREF c) { return Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

// The graphics whose settings every item picture is drawn with: on a memory DC
// compatible with the screen, anti-aliased, high-quality bicubic.
class WorkingGraphics {
public:
    WorkingGraphics() {
        m_dc.CreateCompatibleDC(nullptr);
        m_graphics = std::make_unique<Graphics>(m_dc.GetSafeHdc());
        m_graphics->SetSmoothingMode(SmoothingModeAntiAlias);
        m_graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
    }
    Graphics* operator->() { return m_graphics.get(); }
    Graphics* Get() { return m_graphics.get(); }

private:
    // Declared before the graphics so that it is destroyed after it; the graphics draws on this
    // DC.
    CDC m_dc;
    std::unique_ptr<Graphics> m_graphics;
};

// Gives the first code of a pair: Update sends this code and the next one up, so the two queries
// of a kind must have consecutive values.
int FirstQueryCode(int kind) {
    switch (kind) {
    case 8:
    case 9: return kWheelQueryText;
    case 10: return kWheelQueryColor;
    case 11: return kWheelQueryThickness;
    default: return kWheelQueryImage;
    }
}

}  // namespace

// The prefix keeps equal numbers of different kinds apart in the store: colour 10 is
// COLOR_0000000A, thickness 10 is THICK_0000000A.
CString WheelItemName(int kind, int answer) {
    CString name;
    const unsigned value = static_cast<unsigned>(answer);
    if (kind == 10) name.Format(L"COLOR_%.8X", value);
    else if (kind == 11) name.Format(L"THICK_%.8X", value);
    else name.Format(L"IMAGE_%.8X", value);
    return name;
}

CWheelItemPictures::CWheelItemPictures() {
    m_outline.TextGlow(0xFFFFFFFF, 0x18000000, 12);
    m_outline.EnableShadow(false);
}

// The thickness colour is not part of a THICK_ name, so it may change only together with emptying
// the store; otherwise discs in the old colour would still be found.
void CWheelItemPictures::Clear(COLORREF thicknessColour) {
    m_pictures.clear();
    m_thicknessColour = thicknessColour;
}

// The store keeps ownership: the pointer is good until Clear. Adding pictures moves the owning
// pointers, not the bitmaps.
Bitmap* CWheelItemPictures::FindItemImage(const CString& name) const {
    for (const WheelItemImage& item : m_pictures)
        if (item.name == name) return item.picture.get();
    return nullptr;
}

// Takes ownership of the picture in every case. A failed bitmap is deleted and not stored, so a
// later Update tries that name again. Duplicates are not checked here; the render methods look the
// name up first.
void CWheelItemPictures::Add(const CString& name, Bitmap* picture) {
    if (!picture) return;
    if (picture->GetLastStatus() != Ok) {
        delete picture;
        return;
    }
    m_pictures.push_back({name, std::unique_ptr<Bitmap>(picture)});
}

void CWheelItemPictures::Update(int kind, BOOL force, const WheelPictureHost& host) {
    if (!host.hostWnd || !host.hostWnd->IsWindow()) return;
    const int code = FirstQueryCode(kind);
    const bool texts = kind == 8 || kind == 9;
    wchar_t text[2][kQueryTextLength] = {};
    int answer[2] = {};
    for (int j = 0; j < 2; ++j) {
        // Query code in the high word, control id in the low word.
        const WPARAM wParam = (static_cast<WPARAM>(code + j) << 16) | (host.controlId & 0xFFFF);
        if (texts) {
            // SendMessage returns after the host has handled the query, so it can write straight
            // into these local buffers. They start zeroed: a host that writes nothing leaves an
            // empty text, which gets no picture.
            host.hostWnd->SendMessage(WM_WHEEL_NOTIFY, wParam, reinterpret_cast<LPARAM>(text[j]));
            text[j][kQueryTextLength - 1] = L'\0';  // a host that overran the end
        } else {
            // The value that stands if the host does not answer. For colours it is -1, since 0 is
            // black; for a thickness, 0 means no picture.
            answer[j] = kind == 10 ? -1 : 0;
            host.hostWnd->SendMessage(WM_WHEEL_NOTIFY, wParam, reinterpret_cast<LPARAM>(&answer[j]));
        }
    }
    for (int j = 0; j < 2; ++j) {
        m_names[j] = texts ? CString(text[j]) : WheelItemName(kind, answer[j]);
        switch (kind) {
        case 8:
        case 9: RenderCaptionImage(m_names[j], kind == 9, host); break;
        case 10: RenderColorImage(m_names[j], static_cast<COLORREF>(answer[j]), host.itemRect); break;
        case 11: RenderThicknessImage(m_names[j], answer[j], host.itemRect); break;
        default: RenderHostImage(m_names[j], answer[j], host); break;
        }
    }
    // Posted, not sent, so Update returns without waiting for the host to handle it.
    if (host.notifyMessage && force) host.hostWnd->PostMessage(host.notifyMessage, 0, 0);
}

void CWheelItemPictures::RenderCaptionImage(const CString& text, BOOL ownFace, const WheelPictureHost& host) {
    if (text.IsEmpty() || FindItemImage(text) || !host.fonts) return;
    CGdipTextHelper2* font = host.fonts->GetFont(kItemTextStyle, TRUE, host.imageScaleY);
    if (!font) return;
    // For kind 9 the caption is also the face name, so the text is shown in the face it names.
    if (ownFace) font->SetFont(text, kOwnFaceSize, TRUE, FALSE, FALSE, FALSE);
    if (!font->m_pFont) return;
    FontFamily family;
    font->m_pFont->GetFamily(&family);
    const FontStyle style = static_cast<FontStyle>(font->m_pFont->GetStyle());
    const int emSize = static_cast<int>(font->m_pFont->GetSize());
    StringFormat format;
    CGdipTextHelper2::ApplyFormatFlags(&format, DT_SINGLELINE);

    WorkingGraphics graphics;
    float tw = 0, th = 0;
    if (!m_outline.MeasureString(graphics.Get(), &family, style, emSize, text, 0, 0, &format, &tw, &th)) return;
    const int itemW = host.itemRect.right - host.itemRect.left;
    const int itemH = host.itemRect.bottom - host.itemRect.top;
    // A text wider than the item keeps its width (drawing squeezes it in); a narrower
    // one is centred on a picture of the item's width.
    const bool wide = itemW < static_cast<int>(tw);
    // For an item 100 wide, a text of 59.6 gives a width of 100 and x = 20 (20.2 rounded), while
    // one of 130.4 gives a width of 130 and x = 0. The comparison drops the fraction, so 100.7
    // still counts as fitting.
    const int width = wide ? RoundHalfUp(tw) : itemW;
    const int x = wide ? 0 : RoundHalfUp((itemW - tw) / 2);
    const int height = itemH < static_cast<int>(th) ? RoundHalfUp(th) : itemH;
    if (width <= 0 || height <= 0) return;

    auto* picture = new Bitmap(width, height, PixelFormat32bppARGB);
    // The outline text draws into the bitmap this member points at. It is only lent: the pointer
    // is cleared before Add, which may delete the picture.
    m_outline.m_pPngBitmap = picture;
    m_outline.DrawString(graphics.Get(), &family, style, emSize, text, x, 0, &format);
    m_outline.m_pPngBitmap = nullptr;
    Add(text, picture);
}

// Paints a shadow that fades outwards, then a solid disc over its middle. The caller owns the
// returned bitmap and hands it to Add.
Bitmap* CWheelItemPictures::RenderDisc(const Rect& outer, const Rect& inner, int width, int height, COLORREF colour) {
    WorkingGraphics working;
    auto* picture = new Bitmap(width, height, PixelFormat32bppARGB);
    Graphics g(picture);
    TextDesign::CopyGraphicsSettings(working.Get(), &g);
    GraphicsPath shadow;
    shadow.AddEllipse(outer);
    // With the path's default alternate fill, the area inside both ellipses is left out, so the
    // shadow is a ring around the disc.
    shadow.AddEllipse(inner);
    PathGradientBrush brush(&shadow);
    brush.SetCenterColor(Color(kShadowCentre));
    Color surround(kShadowEdge);
    // One surround colour serves the whole boundary.
    INT count = 1;
    brush.SetSurroundColors(&surround, &count);
    g.FillPath(&brush, &shadow);
    SolidBrush fill(Opaque(colour));
    g.FillEllipse(&fill, inner);
    return picture;
}

void CWheelItemPictures::RenderColorImage(const CString& name, COLORREF colour, const RECT& itemRect) {
    if (colour == static_cast<COLORREF>(-1) || FindItemImage(name)) return;
    const int W = itemRect.right - itemRect.left, H = itemRect.bottom - itemRect.top;
    if (W <= 0 || H <= 0) return;
    // A tenth is left for the shadow on each side: an item of 76 x 106 gets a disc of 62 x 86 at
    // (7, 10). Below 10 pixels the inset is 0 and no ring remains.
    const int dx = W / 10, dy = H / 10;
    const Rect inner(dx, dy, W - 2 * dx, H - 2 * dy);
    Add(name, RenderDisc(Rect(0, 0, W, H), inner, W, H, colour));
}

void CWheelItemPictures::RenderThicknessImage(const CString& name, int thickness, const RECT& itemRect) {
    if (thickness == 0 || FindItemImage(name)) return;
    const int W = itemRect.right - itemRect.left, H = itemRect.bottom - itemRect.top;
    if (W <= 0 || H <= 0) return;
    // Centred in the item, with 7 pixels of shadow around it. In a 100 x 100 item, thickness 20
    // gives a disc at (40, 40) and a shadow of 34 x 34 at (33, 33). What passes the item's bounds
    // is cut off by the bitmap.
    const Rect disc(W / 2 - thickness / 2, H / 2 - thickness / 2, thickness, thickness);
    const Rect outer(disc.X - 7, disc.Y - 7, thickness + 14, thickness + 14);
    Add(name, RenderDisc(outer, disc, W, H, m_thicknessColour));
}

void CWheelItemPictures::RenderHostImage(const CString& name, int imageId, const WheelPictureHost& host) {
    // The window is tested again because the messages sent since Update's own test may have led
    // the host to destroy it.
    if (!host.hostWnd || !host.hostWnd->IsWindow() || FindItemImage(name)) return;
    const int W = host.itemRect.right - host.itemRect.left, H = host.itemRect.bottom - host.itemRect.top;
    CGdipBitmapDC surface;
    Bitmap* picture = nullptr;
    // Made compatible with the screen without asking for its DC (milliseconds under Wine).
    if (surface.Create(nullptr, W, H)) {
        const WPARAM wParam = (static_cast<WPARAM>(W & 0xFFFF) << 16) | (imageId & 0xFFFF);
        // The host paints the item into the surface before this returns, so the bitmap can be made
        // from it on the next line. If the surface cannot be created, picture stays null and Add
        // ignores it.
        host.hostWnd->SendMessage(WM_WHEEL_DRAWITEM, wParam, reinterpret_cast<LPARAM>(surface.GetSafeHdc()));
        picture = CreatePArgbBitmapFromHBitmap(surface.GetHBitmap());
    }
    Add(name, picture);
}

void CWheelItemPictures::Draw(CDC* dc, POINT o, POINT centre, int hubRadius, const RECT& itemRect, int value) const {
    if (!dc) return;
    auto g = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!g) return;
    Graphics& graphics = g->Get();
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    GraphicsPath hub;
    // Both pictures are clipped to the hub's circle, so the one sliding out disappears at its rim.
    hub.AddEllipse(o.x + centre.x - hubRadius, o.y + centre.y - hubRadius, 2 * hubRadius, 2 * hubRadius);
    graphics.SetClip(&hub);
    const int itemW = itemRect.right - itemRect.left, itemH = itemRect.bottom - itemRect.top;
    // The distance between the two pictures. With the item centred on the hub, the second one
    // rests 5 pixels below the circle and is hidden until the value moves.
    const int pitch = itemH / 2 + hubRadius + 5;
    // The last two digits of the value are the way to the next item in hundredths. With an item
    // height of 106 and a radius of 100 the pitch is 158; value 250 gives an offset of 79, so the
    // pictures stand 79 above and 79 below the item's place.
    const int offset = RoundHalfUp(pitch / 100.0 * (value % 100));
    for (int j = 0; j < 2; ++j) {
        if (m_names[j].IsEmpty()) continue;
        if (Bitmap* picture = FindItemImage(m_names[j]))
            graphics.DrawImage(picture, o.x + itemRect.left, o.y + itemRect.top + j * pitch - offset, itemW, itemH);
    }
    graphics.ResetClip();
}
