/*
 * Drags real hidden windows and reads their screen rectangles back. The tests cover fixed bounds,
 * a window wider than its bounds, bounds taken from a parent, and the cases in which nothing may
 * move. Touch points are relative to the bounds or the parent, while the expected positions are in
 * screen coordinates.
 */
#include <gtest/gtest.h>

#include "surface/DragMoveHelper.h"

namespace {

// Hidden borderless windows: moving them needs no window manager.
class Popup : public CWnd {
public:
    Popup(int x, int y, int width, int height) {
        CreateEx(WS_EX_TOOLWINDOW, nullptr, L"", WS_POPUP, x, y, width, height, nullptr, nullptr);
    }
    RECT Rect() const {
        RECT r = {};
        GetWindowRect(&r);
        return r;
    }
};

void ExpectTopLeft(const Popup& window, LONG left, LONG top) {
    const RECT r = window.Rect();
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
}

TEST(DragMoveHelper, GrabPointFollowsTheTouchInsideTheBounds) {
    Popup target(150, 150, 50, 40);
    ASSERT_TRUE(target.IsWindow());
    const RECT bounds = {100, 100, 500, 400};
    CDragMoveHelper drag;
    drag.Attach(&bounds, &target);
    drag.BeginDrag(60, 60);  // 10, 10 inside the window

    // Each row follows from the same grab offset of 10, 10: a touch at 110, 90 gives 100 - 10 +
    // 110 = 200 and 100 - 10 + 90 = 180. The far rows stop where the 50 by 40 window still fits,
    // at 400 - 40 = 360 and 500 - 50 = 450.
    struct Case {
        int x, y;
        LONG left, top;
    } cases[] = {
        {110, 90, 200, 180},     // follows
        {-1000, 5000, 100, 360}, // far outside: stops at the nearest edges
        {5000, -1000, 450, 100},
    };
    for (const Case& c : cases) {
        POINT out = {-1, -1};
        drag.DragTo(&out, c.x, c.y);
        ExpectTopLeft(target, c.left, c.top);
        EXPECT_EQ(c.left - 100, out.x);
        EXPECT_EQ(c.top - 100, out.y);
    }
}

TEST(DragMoveHelper, AWindowWiderThanTheBoundsEndsOnTheRightEdge) {
    Popup target(120, 120, 600, 40);
    const RECT bounds = {100, 100, 500, 400};
    CDragMoveHelper drag;
    drag.Attach(&bounds, &target);
    drag.BeginDrag(30, 30);
    // The unclamped left edge is 100 - 10 + 0 = 90; it is pushed to 100, and then the right edge
    // is pulled back from 700 to 500.
    drag.DragTo(nullptr, 0, 0);
    ExpectTopLeft(target, 500 - 600, 100);
}

TEST(DragMoveHelper, WithAParentTheBoundsAreTheParentsWindow) {
    Popup parent(200, 100, 400, 300);
    Popup target(250, 150, 50, 40);
    CDragMoveHelper drag;
    drag.Attach(nullptr, &target);
    drag.m_pParent = &parent;
    drag.BeginDrag(60, 60);  // the target is at 50, 50 of the parent's client area
    POINT out = {};
    drag.DragTo(&out, 100, 100);
    // The grab offset is again 10, so left is 200 - 10 + 100 = 290 and top 100 - 10 + 100 = 190.
    ExpectTopLeft(target, 290, 190);
    EXPECT_EQ(90, out.x);
    EXPECT_EQ(90, out.y);
    EXPECT_EQ(200, drag.GetBounds().left);
    EXPECT_EQ(400, drag.GetBounds().bottom);
}

TEST(DragMoveHelper, NoTargetOrNoBoundsMovesNothing) {
    Popup target(150, 150, 50, 40);
    CDragMoveHelper drag;
    drag.BeginDrag(10, 10);
    drag.DragTo(nullptr, 300, 300);  // no target
    drag.Attach(nullptr, &target);   // no bounds and no parent
    drag.BeginDrag(10, 10);
    POINT out = {7, 7};
    drag.DragTo(&out, 300, 300);
    ExpectTopLeft(target, 150, 150);
    EXPECT_EQ(7, out.x);
    // The parent's rectangle is taken over only in BeginDrag, so the bounds are still empty here
    // and DragTo returns early.
    drag.m_pParent = &target;  // a parent, but no drag started
    drag.DragTo(&out, 300, 300);
    ExpectTopLeft(target, 150, 150);
}

}  // namespace
