/*
 * Works out a thumbnail's size and its GDI+ turn codes by plain arithmetic, without any state.
 */
#include "thumbnail/ThumbnailGeometry.h"

#include <cmath>

namespace {

constexpr int kThumbnailSide = 258;

}  // namespace

int RotateFlipForOrientation(int orientation) {
    switch (orientation) {
    case 2: return 4;  // RotateNoneFlipX
    case 3: return 2;  // Rotate180FlipNone
    case 4: return 6;  // Rotate180FlipX
    case 5: return 7;  // Rotate270FlipX
    case 6: return 1;  // Rotate90FlipNone
    case 7: return 5;  // Rotate90FlipX
    case 8: return 3;  // Rotate270FlipNone
    default: return 0;
    }
}

SIZE ThumbnailSize(int width, int height) {
    // MakeThumbnail treats a zero size as failure.
    if (width <= 0 || height <= 0) return {0, 0};
    // Landscape or square: 1024 x 768 gives 344 x 258.
    if (static_cast<double>(height) / width <= 1.0)
        return {static_cast<LONG>(std::lround(static_cast<double>(kThumbnailSide) * width / height)), kThumbnailSide};
    return {kThumbnailSide, static_cast<LONG>(std::lround(static_cast<double>(kThumbnailSide) * height / width))};
}

int QuarterTurnsForDegrees(int degrees) {
    // The remainder keeps the sign: -90 gives -1, returned as 3, while 450 gives 1.
    const int quarters = (degrees / 90) % 4;
    return quarters < 0 ? quarters + 4 : quarters;
}
