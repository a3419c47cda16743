/*
 * Turns a frame number into pictures and alpha values, and an animation kind into its range of
 * frames; nothing is stored between calls.
 */
#include "bars/FoldedButtonFrames.h"

#include <algorithm>

#include "bars/BarGeometry.h"

namespace {

BYTE Alpha(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// This is 51 a frame, so a fade takes five: spin-in frame 1 has alpha 51 and frame 5 reaches 255.
const double kFadeStep = 0.2 * 255;

}  // namespace

FoldedFrame ComputeFoldedFrame(int f) {
    FoldedFrame frame;
    if (f == kFoldedEmptyFrame || f < 0 || f > kFoldedEmptyFrame) return frame;
    frame.disc = true;
    frame.discImage = kFoldedDiscImage;
    if (f >= 1 && f <= 9) {
        frame.discImage += (f - 1) % 4;
        frame.discAlpha = Alpha(std::min(255, ScaleBarValue(f, kFadeStep)));
    } else if (f >= 10 && f <= 15) {
        // Taking off 2 makes frame 10 begin at the first picture; alpha falls from 255 there to 0
        // on frame 15.
        frame.discImage += (f - 2) % 4;
        frame.discAlpha = Alpha(std::max(0, 255 - static_cast<int>((f - 10) * kFadeStep)));
    } else if (f >= 16) {
        frame.discPosition = std::min(f - 16, 3);
        frame.caseParts = true;
        frame.caseAlpha = Alpha(std::min(255, ScaleBarValue(f - 15, kFadeStep)));
        frame.caseImage = f == 22 ? 30284 : f == 21 ? 30285 : kFoldedCaseImage;
    }
    return frame;
}

FoldedAnimation GetFoldedAnimation(FoldedAnimationKind kind) {
    switch (kind) {
    case kFoldedShow: return {0, 10, 0};
    case kFoldedHide: return {9, 16, kFoldedEmptyFrame};
    case kFoldedClose: return {15, 23, 0};
    default: return {0, 0, 0};
    }
}
