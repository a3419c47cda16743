// PresentedFrame: what a layered window was last given to show, to tell a frame that
// would change nothing on the screen: its pixels (a 64-bit hash of the surface's
// bits), its size, where it lies, the part of the surface shown and the window's
// alpha. Presenting a layered window costs the system a time that grows with its
// pixels (under Wine some 20 ms for a bar's row on a busy machine of two cores),
// whatever changed; a row gliding past its ends draws the same empty frame many times.
#pragma once

#include <windows.h>

#include <cstdint>

struct PresentedFrame {
    uint64_t pixelHash = 0;
    SIZE surface = {0, 0};
    POINT destination = {0, 0};
    SIZE size = {0, 0};
    POINT source = {0, 0};
    BYTE alpha = 0;

    // bitmap: the surface's, with its bits (a DIB section).
    static PresentedFrame Of(const BITMAP& bitmap, POINT destination, SIZE size, POINT source, BYTE alpha);
    bool operator==(const PresentedFrame& other) const;
    bool operator!=(const PresentedFrame& other) const { return !(*this == other); }
};
