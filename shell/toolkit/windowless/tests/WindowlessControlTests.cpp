/*
 * Tests the base windowless control together with its focus manager. Probe logs the overridable
 * calls the base makes, so a test can compare what happened and in which order. Controls holds
 * five probes without a window, for focus, keys, moves and painting; HostedControl puts two into a
 * real window, whose update region and message queue show what reached the host. Tests clear the
 * log or the update region between steps so that each check sees its own step alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "windowless/WindowlessControl.h"

namespace {

// A control that records what the base calls on it.
class Probe : public CWindowlessControl {
public:
    std::vector<std::string> log;
    std::vector<RECT> drawClips;
    bool drawOriginNull = false;
    // Anything but 0 makes Create fail.
    int createResult = 0;

    int OnCreate() override {
        log.push_back("create");
        return createResult;
    }
    void OnDestroy() override { log.push_back("destroy"); }
    void OnSize(int width, int height) override {
        log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnMove(int left, int top, int dx, int dy) override {
        log.push_back("move " + std::to_string(left) + "," + std::to_string(top) + " by " + std::to_string(dx) + "," +
                      std::to_string(dy));
    }
    void InvalidateRect(const RECT* rect, BOOL onlyIfVisible) override {
        log.push_back("invalidate");
        // Passed on after logging, since the hosted tests read the invalidated area from the
        // window itself.
        CWindowlessControl::InvalidateRect(rect, onlyIfVisible);
    }
    void Draw(CDC*, const RECT* clip, const POINT* origin) override {
        drawClips.push_back(*clip);
        drawOriginNull = origin == nullptr;
    }
    size_t Count(const std::string& entry) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const std::string& e : log) n += e == entry;
        return n;
    }
};

// A shown host window that lies off every monitor, so no window manager is involved,
// while Windows still keeps its update region.
class HostWindow : public CWnd {
public:
    HostWindow() {
        CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, nullptr, L"", WS_POPUP | WS_VISIBLE, -5000, -5000, 300, 200,
                 nullptr, nullptr);
        // Showing the window leaves it with an area to paint; dropping it here keeps it out of the
        // first TakeUpdate.
        ValidateRect(m_hWnd, nullptr);
    }
    // The invalidated area since the last call.
    RECT TakeUpdate() {
        // Read before validating, because validating empties the region. With nothing invalidated
        // the result is an empty rectangle.
        RECT r = {};
        ::GetUpdateRect(m_hWnd, &r, FALSE);
        ::ValidateRect(m_hWnd, nullptr);
        return r;
    }
};

// Controls with ids 1.. under one focus manager, without a host window.
class Controls : public ::testing::Test {
protected:
    Controls() {
        for (int i = 0; i < 5; ++i) {
            // c[i] gets id i + 1 and a 10 x 10 square: c[2] has id 3 and covers 20, 0 to 30, 10.
            const RECT r = {10 * i, 0, 10 * i + 10, 10};
            c[i].Create(nullptr, i + 1, &manager, &r);
        }
    }
    // Runs before the members are destroyed. The probes go next and the manager last, as c is
    // declared after it.
    ~Controls() override { manager.RemoveAll(); }
    CWindowlessControlFocusManager manager;
    Probe c[5];
};

TEST_F(Controls, FocusManagerMarksOneControlAndForgetsAllAtOnce) {
    manager.Add(1, &c[0]);  // already there: no second entry
    EXPECT_EQ(nullptr, manager.SetFocusControl(&c[0]));
    EXPECT_EQ(&c[0], manager.SetFocusControl(&c[1]));
    EXPECT_EQ(&c[1], manager.GetFocusControl());
    EXPECT_EQ(nullptr, manager.SetCaptureControl(&c[2]));
    // c[2] was created with id 3; the index and the id differ by one.
    EXPECT_TRUE(manager.IsCaptureId(3));
    EXPECT_FALSE(manager.IsCaptureId(2));
    EXPECT_EQ(&c[2], manager.SetCaptureControl(&c[3]));
    manager.ReleaseCapture();
    EXPECT_FALSE(manager.HasCapture());
    manager.SetCaptureControl(&c[4]);
    manager.RemoveAll();
    EXPECT_EQ(nullptr, manager.GetFocusControl());
    EXPECT_FALSE(manager.HasCapture());
    // Null both because the old focus was forgotten and because c[0] can no longer be marked.
    EXPECT_EQ(nullptr, manager.SetFocusControl(&c[0]));  // no entries any more
}

TEST_F(Controls, CreateRegistersWithTheManagerAndFailsWhenOnCreateDoes) {
    // Create reports the first rectangle neither as a size nor as a move.
    EXPECT_EQ(std::vector<std::string>{"create"}, c[0].log);
    Probe failing;
    failing.createResult = 1;
    const RECT r = {0, 0, 5, 5};
    EXPECT_FALSE(failing.Create(nullptr, 9, &manager, &r));
    // A failed OnCreate is followed by OnDestroy, so an override must cope with being destroyed
    // half created. The id is kept all the same.
    EXPECT_EQ((std::vector<std::string>{"create", "destroy"}), failing.log);
    EXPECT_EQ(9, failing.GetId());
}

TEST_F(Controls, DisablingTheFocusedControlHandsTheFocusToTheFirstNeighbour) {
    Probe& focused = c[0];
    Probe* const L = &c[1];
    Probe* const U = &c[2];
    Probe* const R = &c[3];
    Probe* const D = &c[4];
    // The neighbours are tried in the order left, up, right, down. In the fifth case left is the
    // control itself and is passed over, so right wins; in the last the focus stays on the
    // disabled control.
    struct Case {
        Probe *left, *up, *right, *down;
        CWindowlessControl* expected;
    } cases[] = {
        {L, U, R, D, L}, {nullptr, U, R, D, U}, {nullptr, nullptr, R, D, R},
        {nullptr, nullptr, nullptr, D, D}, {&focused, nullptr, R, nullptr, R},  // never itself
        {nullptr, nullptr, nullptr, nullptr, &focused},                          // nobody to take it
    };
    for (const Case& k : cases) {
        focused.EnableControl(TRUE);
        focused.SetNeighbours(k.left, k.up, k.right, k.down);
        focused.SetFocus();
        ASSERT_TRUE(focused.HasFocus());
        // The result tells whether the control was disabled before, as with the Win32
        // EnableWindow: FALSE here, and TRUE when it is enabled again below.
        EXPECT_FALSE(focused.EnableControl(FALSE));  // it was enabled
        EXPECT_EQ(k.expected, manager.GetFocusControl());
        EXPECT_EQ(k.expected == &focused, focused.HasFocus() != FALSE);
        EXPECT_TRUE(focused.EnableControl(TRUE));
    }
}

TEST_F(Controls, ArrowKeysSkipDisabledNeighboursInTheirDirection) {
    // a <-> b <-> c in a row; b disabled.
    Probe &a = c[0], &b = c[1], &cc = c[2];
    // Just the links that the walk needs are set; a neighbour isn't linked back by itself.
    a.SetNeighbour(CWindowlessControl::kRight, &b);
    b.SetNeighbours(&a, nullptr, &cc, nullptr);
    cc.SetNeighbour(CWindowlessControl::kLeft, &b);
    b.EnableControl(FALSE);
    a.SetFocus();

    // The walk goes from a to b, finds b disabled and goes on to b's own right neighbour, cc. The
    // way back to a uses the left links in the same manner.
    EXPECT_TRUE(a.OnKey(WM_KEYDOWN, VK_RIGHT, 0));
    EXPECT_EQ(&cc, manager.GetFocusControl());
    EXPECT_FALSE(a.HasFocus());
    EXPECT_TRUE(cc.HasFocus());
    EXPECT_TRUE(cc.OnKey(WM_KEYDOWN, VK_LEFT, 0));
    EXPECT_EQ(&a, manager.GetFocusControl());
    // A side without a neighbour: handled, nothing moves.
    EXPECT_TRUE(a.OnKey(WM_KEYDOWN, VK_UP, 0));
    EXPECT_EQ(&a, manager.GetFocusControl());

    struct Case {
        UINT message;
        WPARAM key;
    } ignored[] = {{WM_KEYUP, VK_RIGHT}, {WM_CHAR, VK_RIGHT}, {WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_HOME}};
    // FALSE leaves the key to the caller: only the key-down message of an arrow key is taken.
    for (const Case& k : ignored) EXPECT_FALSE(a.OnKey(k.message, k.key, 0)) << k.message << " " << k.key;
    EXPECT_EQ(&a, manager.GetFocusControl());
    // The difference from a's empty upper side: a has some neighbour, so it takes every arrow key,
    // while a control with none lets them through.
    EXPECT_FALSE(c[4].OnKey(WM_KEYDOWN, VK_RIGHT, 0));  // no neighbours at all
}

TEST_F(Controls, AWalkOverARingOfDisabledControlsEnds) {
    Probe &a = c[0], &b = c[1], &cc = c[2];
    a.SetNeighbour(CWindowlessControl::kRight, &b);
    b.SetNeighbours(&a, nullptr, &cc, nullptr);
    // Both b and cc are disabled and name each other on the right, so a walk to the right that
    // kept no track of its steps would go round for ever.
    cc.SetNeighbours(&a, nullptr, &b, nullptr);  // leads back to b
    b.EnableControl(FALSE);
    cc.EnableControl(FALSE);
    a.SetFocus();
    // Asking the disabled b for the focus must return, with a holding it before and after.
    EXPECT_EQ(&a, b.SetFocus());
    EXPECT_EQ(&a, manager.GetFocusControl());
    EXPECT_TRUE(a.HasFocus());
}

TEST_F(Controls, MoveControlReportsASizeOrAMoveNeverBoth) {
    Probe& p = c[0];  // at 0, 0, 10 x 10
    p.log.clear();
    // Position and size both change here, yet only the size is reported; an override of OnSize
    // can't count on an OnMove as well.
    p.MoveControl(5, 6, 20, 30, FALSE);
    EXPECT_EQ(std::vector<std::string>{"size 20x30"}, p.log);
    p.log.clear();
    // Same size, so it is a move: 8 - 5 = 3 across and 16 - 6 = 10 down. The TRUE asks for the
    // invalidation that follows it.
    p.MoveControl(8, 16, 20, 30, TRUE);
    EXPECT_EQ((std::vector<std::string>{"move 8,16 by 3,10", "invalidate"}), p.log);
    p.log.clear();
    p.MoveControl(8, 16, 20, 30, FALSE);
    // An unchanged rectangle reports nothing.
    EXPECT_TRUE(p.log.empty());

    Probe& child = c[1];
    c[2].MoveControl(10, 20, 50, 50, FALSE);
    child.SetParentControl(&c[2]);
    // A child's position is relative to its parent, while GetRect answers in the host's
    // coordinates: 10 + 5 = 15 and 20 + 5 = 25, with the right edge at 15 + 10 = 25.
    child.MoveControl(5, 5, 10, 10, FALSE);
    RECT r = {};
    child.GetRect(&r);
    EXPECT_EQ(15, r.left);
    EXPECT_EQ(25, r.top);
    EXPECT_EQ(25, r.right);
}

TEST_F(Controls, SetTextInvalidatesOnlyOnAChange) {
    Probe& p = c[0];
    p.log.clear();
    p.SetText(L"Volume");
    p.SetText(L"Volume");
    EXPECT_EQ(1u, p.Count("invalidate"));
    // Null is stored as an empty text. That is a change from "Volume", but the empty string set
    // afterwards is not.
    p.SetText(nullptr);
    EXPECT_EQ(CString(), p.GetText());
    EXPECT_EQ(2u, p.Count("invalidate"));
    p.SetText(L"");
    EXPECT_EQ(2u, p.Count("invalidate"));
}

TEST_F(Controls, TouchesGoOnlyToTheCapturingControlWhileOneCaptures) {
    // With no capture both conditions have to hold. Once a control captures, its own answer is
    // TRUE whatever they are, and the others' is FALSE.
    EXPECT_TRUE(c[0].MayTakeTouch(TRUE, TRUE));
    EXPECT_FALSE(c[0].MayTakeTouch(FALSE, TRUE));
    EXPECT_FALSE(c[0].MayTakeTouch(TRUE, FALSE));
    manager.SetCaptureControl(&c[1]);
    EXPECT_FALSE(c[0].MayTakeTouch(TRUE, TRUE));
    EXPECT_TRUE(c[1].MayTakeTouch(FALSE, FALSE));
}

TEST_F(Controls, PaintDrawsThePartInsideTheClipBox) {
    SurfaceDC target(100, 100);
    Probe& p = c[0];
    p.MoveControl(10, 10, 40, 30, FALSE);
    p.Paint(target.dc());
    ASSERT_EQ(1u, p.drawClips.size());
    // MoveControl takes a width and a height, so the edges are 10 + 40 = 50 and 10 + 30 = 40.
    EXPECT_EQ((RECT{10, 10, 50, 40}), p.drawClips[0]);
    EXPECT_TRUE(p.drawOriginNull);

    HRGN clip = CreateRectRgn(0, 0, 20, 20);
    // The DC takes a copy of the region, which is why the same handle can be changed, selected
    // again and then deleted before the last paint.
    SelectClipRgn(target.dc()->GetSafeHdc(), clip);
    p.Paint(target.dc());
    ASSERT_EQ(2u, p.drawClips.size());
    // The clip box 0, 0 to 20, 20 cuts the control's 10, 10 to 50, 40 down to this overlap.
    // Without an overlap Draw isn't called at all.
    EXPECT_EQ((RECT{10, 10, 20, 20}), p.drawClips[1]);
    SetRectRgn(clip, 60, 60, 80, 80);  // no overlap
    SelectClipRgn(target.dc()->GetSafeHdc(), clip);
    DeleteObject(clip);
    p.Paint(target.dc());
    EXPECT_EQ(2u, p.drawClips.size());
    // A null DC just has to return.
    p.Paint(nullptr);
}

// With a host window: show state, invalidation, capture and notifications.
class HostedControl : public ::testing::Test {
protected:
    HostedControl() {
        const RECT r = {10, 20, 60, 50};
        control.Create(&host, 7, &manager, &r);
        other.Create(&host, 8, &manager, &r);
        // Drops whatever creating the two controls invalidated.
        host.TakeUpdate();
    }
    ~HostedControl() override { manager.RemoveAll(); }
    HostWindow host;
    CWindowlessControlFocusManager manager;
    Probe control, other;
};

TEST_F(HostedControl, ShowControlAnswersWhetherItWasVisibleAndInvalidatesOnAChange) {
    ASSERT_TRUE(host.IsWindow());
    // The result is the visibility before the command, as with the Win32 ShowWindow. What counts
    // as a change is the command, not the visibility: SW_SHOWNA after SW_SHOW invalidates although
    // the control was visible, and only its repetition does not.
    struct Step {
        int command;
        BOOL result;
        bool visible, invalidated;
    } steps[] = {
        {SW_HIDE, TRUE, false, true},   // hiding is drawn too
        {SW_HIDE, FALSE, false, false},
        {SW_SHOW, FALSE, true, true},
        {SW_SHOWNA, TRUE, true, true},
        {SW_SHOWNA, TRUE, true, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.result, control.ShowControl(s.command)) << s.command;
        EXPECT_EQ(s.visible, control.IsVisible() != FALSE);
        const RECT update = host.TakeUpdate();
        EXPECT_EQ(s.invalidated, !IsRectEmpty(&update)) << s.command;
        if (s.invalidated) {
            EXPECT_EQ((RECT{10, 20, 60, 50}), update);
        }
    }
    control.ShowControl(SW_HIDE);
    host.TakeUpdate();
    control.Invalidate(TRUE);  // only if visible: nothing
    RECT update = host.TakeUpdate();
    EXPECT_TRUE(IsRectEmpty(&update));
    // FALSE invalidates the area even though the control is still hidden.
    control.Invalidate(FALSE);
    update = host.TakeUpdate();
    EXPECT_FALSE(IsRectEmpty(&update));

    Probe orphan;  // no host window
    // Without a host window the command is refused and the control stays visible.
    EXPECT_FALSE(orphan.ShowControl(SW_HIDE));
    EXPECT_TRUE(orphan.IsVisible());
    EXPECT_EQ(nullptr, orphan.SetCapture());
}

TEST_F(HostedControl, HidingOrDisablingTheCapturingControlReleasesTheCapture) {
    EXPECT_EQ(nullptr, control.SetCapture());
    // The control has no window of its own, so the host's window takes the mouse capture and the
    // manager remembers for which control.
    EXPECT_EQ(host.m_hWnd, GetCapture());
    EXPECT_TRUE(manager.IsCaptureId(7));
    other.ShowControl(SW_HIDE);  // not the capturing one
    EXPECT_TRUE(manager.IsCaptureId(7));
    control.ShowControl(SW_HIDE);
    EXPECT_FALSE(manager.HasCapture());
    // The thread's capture must go along with the manager's mark, or the host would keep receiving
    // the mouse for nobody.
    EXPECT_EQ(nullptr, GetCapture());

    control.ShowControl(SW_SHOW);
    control.SetCapture();
    // The capture can pass straight from one control to another; the one that loses it is
    // returned.
    EXPECT_EQ(&control, other.SetCapture());
    EXPECT_TRUE(manager.IsCaptureId(8));
    other.EnableControl(FALSE);
    EXPECT_FALSE(manager.HasCapture());
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(HostedControl, ChangesReachTheHostAsItsMessageOrAsAnInvalidation) {
    const UINT notify = WM_APP + 77;
    control.NotifyChanged(notify);
    MSG msg = {};
    // Found in the queue, so the message is posted and not sent. The filter on one number leaves
    // other messages where they are.
    ASSERT_TRUE(PeekMessageW(&msg, host.m_hWnd, notify, notify, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_EQ(0, msg.lParam);
    RECT update = host.TakeUpdate();
    EXPECT_TRUE(IsRectEmpty(&update));  // never both

    // Message 0 means that the host has none, and the control's area is invalidated instead.
    control.NotifyChanged(0);
    EXPECT_FALSE(PeekMessageW(&msg, host.m_hWnd, notify, notify, PM_REMOVE));
    update = host.TakeUpdate();
    EXPECT_EQ((RECT{10, 20, 60, 50}), update);
}

}  // namespace
