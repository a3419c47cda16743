// The thumbnail's size and turns: from the picture's size, its Exif orientation and
// its folder's "rotate" value.
#pragma once

#include <windows.h>

// The GDI+ rotate-flip code that puts an Exif orientation upright; 0 for none.
int RotateFlipForOrientation(int orientation);
// The quarter turns clockwise (0-3, a GDI+ RotateFlipType without flip) of a folder's
// "rotate" value in degrees: any multiple of 90, negative ones turning back.
int QuarterTurnsForDegrees(int degrees);
// The thumbnail's size: the shorter side 258 pixels, the aspect ratio kept.
SIZE ThumbnailSize(int width, int height);
