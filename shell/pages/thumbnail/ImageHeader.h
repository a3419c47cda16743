// What the first bytes of an image file tell: its format's size fields and, for a
// JPEG, the Exif orientation.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct ImageHeaderInfo {
    bool recognised = false;
    int width = 0;
    int height = 0;
    int orientation = 1;  // Exif orientation 1..8; only a JPEG gives another than 1
};

// Reads a JPEG, PNG, GIF89a or BMP header from the file's bytes.
ImageHeaderInfo ParseImageHeader(const uint8_t* data, size_t size);
// The same from a file, opened for shared reading; not recognised when unreadable.
ImageHeaderInfo ReadImageHeader(LPCWSTR path);
// The GDI+ rotate-flip code that puts an Exif orientation upright; 0 for none.
int RotateFlipForOrientation(int orientation);
// The quarter turns clockwise (0-3, a GDI+ RotateFlipType without flip) of a folder's
// "rotate" value in degrees: any multiple of 90, negative ones turning back.
int QuarterTurnsForDegrees(int degrees);
// The thumbnail's size: the shorter side 258 pixels, the aspect ratio kept.
SIZE ThumbnailSize(int width, int height);
