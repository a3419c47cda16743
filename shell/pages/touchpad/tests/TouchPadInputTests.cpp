/*
 * Tests the touch rules without a window by feeding touches to CTouchPadInput and comparing the
 * actions it calls, written as text, with an expected list. Touch returns just the actions of that
 * one call, so a test reads as a script of touches and answers, and an empty list proves that
 * nothing was done. State, selected tab and redraw request are read from the object directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itemserver/ItemCommands.h"
#include "touchpad/TouchPadInput.h"

namespace {

// Writes down every action as text, in order.
class RecordingActions : public ITouchPadActions {
public:
    void SendButtons(DWORD flags) override { Add("buttons " + std::to_string(flags)); }
    void ReleaseRightButton() override { Add("right up"); }
    void Wheel(int amount) override { Add("wheel " + std::to_string(amount)); }
    void PadTouch(const MouseTouchRecord* record, bool up) override {
        // Only the pointer is compared. The record is never read, so its made-up address is enough
        // to show that the same pointer came through.
        Add(std::string("pad ") + (record == kRecord ? "record" : "other") + (up ? " up" : ""));
    }
    void BeginDrag(POINT t) override { Add("begin " + Point(t)); }
    void DragTo(POINT t) override { Add("drag " + Point(t)); }
    void EndDrag() override { Add("end"); }
    void OpenPage(int menuId) override { Add("open " + std::to_string(menuId)); }
    void Redraw() override { Add("redraw"); }

    // Moving the log out leaves it empty, so the next touch starts a new list.
    std::vector<std::string> Take() { return std::move(log); }

    // A stand-in for the touch record the page passes on untouched.
    static inline const MouseTouchRecord* const kRecord = reinterpret_cast<const MouseTouchRecord*>(0x1000);

private:
    static std::string Point(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void Add(std::string s) { log.push_back(std::move(s)); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;
enum { kDown = 0, kMove = 1, kUp = 2 };

// At scale 1.0 the design numbers are the page pixels, so the points below can be checked against
// LayoutTouchPad as they stand.
class TouchPadInputTest : public ::testing::Test {
protected:
    CTouchPadInput pad{LayoutTouchPad(1.0)};
    RecordingActions actions;

    // A touch at a page point (the layer point is the page point moved by (1000, 500)).
    Log Touch(int phase, int x, int y, int dy = 0) {
        // The large offset makes a mix-up of the two coordinate systems visible: a drag begun at
        // page point (300, 60) has to be logged as 1300,560.
        pad.OnTouch({x, y}, {x + 1000, y + 500}, phase, dy, RecordingActions::kRecord, actions);
        return actions.Take();
    }
};

// Halves go up and smaller fractions go down: 3 * 0.5 = 1.5 gives 2, while 134 * 1.8 = 241.2 gives
// 241.
TEST(TouchPadLayout, DesignRectanglesScaleAndRoundToNearest) {
    const TouchPadLayout half = LayoutTouchPad(0.5);
    EXPECT_EQ(half.leftButton.left, 2);  // 1.5 rounds up
    EXPECT_EQ(half.leftButton.top, 382);
    EXPECT_EQ(half.rightButton.left, 288);
    EXPECT_EQ(half.rightButton.right, 589);  // 588.5 rounds up
    EXPECT_EQ(half.scrollStrip.bottom, 382);
    EXPECT_EQ(half.tabs[2].right, 577);  // 576.5
    EXPECT_EQ(half.dragStripHeight, 67);
    EXPECT_EQ(LayoutTouchPad(1.8).dragStripHeight, 241);  // 241.2
}

// Most points sit on or next to an edge. x = 604 is just past the left button, whose right edge is
// exclusive, so the right button gets it. x = 962 is shared by two tabs and goes to the second,
// and y = 133 is the last row of the drag strip.
TEST_F(TouchPadInputTest, DownPicksWhatTheTouchLandsOn) {
    struct Case {
        POINT at;
        int state;
    } cases[] = {
        {{590, 800}, kPadTouchLeftButton},  // in the overlap of the two buttons
        {{3, 764}, kPadTouchLeftButton},
        {{604, 800}, kPadTouchRightButton},
        {{1176, 977}, kPadTouchRightButton},
        {{1100, 500}, kPadTouchScrollStrip},
        {{1170, 80}, kPadTouchDragStrip},  // above the scroll strip, right of the tabs
        {{500, 133}, kPadTouchDragStrip},
        {{500, 134}, kPadTouchSurface},
        {{999, 700}, kPadTouchSurface},
        {{900, 50}, kPadTouchFirstTab + 0},
        {{962, 50}, kPadTouchFirstTab + 1},
        {{1152, 112}, kPadTouchFirstTab + 2},
    };
    for (const Case& c : cases) {
        Touch(kDown, c.at.x, c.at.y);
        // The state is read before the release, which sets it back to the surface.
        EXPECT_EQ(pad.GetState(), c.state) << c.at.x << "," << c.at.y;
        Touch(kUp, c.at.x, c.at.y);
    }
}

TEST_F(TouchPadInputTest, HeldButtonIsReleasedOnlyByTheTouchUpWhereverItHappens) {
    // The numbers are the Windows mouse flags: 2 is left down, 4 left up and 8 right down.
    EXPECT_EQ(Touch(kDown, 100, 800), (Log{"buttons 2", "redraw"}));
    EXPECT_EQ(Touch(kMove, 100, 400), Log{});  // slid onto the pad surface
    EXPECT_EQ(Touch(kMove, 1100, 500, 30), Log{});  // and over the scroll strip
    EXPECT_EQ(Touch(kUp, 1100, 500), (Log{"buttons 4", "redraw"}));
    EXPECT_EQ(pad.GetState(), kPadTouchSurface);

    EXPECT_EQ(Touch(kDown, 900, 900), (Log{"buttons 8", "redraw"}));
    EXPECT_EQ(Touch(kMove, 10, 10), Log{});
    // The right release is logged as "right up" and not as a flag, because it goes through the
    // mouse controller while the press is sent directly.
    EXPECT_EQ(Touch(kUp, 10, 10), (Log{"right up", "redraw"}));
}

TEST_F(TouchPadInputTest, ScrollStripTurnsEveryVerticalMovementIntoTheWheel) {
    EXPECT_EQ(Touch(kDown, 1100, 300), Log{});
    EXPECT_EQ(Touch(kMove, 1100, 307, 7), Log{"wheel 7"});
    EXPECT_EQ(Touch(kMove, 1120, 307, 0), Log{});
    EXPECT_EQ(Touch(kMove, 1100, 600, -12), Log{"wheel -12"});  // beyond the strip: still scrolling
    // The release scrolls too when it carries movement, so the last few units of a swipe are not
    // lost. The amounts are passed on unscaled and with their sign.
    EXPECT_EQ(Touch(kUp, 1100, 597, -3), Log{"wheel -3"});
    EXPECT_EQ(pad.GetState(), kPadTouchSurface);
}

TEST_F(TouchPadInputTest, PadSurfaceAndDragStripPassTheTouchOn) {
    // Down and move look alike to the receiver; just the release is marked.
    EXPECT_EQ(Touch(kDown, 400, 400), Log{"pad record"});
    EXPECT_EQ(Touch(kMove, 420, 410), Log{"pad record"});
    EXPECT_EQ(Touch(kUp, 420, 410), Log{"pad record up"});

    EXPECT_EQ(Touch(kDown, 300, 60), Log{"begin 1300,560"});
    EXPECT_EQ(Touch(kMove, 300, 160), Log{"drag 1300,660"});
    EXPECT_EQ(Touch(kUp, 300, 160), Log{"end"});
    EXPECT_EQ(pad.GetState(), kPadTouchSurface);
}

TEST_F(TouchPadInputTest, KeyboardAndRemoteTabsSwitchPagesOnReleaseOwnTabOnlyRedraws) {
    // The touch pad's own tab is selected from the start, so tapping it changes nothing and
    // neither opens a page nor asks for a redraw.
    EXPECT_EQ(Touch(kDown, 1000, 50), Log{});
    EXPECT_FALSE(pad.TakeRedrawRequest());  // already the selected tab
    EXPECT_EQ(Touch(kUp, 1000, 50), Log{});

    EXPECT_EQ(Touch(kDown, 900, 50), Log{});
    // The tab is selected at the touch-down, but its page opens at the release, even though the
    // finger has by then slid to (400, 400).
    EXPECT_EQ(pad.GetSelectedTab(), 0);
    EXPECT_TRUE(pad.TakeRedrawRequest());
    EXPECT_FALSE(pad.TakeRedrawRequest());
    EXPECT_EQ(Touch(kMove, 400, 400), Log{});
    EXPECT_EQ(Touch(kUp, 400, 400), (Log{"open " + std::to_string(kMenuTextInput), "redraw"}));

    Touch(kDown, 1100, 50);
    // Tab 0 was still selected from the tap before, so choosing tab 2 is a change and sets the
    // request again.
    EXPECT_TRUE(pad.TakeRedrawRequest());
    EXPECT_EQ(Touch(kUp, 1100, 50), (Log{"open " + std::to_string(kMenuRemoteControl), "redraw"}));
}

}  // namespace
