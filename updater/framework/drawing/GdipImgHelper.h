// CGdipImgHelper: one GDI+ picture of an updater window, loaded from a PNG resource,
// an image file or bytes in memory, drawn stretched into a device context with an
// overall alpha and an optional colour key. Every picture is decoded only when the
// sizes its bytes tell are within the bounds (pictures/PictureDecode.h): banner
// pictures come from the network.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "classlib/Gdi.h"
#include "classlib/String.h"

namespace wizet {

class CGdipImgHelper {
public:
    static constexpr COLORREF kNoColorKey = 0xFFFFFFFF;

    CGdipImgHelper() = default;
    virtual ~CGdipImgHelper() { Free(); }
    CGdipImgHelper(const CGdipImgHelper&) = delete;
    CGdipImgHelper& operator=(const CGdipImgHelper&) = delete;

    // Decodes the resource (id, type) of module (null: the program's resources);
    // TRUE when a picture was decoded. The current picture is freed in any case.
    BOOL LoadFromResource(UINT id, LPCWSTR type = L"PNG", HMODULE module = nullptr);
    // Decodes a picture file's bytes (copied; the caller keeps its own); TRUE when a
    // picture was decoded. The current picture is freed in any case.
    BOOL LoadFromMemory(const void* bytes, size_t size);
    // Makes a picture of the file (ANSI path, at most 260 characters), read whole
    // before it is decoded. TRUE even for a file that is missing, no picture or too
    // large to decode: there is then no picture, which measures 0 x 0 and draws nothing.
    BOOL LoadFromFile(LPCSTR path);
    BOOL LoadFromFile(LPCWSTR path);

    // The whole picture stretched into (x, y, width, height).
    void Draw(CDC* dc, int x, int y, int width, int height);
    // The source rectangle of the picture into the destination rectangle.
    void DrawPart(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight);
    // Replaces the picture by a copy of this size; nothing for negative sizes or the
    // picture's own size.
    void Resize(int width, int height);
    // The picture scaled by percent, each side rounded to nearest (loaders of the
    // skinned controls use it after a load).
    void ResizeByZoom(int percent);

    int GetWidth() const;
    int GetHeight() const;
    // Deletes the picture and releases the memory it was decoded from.
    void Free();

    Gdiplus::Bitmap* GetImage() const { return m_pImage; }
    bool HasPicture() const { return GetWidth() > 0 && GetHeight() > 0; }

    COLORREF m_colorKey = kNoColorKey;  // the updaters leave it at none
    BYTE m_nAlpha = 255;                // the layer's alpha, set before each drawing
    CStringA m_strPath;                 // file last loaded

private:
    BOOL LoadFile(const CString& path);
    bool UsesAttributes() const { return m_colorKey != kNoColorKey || m_nAlpha < 255; }
    void DrawWithAttributes(Gdiplus::Graphics& graphics, const Gdiplus::Rect& dest, int srcX, int srcY, int srcWidth,
                            int srcHeight);

    Gdiplus::Bitmap* m_pImage = nullptr;
};

}  // namespace wizet
