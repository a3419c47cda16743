/*
 * Pins down the remote keypad in three steps: where its buttons, tabs and strip lie, which command
 * a button id stands for and when it is grey, and what a touch sets off. The touch tests feed
 * CRemoteKeypadInput one phase at a time and compare the calls it makes on a recording
 * IRemoteKeypadActions, in order. A pressed key also stays pending inside the input object until
 * TakePendingKey, so the steps within a test depend on those before them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "itemserver/ItemCommands.h"
#include "remote/RemoteKeypad.h"

// Sits in the global namespace, where RECT is declared, so that argument-dependent lookup finds it
// from inside EXPECT_EQ; in the unnamed namespace below it would stay hidden from the library's
// templates.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

namespace {

// Buttons are 182 by 174 but rows are only 144 apart: the first row ends at 281 and the second
// starts at 251, so neighbours share 30 pixels.
TEST(RemoteKeypadLayout, ThreeBlocksOfOverlappingButtons) {
    const RemoteKeypadLayout one = LayoutRemoteKeypad(1.0);
    EXPECT_EQ(one.buttons[0], (RECT{3, 107, 185, 281}));
    EXPECT_EQ(one.buttons[5], (RECT{3, 251, 185, 425}));       // second row of block 1
    EXPECT_EQ(one.buttons[20], (RECT{798, 107, 980, 281}));    // block 2
    EXPECT_EQ(one.buttons[39], (RECT{1439, 539, 1621, 713}));  // block 3, last row, second column
    EXPECT_EQ(one.tabs[2], (RECT{1501, 27, 1597, 113}));
    EXPECT_EQ(one.dragStripHeight, 100);

    // An odd coordinate shows the rounding: 3, 107, 185 and 281 halve to 1.5, 53.5, 92.5 and
    // 140.5, which become 2, 54, 93 and 141.
    const RemoteKeypadLayout half = LayoutRemoteKeypad(0.5);
    EXPECT_EQ(half.buttons[0], (RECT{2, 54, 93, 141}));  // halves round up
    EXPECT_EQ(half.dragStripHeight, 50);
}

// Ids just outside 1 to 40 give command 0 and do not index past the table.
TEST(RemoteKeypad, ButtonsAndTheMapOrder) {
    EXPECT_EQ(GetCommandCode(8), 2);  // Play
    EXPECT_EQ(GetCommandCode(17), 20);
    EXPECT_EQ(GetCommandCode(0), 0);
    EXPECT_EQ(GetCommandCode(41), 0);
    const std::vector<int>& order = RcKeypadOrder();
    ASSERT_EQ(order.size(), 40u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 8), (std::vector<int>{34, 17, 35, 18, 1, 36, 19, 2}));
    EXPECT_EQ(order.back(), 16);
}

TEST(RemoteKeypad, ForegroundApplicationGreysOutWhatItDoesNotTake) {
    // Keyed by command code, not by button id: Play is button 8 but is looked up as 2.
    std::map<int, int> flags = {{2, 1}, {16, 2}, {17, 2}};
    // Captures by reference, so the later change to flags is seen. A code without an entry counts
    // as 0, and count() keeps the lookup from inserting one.
    auto flagOf = [&flags](int code) { return flags.count(code) ? flags[code] : 0; };
    struct {
        int id;
        bool companion;
        bool disabled;
    } cases[] = {
        {8, false, false},   // Play: its flag is set
        {9, false, true},    // Pause: flag 0
        {17, false, false},  // arrows always work
        {24, false, false},  // so do the volume buttons
        {40, false, true},   // Timer never does
        {25, false, false},  // CH+ with both page flags at 2
        {27, true, true},    // never with the companion program in front
    };
    for (const auto& c : cases) EXPECT_EQ(IsRcButtonDisabled(c.id, c.companion, flagOf), c.disabled) << c.id;
    // Code 16 is still at 2, so one page flag out of place is enough to grey CH+ out.
    flags[17] = 1;
    EXPECT_TRUE(IsRcButtonDisabled(25, false, flagOf));
}

// Turns each callback into a short word, so that one comparison checks which calls were made and
// in what order. The drag points are dropped: only the calls themselves are compared.
class RecordingKeypadActions : public IRemoteKeypadActions {
public:
    void PostButton(int id, bool pressed) override { Add((pressed ? "down " : "up ") + std::to_string(id)); }
    void BeginDrag(POINT) override { Add("begin"); }
    void DragTo(POINT) override { Add("drag"); }
    void EndDrag() override { Add("end"); }
    void OpenPage(int menuId) override { Add("open " + std::to_string(menuId)); }
    void Redraw() override { Add("redraw"); }
    // Moving the log out leaves it empty, so the next touch reports its own calls only.
    std::vector<std::string> Take() { return std::move(log); }

private:
    void Add(std::string s) { log.push_back(std::move(s)); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class RemoteKeypadInputTest : public ::testing::Test {
protected:
    // Phases are 0 for down, 1 for move and 2 for up. The same point is passed for both positions,
    // and the calls made by this one touch come back.
    Log Touch(int phase, int x, int y) {
        keypad.OnTouch({x, y}, {x, y}, phase, actions);
        return actions.Take();
    }
    CRemoteKeypadInput keypad{LayoutRemoteKeypad(1.0)};
    RecordingKeypadActions actions;
};

// A tap button sends nothing on the way down, only "down 8" at the release, and no "up" follows:
// the key stays pending instead. As the test has not taken it yet, the second tap falls inside the
// window.
TEST_F(RemoteKeypadInputTest, QuickTapPressesAtTheReleaseAndASecondTapInsideTheWindowIsSwallowed) {
    EXPECT_EQ(Touch(0, 400, 330), Log{"redraw"});  // Play
    EXPECT_EQ(Touch(2, 405, 335), (Log{"down 8", "redraw"}));
    EXPECT_EQ(keypad.GetPendingKey(), 8);

    EXPECT_EQ(Touch(0, 400, 330), Log{"redraw"});
    EXPECT_EQ(Touch(2, 400, 330), Log{});  // swallowed: drawn pressed until the next touch
    EXPECT_EQ(keypad.GetPressed(), 8);
    EXPECT_EQ(keypad.TakePendingKey(), 8);
    // Taking the key clears it, so a second take gives 0.
    EXPECT_EQ(keypad.TakePendingKey(), 0);
}

// Tap buttons act at the release and can be given up by sliding off; a holding button has already
// sent its "down", so its "up" must follow wherever the finger ends, or the key would stay down.
TEST_F(RemoteKeypadInputTest, SlidingOffCancelsATapButNotAHeldButton) {
    Touch(0, 400, 330);
    EXPECT_EQ(Touch(1, 400, 600), Log{"redraw"});
    EXPECT_EQ(Touch(2, 400, 330), Log{"redraw"});  // back over it: nothing is sent
    EXPECT_EQ(keypad.GetPendingKey(), 0);

    EXPECT_EQ(Touch(0, 850, 330), (Log{"redraw", "down 17"}));  // Left holds
    EXPECT_EQ(Touch(1, 100, 700), Log{});
    EXPECT_EQ(Touch(2, 100, 700), (Log{"up 17", "redraw"}));
}

TEST_F(RemoteKeypadInputTest, OverlapsGreyButtonsTabsAndStrip) {
    // Both buttons contain this point, and the one with the lower id takes the touch.
    Touch(0, 480, 150);  // the overlap of App launcher (1) and Task switcher (2)
    EXPECT_EQ(keypad.GetPressed(), 1);
    Touch(2, 480, 150);
    // Ends the tap's window, so that the touches below are not judged against a key still pending.
    keypad.TakePendingKey();

    keypad.SetDisabled(8, true);
    EXPECT_EQ(Touch(0, 400, 330), Log{});
    EXPECT_EQ(keypad.GetPressed(), kRcPressedNone);
    Touch(2, 400, 330);

    // A tab opens its page at the release, not at the touch. These points are also above y 100,
    // the strip's height, yet no drag begins: tabs come before the strip.
    EXPECT_EQ(Touch(0, 1350, 50), Log{"redraw"});
    EXPECT_EQ(Touch(2, 1350, 50), (Log{"open " + std::to_string(kMenuTextInput), "redraw"}));
    Touch(0, 1450, 50);
    EXPECT_EQ(Touch(2, 1450, 50), (Log{"open " + std::to_string(kMenuTouchPad), "redraw"}));
    Touch(0, 1550, 50);
    EXPECT_EQ(Touch(2, 1550, 50), Log{"redraw"});  // its own tab

    EXPECT_EQ(Touch(0, 600, 50), Log{"begin"});
    EXPECT_EQ(Touch(1, 600, 80), Log{"drag"});
    EXPECT_EQ(Touch(2, 600, 80), (Log{"end", "redraw"}));
}

}  // namespace
