// What a user sees of the firmware dialog's skin, checked on a capture of the whole
// dialog (500 x 450): a cross in the close box, the buttons' row clear of the lines
// above it, and the foot under the buttons framed as the banner's place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "ScreenCapture.h"

namespace fwlooks {

inline int Luma(uint32_t rgb) { return (((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF)) / 10; }

inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The foot under the buttons is darker than the page: the dialog has been drawn.
inline bool FootSetOff(const CScreenCapture& page) {
    return Luma(page.At(250, 400)) < Luma(page.At(250, 200)) - 80;
}

inline void ExpectFinishedDialog(const CScreenCapture& page) {
    // The close box (474, 7, 16 x 16): a light cross on the dark title bar.
    EXPECT_GT(Luma(page.At(481, 14)), Luma(page.At(100, 14)) + 100) << "the close box's cross";
    EXPECT_LT(Luma(page.At(476, 14)), Luma(page.At(481, 14)) - 100) << "the close box's cross";
    // Between the Start and Cancel buttons (y 311 to 332) the page is plain down to
    // the foot: no band runs into the buttons.
    for (int y = 320; y < 336; ++y) EXPECT_TRUE(Near(page.At(333, y), page.At(333, 315), 4)) << y;
    // The foot (the banner's place, 9, 341, 480 x 100) is set off from the page.
    EXPECT_GT(page.ShareNotOf(RECT{20, 350, 480, 430}, page.At(250, 200)), 0.95) << "a blank foot";
    EXPECT_TRUE(FootSetOff(page)) << "a blank foot: " << Luma(page.At(250, 400)) << " under a page of "
                                  << Luma(page.At(250, 200));
}

}  // namespace fwlooks
