// A language's flag drawn from its picture file, for the language entries of the
// settings. The language row draws every flag at each of its redraws: each file is
// decoded once and kept in the image cache with the other pictures loaded by path.
#pragma once

#include <windows.h>

#include "classlib/String.h"

class CImageCache;

// Draws the picture file into (0, 0, width, height), its aspect kept and centred;
// false when the file is not there or is no picture. Without a cache the file is
// decoded each time.
bool DrawFlagPicture(CImageCache* cache, const CString& path, HDC dc, int width, int height);
