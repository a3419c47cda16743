// The arithmetic of an icon row without a window: its geometry at a scale, where a
// flicked row must glide back to, the alignment to the icon pitch after a movement,
// and the slide that closes the gap of a removed icon.
#pragma once

#include <vector>

struct IconRowGeometry {
    int iconWidth = 0;
    int iconHeight = 0;
    int gap = 0;
    int firstX = 0;  // the first slot's left edge; its top is 0
    int rowWidth = 0;
    int Pitch() const { return iconWidth + gap; }
};
// 262 x 244 design units, gap 12, first slot at 23, each at the scale halves up.
IconRowGeometry ComputeIconRowGeometry(double scale, int rowWidth);

// More icons than this scroll; up to this many rest inside the row.
constexpr int kIconsInView = 5;

// The signed distance the row has run past its limits (positive: too far right),
// 0 when it rests inside them. lefts: each icon's left edge, left to right.
int RowSnapOffset(const std::vector<int>& lefts, const IconRowGeometry& g);
// The shift that puts the icons on the pitch grid through the first slot; the
// smallest of the three nearest, the first found on a tie.
int PitchAlignOffset(int firstLeft, const IconRowGeometry& g);

// A run of icons (by index) that slides by distance; first > last: none.
struct IconSlide {
    int first = 0;
    int last = -1;
    int distance = 0;
    bool Empty() const { return first > last || distance == 0; }
};
// The slide step: a third of the distance, the whole distance when that is 0.
int SlideStep(int distance);

// Plans the slide after the icon at removedIndex was taken out; lefts holds the
// remaining icons' left edges and may be re-laid (a row that comes down to five
// icons or fewer is re-laid one pitch apart from its end nearer to its edge).
IconSlide PlanRemovalSlide(std::vector<int>* lefts, int removedIndex, const IconRowGeometry& g);
