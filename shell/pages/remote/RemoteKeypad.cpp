/*
 * Turns touches on the remote-control page into button presses, tab changes and drags, and works
 * out where each button lies and whether it is grey. One table, indexed by button id, links an id
 * to its rectangle, hold flag and command code. A touch-down goes through HitTest, and the result,
 * kept in m_nPressed, decides what the later moves and the release mean. Hold buttons post press
 * and release as they happen. Tap buttons post only the press and leave the id in m_nPendingKey
 * until TakePendingKey hands it out for the release.
 */
#include "remote/RemoteKeypad.h"

#include <algorithm>

#include "itemserver/ItemCommands.h"

namespace {

// FindRcButton indexes this table by id - 1, so rows must stay in id order without gaps. The
// second column is a permutation of 0 to 39, so no two buttons share a rectangle. Command codes
// may repeat: ids 22 and 25 both send 16, ids 23 and 27 both send 17.
const RcButtonEntry kButtons[kRcButtonCount] = {
    {1, 2, 30142, false, 26},   {2, 3, 30145, false, 27},   {3, 4, 30148, false, 44},
    {4, 9, 30151, false, 45},   {5, 0, 30157, false, 43},   {6, 5, 30160, false, 13},
    {7, 6, 30163, false, 14},   {8, 7, 30166, false, 2},    {9, 12, 30178, false, 3},
    {10, 8, 30169, false, 4},   {11, 11, 30175, true, 7},   {12, 13, 30181, false, 8},
    {13, 10, 30172, false, 5},  {14, 14, 30184, false, 6},  {15, 20, 30187, true, 23},
    {16, 22, 30190, true, 25},  {17, 23, 30193, true, 20},  {18, 25, 30196, true, 21},
    {19, 21, 30199, true, 18},  {20, 27, 30202, true, 19},  {21, 24, 30205, false, 22},
    {22, 28, 30208, true, 16},  {23, 26, 30211, true, 17},  {24, 32, 30220, true, 10},
    {25, 33, 30229, true, 16},  {26, 34, 30268, true, 11},  {27, 35, 30232, true, 17},
    {28, 15, 30235, false, 40}, {29, 16, 30238, false, 41}, {30, 17, 30241, false, 42},
    {31, 18, 30244, false, 37}, {32, 19, 30247, false, 38}, {33, 29, 30250, false, 31},
    {34, 30, 30253, false, 32}, {35, 31, 30256, false, 33}, {36, 38, 30262, false, 39},
    {37, 39, 30259, false, 34}, {38, 1, 30265, false, 15},  {39, 36, 30271, false, 12},
    {40, 37, 30274, false, 28},
};

enum : int { kDown = 0, kMove = 1, kUp = 2 };

}  // namespace

const RcButtonEntry* FindRcButton(int id) { return id >= 1 && id <= kRcButtonCount ? &kButtons[id - 1] : nullptr; }

int GetCommandCode(int id) {
    const RcButtonEntry* button = FindRcButton(id);
    return button ? button->commandCode : 0;
}

const std::vector<int>& RcKeypadOrder() {
    // Sorted once, on the first call. Residue 0 leads with 34, 17, then residue 1 gives 35, 18, 1,
    // then 36, 19, 2 and so on.
    static const std::vector<int> order = [] {
        std::vector<int> ids;
        for (int id = 1; id <= kRcButtonCount; ++id) ids.push_back(id);
        // Ascending by id modulo 17; among equal residues the higher id first.
        std::sort(ids.begin(), ids.end(), [](int a, int b) {
            return a % 17 != b % 17 ? a % 17 < b % 17 : a > b;
        });
        return ids;
    }();
    return order;
}

RemoteKeypadLayout LayoutRemoteKeypad(double scale) {
    struct Block {
        int base, columns, left;
    };
    const Block blocks[3] = {{0, 5, 3}, {20, 3, 798}, {32, 2, 1285}};
    RemoteKeypadLayout layout;
    // Rectangles are 182 by 174 design units but only 154 by 144 apart, so neighbours overlap by
    // 28 and 30 units; RcKeypadOrder settles who gets a touch there. Index 26 falls in the second
    // block with local 6, column 0, row 2, which gives left 798 and top 107 + 288 = 395.
    for (int index = 0; index < kRcButtonCount; ++index) {
        const Block& block = index >= 32 ? blocks[2] : index >= 20 ? blocks[1] : blocks[0];
        const int local = index - block.base;
        const int left = block.left + (local % block.columns) * 154;
        const int top = 107 + (local / block.columns) * 144;
        layout.buttons[index] = ScaleDesignRect(left, top, left + 182, top + 174, scale);
    }
    layout.tabs[0] = ScaleDesignRect(1309, 27, 1406, 113, scale);
    layout.tabs[1] = ScaleDesignRect(1406, 27, 1501, 113, scale);
    layout.tabs[2] = ScaleDesignRect(1501, 27, 1597, 113, scale);
    layout.dragStripHeight = ScaleDesignValue(100, scale);
    return layout;
}

bool IsRcButtonDisabled(int id, bool companionInFront, const std::function<int(int)>& flagOf) {
    switch (id) {
    case 1: case 2: case 5: case 17: case 18: case 19: case 20: case 24: case 26: case 39:
        return false;  // local actions and the arrows work with every application
    case 40:
        return true;
    case 25:
    case 27:
        // Channel up and down: never for the companion program, else only when the
        // application takes both page commands.
        return companionInFront || !(flagOf(16) == 2 && flagOf(17) == 2);
    default:
        return flagOf(GetCommandCode(id)) == 0;
    }
}

// The id must be 1 to 40, never one of the special press states: HitTest passes ids from
// RcKeypadOrder, and OnTouch gets here only after ruling out the strip and the tabs.
const RECT& CRemoteKeypadInput::ButtonRect(int id) const { return m_layout.buttons[FindRcButton(id)->rectIndex]; }

void CRemoteKeypadInput::SetDisabled(int id, bool disabled) {
    if (id >= 1 && id <= kRcButtonCount) m_disabled[id] = disabled;
}

bool CRemoteKeypadInput::IsDisabled(int id) const { return id >= 1 && id <= kRcButtonCount && m_disabled[id]; }

int CRemoteKeypadInput::TakePendingKey() {
    const int key = m_nPendingKey;
    // Cleared on reading, so a release is handed out once and OnTouch accepts the next tap.
    m_nPendingKey = 0;
    return key;
}

int CRemoteKeypadInput::HitTest(POINT page, IRemoteKeypadActions& actions) {
    // Tabs are tested before the strip and the buttons because they overlap both: they span 27 to
    // 113 in design units, the strip ends at 100 and the buttons begin at 107.
    for (int i = 0; i < 3; ++i) {
        if (!PtInRect(&m_layout.tabs[i], page)) continue;
        if (i != m_nSelectedTab) actions.Redraw();
        m_nSelectedTab = i;
        return kRcPressedFirstTab + i;
    }
    if (page.y < m_layout.dragStripHeight) return kRcPressedDragStrip;
    for (int id : RcKeypadOrder()) {
        // A grey button is passed over rather than ending the search, so in an overlap the touch
        // falls to an enabled neighbour.
        if (!m_disabled[id] && PtInRect(&ButtonRect(id), page)) {
            actions.Redraw();
            return id;
        }
    }
    return kRcPressedNone;
}

void CRemoteKeypadInput::OnTouch(POINT page, POINT touch, int phase, IRemoteKeypadActions& actions) {
    // Only a touch-down is hit-tested; a move or release belongs to whatever was pressed then,
    // even if the button has been greyed since.
    if (phase == kDown) m_nPressed = HitTest(page, actions);
    const bool up = phase == kUp;
    const int pressed = m_nPressed;

    if (pressed == kRcPressedDragStrip) {
        if (phase == kDown) actions.BeginDrag(touch);
        else if (phase == kMove) actions.DragTo(touch);
        else actions.EndDrag();
    } else if (pressed >= kRcPressedFirstTab) {
        if (up && pressed == kRcPressedFirstTab) actions.OpenPage(kMenuTextInput);
        if (up && pressed == kRcPressedFirstTab + 1) actions.OpenPage(kMenuTouchPad);
    } else if (pressed != kRcPressedNone && FindRcButton(pressed)->hold) {
        // Held until the release, wherever the touch has gone meanwhile.
        if (phase == kDown) actions.PostButton(pressed, true);
        else if (up) actions.PostButton(pressed, false);
    } else if (pressed != kRcPressedNone) {
        // Tested against the button's whole rectangle, so sliding into the part shared with a
        // neighbour keeps the press. Once cancelled, it does not come back when the finger
        // returns.
        const bool inside = PtInRect(&ButtonRect(pressed), page) != FALSE;
        if (!up && !inside) {
            m_nPressed = kRcPressedNone;  // slid off: the press is cancelled
            actions.Redraw();
        } else if (up && inside) {
            // A tap while the last tap's release is still due is swallowed.
            if (m_nPendingKey) return;
            actions.PostButton(pressed, true);
            m_nPendingKey = pressed;
        }
    }
    if (up) {
        m_nPressed = kRcPressedNone;
        actions.Redraw();
    }
}
