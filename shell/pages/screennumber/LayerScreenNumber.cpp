/*
 * Shows a screen's number from a bitmap that is drawn once and then reused at each redraw.
 * PlaceScreenNumber is asked twice, by OnInitDialog for the window and by RenderScreenNumber for
 * the bitmap, and the same screen rectangle gives both the same size. DrawContent renders on first
 * use unless the constructor was handed a picture, then only copies it to the surface.
 */
#include "screennumber/LayerScreenNumber.h"

#include "classlib/DibSurface.h"
#include "outlinetext/PngOutlineText.h"
#include "texthelper/GdipTextHelper2.h"

namespace {

const Gdiplus::ARGB kTextColour = 0xFFFFFFFF;
// Black at alpha 0x18, which is 24 of 255 or about 9 percent.
const Gdiplus::ARGB kGlowColour = 0x18000000;
const int kGlowThickness = 12;

void UseHighQuality(Gdiplus::Graphics& graphics) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
}

}  // namespace

// m_bRendered is set from m_pImage, not from drawnAhead, which has been moved from by then. This
// relies on m_pImage being declared before m_bRendered in the class.
CLayerScreenNumber::CLayerScreenNumber(const RECT& screen, int number, LPCWSTR fontFace,
                                       std::shared_ptr<Gdiplus::Bitmap> drawnAhead)
    : CQVWizetDlg(kTemplateId, nullptr),
      m_rcTarget(screen),
      m_nNumber(number),
      m_strFace(fontFace ? fontFace : L""),
      m_pImage(std::move(drawnAhead)),
      m_bRendered(m_pImage != nullptr) {}

CLayerScreenNumber::~CLayerScreenNumber() = default;

BOOL CLayerScreenNumber::OnInitDialog() {
    const ScreenNumberPlacement placement = PlaceScreenNumber(m_rcTarget);
    // Size and font are stored before the base class runs and the window moves, so a draw caused
    // by either already finds them set.
    m_nWidth = placement.window.right - placement.window.left;
    m_nHeight = placement.window.bottom - placement.window.top;
    m_fFontSize = placement.fontSize;
    CQVWizetDlg::OnInitDialog();
    MoveWindow(placement.window, TRUE);
    return TRUE;
}

std::unique_ptr<Gdiplus::Bitmap> RenderScreenNumber(const RECT& screen, int number, const CString& face) {
    const ScreenNumberPlacement placement = PlaceScreenNumber(screen);
    const int width = placement.window.right - placement.window.left;
    const int height = placement.window.bottom - placement.window.top;
    // An empty screen rectangle gives a square of side 0, which no bitmap can be made for.
    if (width <= 0 || height <= 0) return nullptr;
    auto image = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    if (image->GetLastStatus() != Gdiplus::Ok) return nullptr;

    CGdipTextHelper2 text(face.IsEmpty() ? nullptr : static_cast<LPCWSTR>(face), placement.fontSize);
    // From here on a failure returns the blank bitmap, not null: the layer then shows nothing.
    if (!text.m_pFont) return image;
    Gdiplus::FontFamily family;
    if (text.m_pFont->GetFamily(&family) != Gdiplus::Ok) return image;  // a face GDI+ does not know: no digits
    Gdiplus::StringFormat format;
    CGdipTextHelper2::ApplyFormatFlags(&format, DT_SINGLELINE);

    CString digits;
    digits.Format(L"%d", number);
    Gdiplus::Graphics graphics(image.get());
    UseHighQuality(graphics);
    TextDesign::PngOutlineText outline;
    outline.TextGlow(kTextColour, kGlowColour, kGlowThickness);
    // Set before DrawString, and to the bitmap that graphics draws on, so that glow and digits end
    // up in the picture returned.
    outline.m_pPngBitmap = image.get();
    // The size is cut to whole pixels here: a screen 601 high has a font size of 240.4 and is
    // drawn at 240.
    outline.DrawString(&graphics, &family, static_cast<Gdiplus::FontStyle>(text.m_pFont->GetStyle()),
                       static_cast<int>(placement.fontSize), digits, 0, 0, &format);
    return image;
}

void CLayerScreenNumber::DrawContent(CDC* pDC) {
    if (!m_bRendered) {
        m_pImage = RenderScreenNumber(m_rcTarget, m_nNumber, m_strFace);
        m_bRendered = true;  // a failed rendering is not tried again at every redraw
    }
    if (!m_pImage || !pDC) return;
    // The picture has the window's size: blended straight into the surface where it
    // can be, drawn at its own size by GDI+ otherwise (where the default interpolation
    // is exact and many times cheaper than the bicubic one).
    if (DrawPictureInDib(pDC->GetSafeHdc(), m_pImage.get(), 0, 0)) return;
    auto graphics = CSurfaceGraphics::FromDC(pDC->GetSafeHdc());
    if (!graphics || !graphics->IsOk()) return;
    (*graphics)->DrawImage(m_pImage.get(), 0, 0, m_nWidth, m_nHeight);
}
