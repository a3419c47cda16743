/*
 * Pins the layout numbers and picture numbers of WheelDigitLayout without making a wheel. The
 * expected rects follow from the design rects by shift, spread, dial offset and scale, so a change
 * to one of those shows up here as a moved edge.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "wheel/WheelGeometry.h"
#include "wheeldigits/WheelDigitLayout.h"

namespace {

TEST(WheelDigitLayout, CellsStayCentredAndLeaveRoomForTheSeparator) {
    // One digit shifts by 76: the cell from 143 to 219, the digit from 11 to 87.
    const WheelDigitLayout one = ComputeWheelDigitLayout(1, kWheelRingForm, 1.0);
    EXPECT_EQ(1, one.count);
    EXPECT_EQ((RECT{219, 197, 295, 303}), one.cellRects[0]);  // the middle cell place
    EXPECT_EQ((RECT{87, 13, 139, 87}), one.digitRects[0]);

    const WheelDigitLayout four = ComputeWheelDigitLayout(4, kWheelDialForm, 1.0);
    // 143 + 38 (two digits) - 10 (spread) + 39 (dial) = 210, and 197 + 9 = 206.
    EXPECT_EQ((RECT{210, 206, 286, 312}), four.cellRects[0]);
    EXPECT_EQ((RECT{299, 206, 375, 312}), four.cellRects[1]);
    // From the first cell's right edge: 286 - 5 and 286 + 15; the top is 206 + 68.
    EXPECT_EQ((RECT{281, 274, 301, 294}), four.separatorRect);
    EXPECT_EQ((RECT{39, 13, 91, 87}), four.digitRects[0]);  // digit places do not move with the dial
    EXPECT_EQ((RECT{182, 206, 397, 312}), four.itemRect);

    const WheelDigitLayout five = ComputeWheelDigitLayout(5, kWheelRingForm, 1.0);
    EXPECT_EQ((RECT{133, 197, 209, 303}), five.cellRects[0]);
    EXPECT_EQ((RECT{202, 197, 278, 303}), five.cellRects[1]);
    EXPECT_EQ((RECT{291, 197, 367, 303}), five.cellRects[2]);
    EXPECT_EQ((RECT{273, 265, 293, 285}), five.separatorRect);
    // Placeholder places are the unmoved three.
    EXPECT_EQ((RECT{143, 197, 219, 303}), five.placeholderCellRects[0]);
    EXPECT_EQ((RECT{11, 13, 63, 87}), five.placeholderDigitRects[0]);

    // Half scale puts edges on .5, which must round up: 66.5 to 67, 98.5 to 99, 104.5 to 105.
    const WheelDigitLayout six = ComputeWheelDigitLayout(6, kWheelRingForm, 0.5);
    EXPECT_EQ((RECT{67, 99, 105, 152}), six.cellRects[0]);   // (133, 197, 209, 303) x 0.5
    EXPECT_EQ((RECT{111, 99, 149, 152}), six.cellRects[1]);  // (222, 197, 298, 303) x 0.5
}

TEST(WheelDigitLayout, ClockHasSixCellsAndTwoColons) {
    const WheelDigitLayout clock = ComputeWheelDigitLayout(7, kWheelDialForm, 1.0);
    EXPECT_EQ(6, clock.count);
    // The dial adds (39, 9) to the cells, colons and item rect, while the digit rects stay as
    // designed.
    EXPECT_EQ((RECT{171, 234, 207, 287}), clock.cellRects[0]);
    EXPECT_EQ((RECT{202, 0, 238, 53}), clock.digitRects[5]);
    EXPECT_EQ((RECT{243, 246, 254, 273}), clock.colonRects[0]);
    EXPECT_EQ((RECT{171, 234, 409, 287}), clock.itemRect);
}

TEST(WheelDigitLayout, PicturesOfEachKindAndImageSet) {
    struct Case {
        int kind;
        BOOL alternate;
        // Kind 10 has no digits but still gets numbers: the fallback base 10722 and the cell of
        // the number kinds.
        int digit, cell;
    } cases[] = {
        {1, FALSE, 10756, 10766}, {14, FALSE, 10756, 10766}, {7, FALSE, 10744, 10754},
        {3, TRUE, 10733, 10743},  {7, TRUE, 10722, 10732},   {10, FALSE, 10722, 10766},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.digit, WheelDigitImageBase(c.kind, c.alternate));
        EXPECT_EQ(c.cell, WheelCellImage(c.kind, c.alternate));
    }
    EXPECT_EQ(0, WheelDigitCount(10));
}

}  // namespace
