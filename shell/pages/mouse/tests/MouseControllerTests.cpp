/*
 * Drives the controller with scripted touches and ticks and checks the exact input it would send.
 * The fixture builds a controller on a fake system whose clock follows the touch times, so delays
 * are tested without waiting. Each test makes a controller for one mode, plays a gesture and
 * compares flags and positions with a list in pixels. Other tests cover the focus return, the
 * stored settings and the release of a held button.
 */
#include "mouse/MouseController.h"

#include <gtest/gtest.h>

#include <vector>

#include "profile/XmlProfile.h"

namespace {

// Records the input instead of sending it; time and windows are the test's.
class FakeMouseSystem : public IMouseSystem {
public:
    // Keeps each call as its own batch, so a test can look at the last gesture step alone or at
    // all input in order.
    void SendInput(const std::vector<INPUT>& inputs) override { batches.push_back(inputs); }
    DWORD Now() override { return now; }
    POINT GetCursorPos() override { return cursor; }
    void SetCursorPos(POINT p) override {
        cursor = p;
        cursorSets.push_back(p);
    }
    HWND GetForegroundWindow() override { return foreground; }
    // Both fake windows count as existing, so the saved foreground window passes the check before
    // the focus return.
    bool IsWindow(HWND window) override { return window == foreground || window == other; }
    void FocusWindow(HWND window, HWND) override { focused.push_back(window); }
    HWND WindowFromPoint(POINT) override { return other; }

    std::vector<INPUT> All() const {
        std::vector<INPUT> all;
        for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    DWORD now = 0;
    POINT cursor = {7, 7};
    HWND foreground = reinterpret_cast<HWND>(0x100);
    HWND other = reinterpret_cast<HWND>(0x200);
    std::vector<std::vector<INPUT>> batches;
    std::vector<POINT> cursorSets;
    std::vector<HWND> focused;
};

struct Expected {
    DWORD flags;
    LONG x, y;  // monitor pixels of a 1024 x 768 primary monitor at (0, 0); ignored without the absolute flag
};

// The size check is an ASSERT because the loop indexes got by the length of expected.
void ExpectInputs(const std::vector<INPUT>& got, const std::vector<Expected>& expected) {
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].flags, got[i].mi.dwFlags) << "input " << i;
        if (expected[i].flags & MOUSEEVENTF_ABSOLUTE) {
            // The same integer arithmetic as the controller's, including the cut: y = 100 gives
            // 8533 on both sides.
            EXPECT_EQ(expected[i].x * 65536 / 1024, got[i].mi.dx) << "input " << i;
            EXPECT_EQ(expected[i].y * 65536 / 768, got[i].mi.dy) << "input " << i;
        }
    }
}

constexpr DWORD kMove = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
constexpr DWORD kLeftDown = kMove | MOUSEEVENTF_LEFTDOWN;
constexpr DWORD kLeftUp = kMove | MOUSEEVENTF_LEFTUP;

class Mouse : public ::testing::Test {
protected:
    // Replaces any earlier controller but keeps the profiles and the fake system, so settings and
    // recorded input carry over within a test. The pad gets a 1 x 1 reference because mode 5 does
    // not use it.
    void Make(int mode, BOOL focusReturnOff = FALSE) {
        const bool pad = mode == kMousePad;
        mouse.reset(pad ? new CMouseController(mode, owner, 1, 1, 1, 1, 1, 1, FALSE, {&common, &device}, &system)
                        : new CMouseController(mode, owner, 1024, 768, 0, 0, 1024, 768, focusReturnOff,
                                               {&common, &device}, &system));
        mouse->ReloadSettings();
    }
    void Down(int x, int y, DWORD t) { Touch(x, y, t, kMotionFirstRecord, FALSE); }
    void MoveTo(int x, int y, DWORD t, int dx = 0, int dy = 0) { Touch(x, y, t, 1, FALSE, dx, dy); }
    void Up(int x, int y, DWORD t) { Touch(x, y, t, 1, TRUE); }
    // Sets the clock to the record's time first, so that later ticks count on from the touch.
    void Touch(int x, int y, DWORD t, int state, BOOL up, int dx = 0, int dy = 0) {
        system.now = t;
        MouseTouchRecord r = {x, y, state, t, dx, dy};
        EXPECT_EQ(1, mouse->OnTouch(&r, up));
    }
    // Ticks of 10 ms up to time t.
    void TickUntil(DWORD t) {
        // Advances before each tick, so with steps that fit, the last tick happens exactly at t.
        while (system.now < t) {
            system.now += 10;
            mouse->OnTimer();
        }
    }

    CXmlProfile common, device;
    FakeMouseSystem system;
    HWND owner = reinterpret_cast<HWND>(0x300);
    std::unique_ptr<CMouseController> mouse;
};

// The cursor follows the move to (120, 110), yet both button events go back to (100, 100). The
// release sends no move of its own.
TEST_F(Mouse, Mode3TapClicksAtTheTouchDownPoint) {
    Make(kMouseTouch);
    Down(100, 100, 1000);
    MoveTo(120, 110, 1050);  // within the 40-pixel tolerance
    Up(125, 112, 1100);
    ExpectInputs(system.All(), {{kMove, 100, 100}, {kMove, 120, 110}, {kLeftDown, 100, 100}, {kLeftUp, 100, 100}});
}

TEST_F(Mouse, Mode3SecondTouchSoonAfterMakesADoubleClickAtTheFirstPoint) {
    Make(kMouseTouch);
    Down(100, 100, 1000);
    Up(100, 100, 1050);
    system.batches.clear();
    Down(110, 105, 1200);  // 150 ms later, 10 pixels away
    Up(112, 106, 1250);
    ExpectInputs(system.All(), {{kLeftDown, 100, 100}, {kLeftUp, 100, 100}});

    system.batches.clear();
    // 350 ms after the release at 1250, beyond the 200 ms limit, so the touch starts with a plain
    // move.
    Down(100, 100, 1600);  // too late: a new click
    EXPECT_EQ(kMove, system.All().at(0).mi.dwFlags);
}

TEST_F(Mouse, Mode3LongPressRightClicksAndAMoveFirstDrags) {
    Make(kMouseTouch);
    Down(300, 300, 1000);
    // The 10 pixels exceed the tremble limit of 5 but not the tolerance of 40, so this is a real
    // move that keeps the press.
    MoveTo(300, 310, 1600);  // longer than 500 ms, still near
    Up(300, 310, 1650);
    ExpectInputs(system.batches.back(), {{kMove | MOUSEEVENTF_RIGHTDOWN, 300, 300}, {kMove | MOUSEEVENTF_RIGHTUP, 300, 300}});

    system.batches.clear();
    Down(500, 500, 5000);
    MoveTo(600, 500, 5050);  // beyond the tolerance: the drag starts at the touch-down point
    MoveTo(700, 500, 5100);
    Up(700, 500, 5150);
    ExpectInputs(system.All(), {{kMove, 500, 500},
                                {kLeftDown, 500, 500},
                                {kMove, 600, 500},
                                {kMove, 700, 500},
                                {kLeftUp, 700, 500}});
}

// Both moves are judged against (200, 200), as a held-back move does not become the new reference.
// The second one, 5 pixels off in y, shows that the limit itself still counts as a tremble;
// measured from (204, 197) it would be 8 pixels and pass.
TEST_F(Mouse, SmallTremblesNeverMoveTheCursor) {
    Make(kMouseTouch);
    Down(200, 200, 1000);
    MoveTo(204, 197, 1010);
    MoveTo(199, 205, 1020);
    for (const INPUT& input : system.All()) {
        EXPECT_EQ(200 * 65536 / 1024, input.mi.dx);
        EXPECT_EQ(200 * 65536 / 768, input.mi.dy);
    }
}

TEST_F(Mouse, Mode4TapClicksOnlyAfterClickTimeOnTheNextTick) {
    Make(kMouseTapAndScroll);
    Down(100, 100, 1000);
    Up(100, 100, 1050);
    system.batches.clear();
    TickUntil(1500);  // exactly 500 ms: not yet
    EXPECT_TRUE(system.batches.empty());
    TickUntil(1510);
    ExpectInputs(system.All(), {{kLeftDown, 100, 100}, {kLeftUp, 100, 100}});
    // In this mode the tick that clicks also arms the focus return.
    EXPECT_TRUE(mouse->IsFocusReturnPending());
}

// The first tap sends no button input. The second touch presses at 1150 and its release 50 ms
// later adds up, down, up, all at the first tap's point although the finger was at (105, 102).
TEST_F(Mouse, Mode4SecondTapInTimeIsADoubleClick) {
    Make(kMouseTapAndScroll);
    Down(100, 100, 1000);
    Up(100, 100, 1050);
    system.now = 1100;
    mouse->OnTimer();
    system.batches.clear();
    Down(105, 102, 1150);
    Up(105, 102, 1200);
    ExpectInputs(system.All(),
                 {{kLeftDown, 100, 100}, {kLeftUp, 100, 100}, {kLeftDown, 100, 100}, {kLeftUp, 100, 100}});
    // Runs well past the 500 ms of both touches to show that nothing is still waiting.
    TickUntil(2000);  // no late single click
    EXPECT_EQ(4u, system.All().size());
}

TEST_F(Mouse, Mode4SwipeScrollsByTheMovementTimesScrollSpeed) {
    Make(kMouseTapAndScroll);
    Down(400, 400, 1000);
    MoveTo(400, 300, 1020);  // up by 100: beyond the tolerance, scrolls
    MoveTo(380, 290, 1040);  // 10 up, 20 left: horizontal
    Up(380, 290, 1060);
    const auto all = system.All();
    // The cursor move of the touch-down and two wheel events; the release of a scroll sends
    // nothing.
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_WHEEL), all[1].mi.dwFlags);
    EXPECT_EQ(-300, static_cast<LONG>(all[1].mi.mouseData));  // moving up scrolls down
    EXPECT_EQ(static_cast<DWORD>(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_HWHEEL), all[2].mi.dwFlags);
    // The horizontal distance is -20; times the speed of 3 and negated, that is 60.
    EXPECT_EQ(60, static_cast<LONG>(all[2].mi.mouseData));
}

TEST_F(Mouse, Mode4SmallMoveKeepsTheTap) {
    Make(kMouseTapAndScroll);
    Down(100, 100, 1000);
    MoveTo(115, 100, 1020);  // beyond the jitter, within the tolerance
    Up(115, 100, 1040);
    TickUntil(1600);
    // The last batch is the tick's click, at the touch-down point and not at (115, 100).
    ExpectInputs(system.batches.back(), {{kLeftDown, 100, 100}, {kLeftUp, 100, 100}});
}

TEST_F(Mouse, Mode4ReleaseFarFromTheStartEndsTheTouchAndTheNextOneCounts) {
    Make(kMouseTapAndScroll);
    Down(100, 100, 1000);
    Up(400, 300, 1020);  // a flick: no move record between
    TickUntil(1600);
    // The touch ended 300 pixels away, so no click may come, not even from a later tick.
    for (const INPUT& input : system.All()) EXPECT_EQ(0u, input.mi.dwFlags & MOUSEEVENTF_LEFTDOWN);
    system.batches.clear();
    Down(600, 500, 2000);  // the next touch starts afresh
    Up(600, 500, 2050);
    TickUntil(2600);
    // The first touch's focus return may still run out here, but it uses SetCursorPos and
    // FocusWindow and so does not appear among the inputs.
    ExpectInputs(system.All(), {{kMove, 600, 500}, {kLeftDown, 600, 500}, {kLeftUp, 600, 500}});
}

TEST_F(Mouse, Mode5TapClicksAfterClickDelayAndTapHoldDrags) {
    Make(kMousePad);
    Down(50, 50, 1000);
    Up(50, 50, 1050);
    // 200 ms after the touch-down is not yet more than the delay; the tick at 1210 is the first to
    // click.
    TickUntil(1200);
    EXPECT_TRUE(system.batches.empty());
    TickUntil(1210);
    ExpectInputs(system.All(), {{MOUSEEVENTF_LEFTDOWN, 0, 0}, {MOUSEEVENTF_LEFTUP, 0, 0}});

    system.batches.clear();
    Down(50, 50, 3000);
    Up(50, 50, 3050);
    Down(90, 60, 3100);  // within 50 pixels of the tap: press for a drag
    // 60 pixels from the touch-down exceed the move range of 10 and make it a drag. The cursor
    // moves by the record's delta of 12, not by the distance between the points.
    MoveTo(150, 60, 3150, 12, 0);
    Up(150, 60, 3200);
    ExpectInputs(system.All(), {{MOUSEEVENTF_LEFTDOWN, 0, 0}, {MOUSEEVENTF_MOVE, 0, 0}, {MOUSEEVENTF_LEFTUP, 0, 0}});
    EXPECT_EQ(12, system.All()[1].mi.dx);
    EXPECT_FALSE(mouse->IsFocusReturnPending());  // the pad never returns the focus
}

// The three cases are a normal time, a time just over the limit for never, and the switch that
// turns the return off. The countdown runs out in all of them; only what happens then differs.
TEST_F(Mouse, FocusReturnsAfterTheGestureUnlessTurnedOff) {
    struct Case {
        int focusReturnMs;
        BOOL off;
        bool restores;
    } cases[] = {{1000, FALSE, true}, {5010, FALSE, false}, {1000, TRUE, false}};
    for (const Case& c : cases) {
        // Has to precede Make, because only the constructor reads this value from the device
        // profile.
        device.WriteInt(L"MouseCtrl", L"FocusReturn3", c.focusReturnMs);
        system.cursorSets.clear();
        system.focused.clear();
        Make(kMouseTouch, c.off);
        system.cursor = {7, 7};
        Down(100, 100, 1000);
        Up(100, 100, 1050);
        // round(100 x 0.67) = 67 ticks for 1000 ms.
        for (int i = 0; i < 600; ++i) mouse->OnTimer();
        EXPECT_FALSE(mouse->IsFocusReturnPending());
        EXPECT_EQ(c.restores ? 1u : 0u, system.cursorSets.size()) << c.focusReturnMs;
        EXPECT_EQ(c.restores ? 1u : 0u, system.focused.size()) << c.focusReturnMs;
        // True in every case: after a return the focus is away from the touched window, and
        // without one the next scroll still has to choose its window.
        EXPECT_TRUE(mouse->WillRefocusOnWheel());
    }
}

TEST_F(Mouse, SettingsAreWrittenBackAndFocusReturnStoredInTicks) {
    // A value already in the profile must survive the write-back, while the keys not set here must
    // appear with their defaults. The -1 below would show a missing key.
    common.WriteInt(L"MouseCtrl", L"Sensitivity", 9);
    Make(kMouseTouch);
    EXPECT_EQ(9, mouse->GetSettings().sensitivity);
    EXPECT_EQ(200, common.GetInt(L"MouseCtrl", L"DblClickSpeed2", -1));
    EXPECT_EQ(40, common.GetInt(L"MouseCtrl", L"RealMoveLimit2", -1));
    mouse->StoreFocusReturnTime(5020);
    EXPECT_EQ(5020, device.GetInt(L"MouseCtrl", L"FocusReturn3", -1));
    // Below one tick, so it is raised to a single tick and stored as 10 ms.
    mouse->StoreFocusReturnTime(3);
    EXPECT_EQ(10, device.GetInt(L"MouseCtrl", L"FocusReturn3", -1));
}

// Covers two states that hold the button, the first move of a mode 3 drag and a mode 4 drag by the
// second touch. The expected release has no position, as the button is lifted wherever the cursor
// is.
TEST_F(Mouse, ReleaseButtonsLiftsAHeldButton) {
    Make(kMouseTouch);
    Down(100, 100, 1000);
    MoveTo(300, 100, 1050);  // the drag has just pressed the button
    system.batches.clear();
    mouse->ReleaseButtons();
    ExpectInputs(system.All(), {{MOUSEEVENTF_LEFTUP, 0, 0}});

    Make(kMouseTapAndScroll);
    Down(100, 100, 1000);
    Up(100, 100, 1050);
    Down(100, 100, 1100);
    MoveTo(300, 100, 1150);  // the second touch drags
    system.batches.clear();
    mouse->ReleaseButtons();
    ExpectInputs(system.All(), {{MOUSEEVENTF_LEFTUP, 0, 0}});
    EXPECT_EQ(0, mouse->GetState());
    system.batches.clear();
    mouse->ReleaseButtons();  // nothing held any more
    EXPECT_TRUE(system.batches.empty());
}

TEST_F(Mouse, NothingWithoutARecordOrAReferenceSize) {
    // A width of 0 is enough to refuse the touch, even with a valid height.
    CMouseController zero(kMouseTouch, owner, 0, 768, 0, 0, 1024, 768, FALSE, {&common, &device}, &system);
    MouseTouchRecord r = {1, 1, kMotionFirstRecord, 0, 0, 0};
    EXPECT_EQ(0, zero.OnTouch(&r, FALSE));
    EXPECT_EQ(0, zero.OnTouch(nullptr, FALSE));
    EXPECT_TRUE(system.batches.empty());
}

}  // namespace
