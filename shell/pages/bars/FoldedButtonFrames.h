// The folded main-menu button: what each animation frame shows, and the three
// animations that run through the frames. Pure functions, no window.
//
// Frame 0 is the resting disc; 1..9 spin it in; 10..15 spin it out; 16..22 fade the
// case in around the disc as it slides to the left (the menu opening); 23 is empty.
#pragma once

#include <windows.h>

struct FoldedFrame {
    bool disc = false;       // a disc is drawn
    int discImage = 0;
    int discPosition = 0;    // 0..3, each 10 design units further left
    BYTE discAlpha = 255;
    bool caseParts = false;  // background, case and focus ring are drawn
    BYTE caseAlpha = 255;
    int caseImage = 0;
};

constexpr int kFoldedDiscImage = 30279;  // four pictures of the spinning disc
constexpr int kFoldedBackgroundImage = 30283;
constexpr int kFoldedCaseImage = 30286;
constexpr int kFoldedFocusRingImage = 30287;
constexpr int kFoldedEmptyFrame = 23;

FoldedFrame ComputeFoldedFrame(int frame);

// The folded button's animations: frames first..end-1, one per 30 ms tick, then
// the action of the kind.
enum FoldedAnimationKind : int {
    kFoldedNoAnimation = 0,
    kFoldedShow = 1,    // 0..9, then rests at frame 0
    kFoldedHide = 10,   // 9..15, then frame 23 and the window hidden
    kFoldedClose = 16,  // 15..22, then WM_INT_HIDE_AND_RESET_MENU and frame 0
};
struct FoldedAnimation {
    int first;
    int end;
    int restFrame;  // the frame shown once it has ended
};
FoldedAnimation GetFoldedAnimation(FoldedAnimationKind kind);
