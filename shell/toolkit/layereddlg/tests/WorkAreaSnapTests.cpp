#include <gtest/gtest.h>

#include "layereddlg/WorkAreaSnap.h"

namespace {

TEST(WorkAreaSnap, EdgesWithin15PixelsInsideArePulledOn) {
    const RECT work = {1024, 0, 1824, 480};
    struct Case {
        POINT pos;
        SIZE size;
        POINT expected;
    } cases[] = {
        {{1034, 100}, {200, 100}, {1024, 100}},  // 10 inside the left edge
        {{1038, 100}, {200, 100}, {1024, 100}},  // 14 inside
        {{1039, 100}, {200, 100}, {1039, 100}},  // 15 inside: stays
        {{1020, 100}, {200, 100}, {1020, 100}},  // outside: not pulled in
        {{1024, 100}, {200, 100}, {1024, 100}},  // on the edge
        {{1614, 100}, {200, 100}, {1624, 100}},  // right edge 10 inside
        {{1624, 100}, {200, 100}, {1624, 100}},
        {{1300, 5}, {200, 100}, {1300, 0}},      // top
        {{1300, 372}, {200, 100}, {1300, 380}},  // bottom edge 8 inside
        {{1300, 390}, {200, 100}, {1300, 390}},  // bottom outside
        {{1030, 6}, {200, 100}, {1024, 0}},      // a corner: both axes
        {{1034, 100}, {770, 100}, {1034, 100}},  // as wide as the area minus 30: never snaps
        {{1034, 100}, {769, 100}, {1024, 100}},
        {{1034, 100}, {200, 450}, {1034, 100}},  // as high as the area minus 30
    };
    for (const Case& c : cases) {
        const POINT got = SnapToWorkArea(c.pos, c.size, work);
        EXPECT_EQ(c.expected.x, got.x) << c.pos.x << "," << c.pos.y << " size " << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(c.expected.y, got.y) << c.pos.x << "," << c.pos.y << " size " << c.size.cx << "x" << c.size.cy;
    }
}

}  // namespace
