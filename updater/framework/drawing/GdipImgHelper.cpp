/*
 * Owns one GDI+ bitmap at a time and paints it, whole or in part, into a device context. The
 * loaders free the old bitmap first and then take over the one the decoder returns, so a failed
 * load leaves no picture. Drawing takes the plain GDI+ call unless a colour key or an alpha below
 * 255 calls for image attributes. Without a picture or a device context the draw methods do
 * nothing, so a caller may paint before anything is loaded.
 */
#include "framework/drawing/GdipImgHelper.h"

#include <memory>

#include "classlib/DibSurface.h"
#include "classlib/Window.h"
#include "framework/drawing/Zoom.h"
#include "pictures/PictureDecode.h"

namespace wizet {

BOOL CGdipImgHelper::LoadFromResource(UINT id, LPCWSTR type, HMODULE module) {
    Free();
    if (!module) module = AfxGetResourceHandle();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!resource) return FALSE;
    const DWORD size = ::SizeofResource(module, resource);
    if (size == 0) return FALSE;
    HGLOBAL loaded = ::LoadResource(module, resource);
    // The locked bytes belong to the loaded module and need no release.
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) return FALSE;
    return LoadFromMemory(bytes, size);
}

BOOL CGdipImgHelper::LoadFromMemory(const void* bytes, size_t size) {
    Free();
    if (!bytes || size == 0) return FALSE;
    // release() passes ownership to m_pImage, which Free deletes.
    m_pImage = DecodeBoundedPicture(static_cast<const uint8_t*>(bytes), size).release();
    return m_pImage != nullptr;
}

BOOL CGdipImgHelper::LoadFromFile(LPCSTR path) {
    m_strPath = path ? path : "";
    return LoadFile(CString(m_strPath));
}

BOOL CGdipImgHelper::LoadFromFile(LPCWSTR path) {
    const CString widePath(path ? path : L"");
    // The ANSI copy can lose characters that the code page lacks, so the file is opened by the
    // wide path.
    m_strPath = CStringA(widePath);
    return LoadFile(widePath);
}

BOOL CGdipImgHelper::LoadFile(const CString& path) {
    Free();
    m_pImage = LoadBoundedPicture(path.Left(MAX_PATH)).release();
    return TRUE;
}

int CGdipImgHelper::GetWidth() const {
    // A bitmap whose last GDI+ operation failed measures 0, which makes HasPicture false and stops
    // the draw methods.
    return (m_pImage && m_pImage->GetLastStatus() == Gdiplus::Ok) ? static_cast<int>(m_pImage->GetWidth()) : 0;
}

int CGdipImgHelper::GetHeight() const {
    return (m_pImage && m_pImage->GetLastStatus() == Gdiplus::Ok) ? static_cast<int>(m_pImage->GetHeight()) : 0;
}

void CGdipImgHelper::Free() {
    delete m_pImage;  // releases the stream, and with it the decoded bytes
    // Free runs again before the next load and in the destructor; the null pointer makes that
    // repeat harmless.
    m_pImage = nullptr;
}

void CGdipImgHelper::DrawWithAttributes(Gdiplus::Graphics& graphics, const Gdiplus::Rect& dest, int srcX, int srcY,
                                        int srcWidth, int srcHeight) {
    Gdiplus::ImageAttributes attributes;
    if (m_colorKey != kNoColorKey) {
        // Every pixel of the key's colour goes, whatever its alpha.
        const Gdiplus::Color key(0, GetRValue(m_colorKey), GetGValue(m_colorKey), GetBValue(m_colorKey));
        const Gdiplus::Color keyHigh(255, GetRValue(m_colorKey), GetGValue(m_colorKey), GetBValue(m_colorKey));
        attributes.SetColorKey(key, keyHigh);
    }
    Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    // Entry [3][3] multiplies each pixel's own alpha. With m_nAlpha at 128 the factor is about
    // 0.5, so a pixel of alpha 200 is drawn with about 100, and transparent pixels stay
    // transparent.
    matrix.m[3][3] = m_nAlpha / 255.0f;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(m_pImage, dest, srcX, srcY, srcWidth, srcHeight, Gdiplus::UnitPixel, &attributes);
}

void CGdipImgHelper::Draw(CDC* dc, int x, int y, int width, int height) {
    if (!dc || !dc->GetSafeHdc() || !HasPicture()) return;
    auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!graphics) return;
    const Gdiplus::Rect dest(x, y, width, height);
    if (!UsesAttributes()) graphics->Get().DrawImage(m_pImage, dest);
    else DrawWithAttributes(graphics->Get(), dest, 0, 0, GetWidth(), GetHeight());
}

void CGdipImgHelper::DrawPart(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                              int srcHeight) {
    if (!dc || !dc->GetSafeHdc() || !HasPicture()) return;
    auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!graphics) return;
    const Gdiplus::Rect dest(x, y, width, height);
    if (!UsesAttributes())
        graphics->Get().DrawImage(m_pImage, dest, srcX, srcY, srcWidth, srcHeight, Gdiplus::UnitPixel);
    else DrawWithAttributes(graphics->Get(), dest, srcX, srcY, srcWidth, srcHeight);
}

void CGdipImgHelper::Resize(int width, int height) {
    // A zero side passes this test, but GDI+ makes no bitmap of that size, so the status check
    // below returns with the old picture kept.
    if (!m_pImage || width < 0 || height < 0) return;
    if (width == GetWidth() && height == GetHeight()) return;
    auto resized = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    if (resized->GetLastStatus() != Gdiplus::Ok) return;
    {
        // The inner block destroys the Graphics object, and so finishes its drawing, before the
        // bitmap is handed over.
        Gdiplus::Graphics graphics(resized.get());
        graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, width, height));
    }
    // The old picture is the source of the copy, so it can be freed only now.
    Free();
    m_pImage = resized.release();
}

void CGdipImgHelper::ResizeByZoom(int percent) {
    if (percent == 100 || !HasPicture()) return;
    // A 48 x 10 picture at 150 percent becomes 72 x 15. The current size is the base, so a second
    // call scales the scaled picture again: call it once per load.
    Resize(ScaleByZoom(GetWidth(), percent), ScaleByZoom(GetHeight(), percent));
}

}  // namespace wizet
