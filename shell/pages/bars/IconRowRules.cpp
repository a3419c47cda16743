/*
 * Works out positions for a row of icons from their left edges. RowSnapOffset and PitchAlignOffset
 * tell how a moved row should settle, but their signs differ: the first gives the overrun, to be
 * taken off, the second a shift to be added. PlanRemovalSlide names the run of icons that closes a
 * gap, and SlideStep divides such a distance into steps.
 */
#include "bars/IconRowRules.h"

#include <cstdlib>

#include "bars/BarGeometry.h"

IconRowGeometry ComputeIconRowGeometry(double scale, int rowWidth) {
    IconRowGeometry g;
    g.iconWidth = ScaleBarValue(262, scale);
    g.iconHeight = ScaleBarValue(244, scale);
    g.gap = ScaleBarValue(12, scale);
    g.firstX = ScaleBarValue(23, scale);
    g.rowWidth = rowWidth;
    return g;
}

int RowSnapOffset(const std::vector<int>& lefts, const IconRowGeometry& g) {
    if (lefts.empty()) return 0;
    const int firstLeft = lefts.front();
    const int lastRight = lefts.back() + g.iconWidth;
    if (static_cast<int>(lefts.size()) > kIconsInView) {
        if (firstLeft > 0) return firstLeft;
        if (lastRight - g.rowWidth < 0) return lastRight - g.rowWidth;
        return 0;
    }
    // A short row has to lie between 0 and rowWidth: a last right edge of 1420 in a row of 1400
    // gives 20, a first left of -15 gives -15.
    if (lastRight - g.rowWidth > 0) return lastRight - g.rowWidth;
    if (0 - firstLeft > 0) return -(0 - firstLeft);
    return 0;
}

int PitchAlignOffset(int firstLeft, const IconRowGeometry& g) {
    const int p = g.Pitch();
    if (p <= 0) return 0;
    // Division truncates towards zero, hence a candidate on either side: with pitch 274, firstX 23
    // and firstLeft -200, k is 0, the offsets are -51, 223 and 497, and -51 wins.
    const int k = firstLeft / p;
    int best = 0;
    bool found = false;
    for (int m = k - 1; m <= k + 1; ++m) {
        const int offset = p * m + g.firstX - firstLeft;
        if (!found || std::abs(offset) < std::abs(best)) {
            best = offset;
            found = true;
        }
    }
    return best;
}

int SlideStep(int distance) {
    // A distance of 10 goes in steps of 3, 2, 1, 1, 1 and 2, so repeated steps end exactly at 0.
    const int step = distance / 3;
    return step != 0 ? step : distance;
}

IconSlide PlanRemovalSlide(std::vector<int>* lefts, int removedIndex, const IconRowGeometry& g) {
    IconSlide slide;
    std::vector<int>& l = *lefts;
    const int count = static_cast<int>(l.size());
    if (count == 0) return slide;
    const int p = g.Pitch();
    // The count is taken after the removal, so this is the step from six icons to five.
    const bool shrinksIntoView = count + 1 > kIconsInView && count <= kIconsInView;
    if (shrinksIntoView) {
        // Re-laid from the end nearer to its edge, then the whole row slides home.
        const int toLeft = std::abs(l.front());
        const int toRight = std::abs(g.rowWidth - (l.back() + g.iconWidth));
        if (toLeft <= toRight) {
            for (int i = 1; i < count; ++i) l[i] = l.front() + i * p;
            slide.distance = g.firstX - l.front();
        } else {
            for (int i = count - 2; i >= 0; --i) l[i] = l.back() - (count - 1 - i) * p;
            slide.distance = (g.rowWidth - g.firstX) - (l.back() + g.iconWidth);
        }
        slide.first = 0;
        slide.last = count - 1;
        return slide;
    }
    // The icons that followed close the gap. In a scrolling row whose end would then
    // leave the right edge, the icons before it close it from the other side.
    const int lastRight = l.back() + g.iconWidth;
    const bool scrolls = count > kIconsInView;
    const bool followingFit = !scrolls || lastRight - p >= g.rowWidth;
    if (removedIndex < count && (followingFit || removedIndex == 0)) {
        slide = {removedIndex, count - 1, -p};
    } else if (scrolls && removedIndex > 0 && (removedIndex < count || lastRight < g.rowWidth)) {
        slide = {0, removedIndex - 1, p};
    }
    return slide;
}
