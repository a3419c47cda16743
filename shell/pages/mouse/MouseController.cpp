/*
 * Turns touch records into clicks, drags, right clicks and wheel input with one state machine
 * shared by three touch modes. OnTouch sorts a record into start, move or up, flattens small
 * trembles and passes it to the mode's handler, which sends input through the IMouseSystem and
 * advances m_nState. OnTimer works beside it: it clicks the taps that modes 4 and 5 leave pending
 * and counts down the focus return that modes 3 and 4 arm. A touch has to begin with a start
 * record, and the tick has to keep running, or pending taps never become clicks.
 */
#include "mouse/MouseController.h"

#include <cstdlib>

#include "classlib/Rounding.h"
#include "profile/XmlProfile.h"

namespace {

constexpr DWORD kAbsoluteMove = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;  // 0x8001
// Compared in whole 10 ms ticks, so 5009 ms still counts as 500 and returns, while 5010 ms gives
// 501 and does not.
constexpr int kNeverReturnTicks = 500;  // a focus-return time above 5000 ms means never

enum TouchKind { kStart, kMove, kUp };

// Gesture states.
enum : int {
    // Has to stay 0, because the header starts m_nState with a literal 0.
    kIdle = 0,
    kTapDown = 1,          // mode 4, 5: a touch that may be a tap
    kClickPending = 2,     // mode 4: a tap waits for the click
    // Entered together with a sent LEFTDOWN, so leaving it needs a LEFTUP.
    kSecondDown = 3,       // the button is down for a double click or drag
    kDragging = 4,
    kScrolling = 5,
    kPressed = 7,          // mode 3: a touch that may be a click
    kDragStarted = 8,      // mode 3: the left button drags
    kLongPress = 9,        // a press that becomes a right click
    kPadTapPending = 10,   // mode 5: a tap waits for the click
};

class RealMouseSystem : public IMouseSystem {
public:
    void SendInput(const std::vector<INPUT>& inputs) override {
        // One call for the whole batch keeps other input from slipping in between the down and the
        // up of a click.
        if (!inputs.empty())
            ::SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
    }
    DWORD Now() override { return GetTickCount(); }
    POINT GetCursorPos() override {
        POINT p = {0, 0};
        ::GetCursorPos(&p);
        return p;
    }
    void SetCursorPos(POINT p) override { ::SetCursorPos(p.x, p.y); }
    HWND GetForegroundWindow() override { return ::GetForegroundWindow(); }
    bool IsWindow(HWND window) override { return ::IsWindow(window) != 0; }
    void FocusWindow(HWND window, HWND owner) override {
        const DWORD target = GetWindowThreadProcessId(window, nullptr);
        const DWORD own = GetWindowThreadProcessId(owner, nullptr);
        // SetFocus works only on windows that share the calling thread's input queue, so the two
        // threads are joined for the call. A thread cannot be attached to itself, hence the
        // comparison first.
        const bool attach = target != own && AttachThreadInput(target, own, TRUE);
        SetForegroundWindow(window);
        SetFocus(window);
        // Detaches only what was attached here; otherwise both threads would go on sharing one
        // input queue.
        if (attach) AttachThreadInput(target, own, FALSE);
    }
    HWND WindowFromPoint(POINT p) override { return ::WindowFromPoint(p); }
};

// Without a profile the default is used, so the controller also works with null profiles.
int ReadInt(CXmlProfile* profile, LPCWSTR section, LPCWSTR key, int defaultValue) {
    return profile ? profile->GetInt(section, key, defaultValue) : defaultValue;
}

}  // namespace

// One instance lives until the program ends. The controller never deletes its system, and the
// protected destructor of IMouseSystem keeps others from doing so through the interface.
IMouseSystem* GetRealMouseSystem() {
    static RealMouseSystem system;
    return &system;
}

CMouseController::CMouseController(int mode, HWND owner, int referenceWidth, int referenceHeight, int areaX,
                                   int areaY, int areaWidth, int areaHeight, BOOL focusReturnOff,
                                   const MouseProfiles& profiles, IMouseSystem* system)
    : m_nMode(mode),
      m_pSystem(system ? system : GetRealMouseSystem()),
      m_profiles(profiles),
      m_hOwner(owner),
      m_nRefWidth(referenceWidth),
      m_nRefHeight(referenceHeight),
      m_nAreaX(areaX),
      m_nAreaY(areaY),
      m_nAreaWidth(areaWidth),
      m_nAreaHeight(areaHeight),
      m_bFocusReturnOff(focusReturnOff) {
    if (owner) m_dwOwnerThread = GetWindowThreadProcessId(owner, nullptr);
    // Runs in the body because the tolerance is computed from the reference size, which must be
    // set by then.
    ReadCommonSettings(true);
    ReadDeviceSettings();
}

// Reads the click settings and the pad ranges and derives the movement tolerance. With writeBack,
// the value just read is stored again, so a user's value survives and a missing key gets its
// default.
void CMouseController::ReadCommonSettings(bool writeBack) {
    CXmlProfile* common = m_profiles.common;
    struct Key {
        LPCWSTR name;
        int* value;
        int defaultValue;
    } keys[] = {
        {L"ClickSpeed", &m_settings.clickSpeed, 200},
        {L"DblClickSpeed2", &m_settings.dblClickSpeed, 200},
        {L"TouchAndClickDelay", &m_settings.touchAndClickDelay, 200},
        {L"RealMoveLimit2", &m_settings.realMoveLimit, 40},
        {L"Sensitivity", &m_settings.sensitivity, 5},
        {L"LongClickTime", &m_settings.longClickTime, 500},
    };
    for (const Key& k : keys) {
        *k.value = ReadInt(common, L"MouseCtrl", k.name, k.defaultValue);
        // So that every key exists in the profile for the user to change.
        if (writeBack && common) {
            common->WriteInt(L"MouseCtrl", k.name, *k.value);
            common->Save();
        }
    }
    // The pad's keys are only read, never written back.
    m_settings.moveRangeX = ReadInt(common, L"MouseCtrlRel", L"MoveRangeX", 10);
    m_settings.moveRangeY = ReadInt(common, L"MouseCtrlRel", L"MoveRangeY", 10);
    m_settings.tabRangeX = ReadInt(common, L"MouseCtrlRel", L"TabRangeX", 50);
    m_settings.tabRangeY = ReadInt(common, L"MouseCtrlRel", L"TabRangeY", 50);
    m_settings.clickDelay = ReadInt(common, L"MouseCtrlRel", L"ClickDelay", 200);
    if (m_nRefWidth > 0 && m_nRefHeight > 0) {
        // Converts the tolerance from pixels to the scale of Normalise: 40 pixels of a 1024 wide
        // reference give 40 * 65536 / 1024 = 2560. It fits a WORD as long as the limit is smaller
        // than the reference size.
        m_wLimitX = static_cast<WORD>(m_settings.realMoveLimit * 65536 / m_nRefWidth);
        m_wLimitY = static_cast<WORD>(m_settings.realMoveLimit * 65536 / m_nRefHeight);
    }
}

void CMouseController::ReadDeviceSettings() {
    CXmlProfile* device = m_profiles.device;
    const int focusReturn = ReadInt(device, L"MouseCtrl", L"FocusReturn3", 1000);
    // Kept in ticks of 10 ms and at least 1: 1000 ms gives 100, 3 ms gives 1.
    m_settings.focusReturnTicks = focusReturn / 10 < 1 ? 1 : focusReturn / 10;
    m_settings.scrollSpeed = ReadInt(device, L"MouseCtrl", L"ScrollSpeed", 3);
    m_settings.clickTime = ReadInt(device, L"MouseCtrl", L"ClickTime", 500);
    m_settings.useRightClick = ReadInt(device, L"MouseCtrl", L"UseRightClick", 0);
}

// Sends no input and leaves a pending focus return counting down. The device profile is not read
// again, so scroll speed, click time and focus return time keep their values.
void CMouseController::ReloadSettings() {
    m_nState = kIdle;
    m_dwDownTime = 0;
    m_downNorm = {0, 0};
    m_ptDown = {0, 0};
    m_dwLastClickTime = 0;
    m_bHasLastClick = false;
    m_lastClickNorm = {0, 0};
    m_ptPendingPad = {0, 0};
    m_ptLast = {0, 0};
    ReadCommonSettings(false);
}

// Stores the time as it will be used, cut to whole ticks: 1009 ms is written as 1000 and 3 ms as
// 10. A countdown already running keeps its length, but PerformFocusReturn checks the new value
// when it ends.
void CMouseController::StoreFocusReturnTime(int ms) {
    m_settings.focusReturnTicks = ms / 10 < 1 ? 1 : ms / 10;
    if (m_profiles.device) m_profiles.device->WriteInt(L"MouseCtrl", L"FocusReturn3", m_settings.focusReturnTicks * 10);
}

// Maps a pixel of the area to the 65536-step scale that absolute mouse input uses. With a 1024 x
// 768 reference and no offset, (100, 100) becomes (6400, 8533). The product is taken in 64 bits
// because 32768 * 65536 no longer fits an int.
CMouseController::Norm CMouseController::Normalise(int x, int y) const {
    if (m_nRefWidth <= 0 || m_nRefHeight <= 0) return {0, 0};
    return {static_cast<int>((static_cast<long long>(m_nAreaX + x) * 65536) / m_nRefWidth),
            static_cast<int>((static_cast<long long>(m_nAreaY + y) * 65536) / m_nRefHeight)};
}

// Tests a rectangle, not a circle: each axis has its own limit, and a distance equal to the limit
// still counts as near.
bool CMouseController::Within(const Norm& a, const Norm& b) const {
    return std::abs(a.x - b.x) <= m_wLimitX && std::abs(a.y - b.y) <= m_wLimitY;
}

// Moves and presses or releases in one event, so the button acts exactly at the given point. With
// 0 as buttonFlags it is a plain move.
INPUT CMouseController::Absolute(const Norm& at, DWORD buttonFlags) const {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = at.x;
    input.mi.dy = at.y;
    input.mi.dwFlags = kAbsoluteMove | buttonFlags;
    return input;
}

// Carries no position, so the button acts wherever the cursor stands. The pad and ReleaseButtons
// rely on this.
INPUT CMouseController::Buttons(DWORD buttonFlags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = buttonFlags;
    return input;
}

INPUT CMouseController::Relative(int dx, int dy) {
    INPUT input = Buttons(MOUSEEVENTF_MOVE);
    input.mi.dx = dx;
    input.mi.dy = dy;
    return input;
}

// One call makes one batch; inputs that belong together go into the same list.
void CMouseController::Send(std::initializer_list<INPUT> inputs) {
    m_pSystem->SendInput(std::vector<INPUT>(inputs));
}

// While a return is pending the cursor and focus are still where the last gesture left them.
// Keeping the older values makes a quick series of touches return to the state before the first
// one.
void CMouseController::CaptureFocus() {
    if (m_bFocusReturnPending) return;
    m_ptSavedCursor = m_pSystem->GetCursorPos();
    m_hSavedForeground = m_pSystem->GetForegroundWindow();
}

// Calling it again restarts the countdown, so the return waits for the last gesture of a series.
// The default of 100 ticks gives 67, about 670 ms.
void CMouseController::ArmFocusReturn() {
    m_bFocusReturnPending = true;
    m_nFocusCountdown = RoundHalfUpRatio(m_settings.focusReturnTicks * 67LL, 100);  // two thirds, as 0.67
}

void CMouseController::PerformFocusReturn() {
    if (m_settings.focusReturnTicks > kNeverReturnTicks || m_bFocusReturnOff) {
        // The focus stays where the gesture left it, so the next scroll must first focus the
        // window under the finger.
        m_bRefocusOnWheel = true;
        return;
    }
    m_pSystem->SetCursorPos(m_ptSavedCursor);
    // The saved window may have been closed meanwhile; then only the cursor goes back.
    if (m_hOwner && m_hSavedForeground && m_pSystem->IsWindow(m_hSavedForeground)) {
        m_pSystem->FocusWindow(m_hSavedForeground, m_hOwner);
        m_bRefocusOnWheel = true;
    }
}

int CMouseController::OnTouch(const MouseTouchRecord* record, BOOL isUp) {
    if (!record) return 0;
    if ((m_nMode == kMouseTouch || m_nMode == kMouseTapAndScroll) && (m_nRefWidth <= 0 || m_nRefHeight <= 0))
        return 0;
    // A copy, because the tremble filter below overwrites the coordinates.
    MouseTouchRecord r = *record;
    // isUp wins over the state, so a last record is an up even if its state is that of a first
    // record.
    const int kind = isUp ? kUp : (r.state == kMotionFirstRecord ? kStart : kMove);
    // Small trembles of a finger at rest do not move the cursor.
    if (kind != kStart && std::abs(r.x - m_ptLast.x) <= m_settings.sensitivity &&
        std::abs(r.y - m_ptLast.y) <= m_settings.sensitivity) {
        // Both axes must be within the limit. As m_ptLast then stays put, slow drift adds up: from
        // (200, 200) a move to (204, 197) is held back, but (206, 200) gets through with the
        // default of 5. The deltas dx and dy are not filtered, so the pad still receives them.
        r.x = m_ptLast.x;
        r.y = m_ptLast.y;
    }
    switch (m_nMode) {
    case kMouseTouch: TouchMode3(r, kind); break;
    case kMouseTapAndScroll: TouchMode4(r, kind); break;
    case kMousePad: TouchMode5(r, kind); break;
    default: break;
    }
    // Also returned for a mode that no handler takes.
    return 1;
}

// Here the cursor follows the finger at once, but a first touch presses nothing until it has
// proved to be a click, a long press or a drag. A quick second touch presses immediately.
void CMouseController::TouchMode3(const MouseTouchRecord& r, int kind) {
    const Norm point = Normalise(r.x, r.y);
    if (kind == kStart) {
        // The interval runs from the previous release to this touch. m_bHasLastClick keeps the
        // zeroed time and point from passing as a click before there has been one.
        const bool doubleClick = m_bHasLastClick && r.time - m_dwLastClickTime <= static_cast<DWORD>(m_settings.dblClickSpeed) &&
                                 Within(point, m_lastClickNorm);
        if (!doubleClick) {
            CaptureFocus();
            Send({Absolute(point, 0)});
            m_dwDownTime = r.time;
            m_downNorm = point;
            m_nState = kPressed;
        } else {
            // Pressed at the first click's point, not the finger's, because Windows accepts a
            // double click only if both clicks are almost at the same spot.
            Send({Absolute(m_lastClickNorm, MOUSEEVENTF_LEFTDOWN)});
            m_downNorm = m_lastClickNorm;
            m_dwDownTime = m_dwLastClickTime = r.time;
            m_nState = kSecondDown;
        }
        // Jitter is judged against the touch-down point, not the previous touch.
        m_ptLast = {r.x, r.y};
        return;
    }
    if (kind == kMove) {
        if (Within(point, m_downNorm)) {
            Send({Absolute(point, 0)});
            // Time is checked as move records come in. Trembles that OnTouch flattened arrive here
            // too, so a resting finger can still reach the long press.
            if (m_nState == kPressed && r.time - m_dwDownTime > static_cast<DWORD>(m_settings.longClickTime))
                m_nState = kLongPress;
        } else if (m_nState == kPressed || m_nState == kLongPress) {
            // Presses where the finger first landed, so that the drag takes hold of what was under
            // it, and then jumps to the finger.
            Send({Absolute(m_downNorm, MOUSEEVENTF_LEFTDOWN), Absolute(point, 0)});
            m_lastClickNorm = m_downNorm;
            m_dwLastClickTime = r.time;
            m_bHasLastClick = true;
            m_nState = kDragStarted;
        } else {
            Send({Absolute(point, 0)});
            m_nState = kDragging;
        }
        m_ptLast = {r.x, r.y};
        return;
    }
    Norm used = point;
    switch (m_nState) {
    case kPressed:
        // The finger may have slid within the tolerance; the click still goes to the touch-down
        // point.
        used = m_downNorm;
        Send({Absolute(used, MOUSEEVENTF_LEFTDOWN), Absolute(used, MOUSEEVENTF_LEFTUP)});
        break;
    case kLongPress:
        used = m_downNorm;
        Send({Absolute(used, MOUSEEVENTF_RIGHTDOWN), Absolute(used, MOUSEEVENTF_RIGHTUP)});
        break;
    case kSecondDown:
        used = m_lastClickNorm;
        Send({Absolute(used, MOUSEEVENTF_LEFTUP)});
        break;
    default:
        Send({Absolute(used, MOUSEEVENTF_LEFTUP)});
        break;
    }
    m_nState = kIdle;
    // Set after drags and right clicks as well, so a quick touch near their end is also taken as a
    // second click.
    m_dwLastClickTime = r.time;
    m_lastClickNorm = used;
    m_bHasLastClick = true;
    ArmFocusReturn();
}

// A touch may turn into a scroll, so nothing is pressed at first and a tap is left for OnTimer to
// click. A second touch near a waiting tap presses at once and becomes a double click or a drag.
void CMouseController::TouchMode4(const MouseTouchRecord& r, int kind) {
    const Norm point = Normalise(r.x, r.y);
    if (kind == kStart) {
        // The tick measures the waiting tap from here, the touch-down, not from the release.
        m_dwDownTime = r.time;
        m_downNorm = point;
        if (m_nState == kIdle) {
            CaptureFocus();
            Send({Absolute(point, 0)});
            m_nState = kTapDown;
        } else if (m_nState == kClickPending && Within(point, m_lastClickNorm)) {
            Send({Absolute(m_lastClickNorm, MOUSEEVENTF_LEFTDOWN)});
            m_nState = kSecondDown;
        } else {
            m_nState = kIdle;
            return;
        }
        m_ptLast = {r.x, r.y};
        return;
    }
    if (kind == kMove) {
        switch (m_nState) {
        case kTapDown:
        case kLongPress:
            // Even a long press turns into a scroll once the finger leaves the tolerance, which is
            // why the right click is sent only on release.
            if (!Within(point, m_downNorm)) {
                m_nState = kScrolling;
                Scroll(r.x, r.y);
            } else if (m_nState == kTapDown && r.time - m_dwDownTime > static_cast<DWORD>(m_settings.longClickTime)) {
                m_nState = kLongPress;
            }
            // A small move of a tap keeps it a tap.
            break;
        case kSecondDown:
            Send({Absolute(point, 0)});
            // Once it is a drag, release only lifts the button instead of completing a double
            // click.
            if (!Within(point, m_downNorm)) m_nState = kDragging;
            break;
        case kDragging:
            Send({Absolute(point, 0)});
            break;
        case kScrolling:
            Scroll(r.x, r.y);
            break;
        default:
            m_nState = kIdle;
            return;
        }
        // Updated only after Scroll, which measures from the previous point.
        m_ptLast = {r.x, r.y};
        return;
    }
    switch (m_nState) {
    case kTapDown:
        m_ptLast = {r.x, r.y};
        if (Within(point, m_downNorm)) {
            m_lastClickNorm = m_downNorm;  // the tick clicks later
            m_nState = kClickPending;
            // Skips ArmFocusReturn; the tick arms it after the click.
            return;
        }
        // Released far from its start without a move in between: no tap, and the touch
        // is over (staying in the pressed state would swallow the next touch).
        break;
    case kSecondDown:
        // The first tap was never clicked, as the second touch came before the tick. A short
        // second touch therefore adds up, down, up to the down already sent, making two full
        // clicks. A longer or distant one is a single press and release.
        if (r.time - m_dwDownTime > static_cast<DWORD>(m_settings.clickTime) || !Within(point, m_lastClickNorm)) {
            Send({Absolute(point, MOUSEEVENTF_LEFTUP)});
        } else {
            const Norm& at = m_lastClickNorm;
            Send({Absolute(at, MOUSEEVENTF_LEFTUP), Absolute(at, MOUSEEVENTF_LEFTDOWN), Absolute(at, MOUSEEVENTF_LEFTUP)});
        }
        m_ptLast = {r.x, r.y};
        break;
    case kDragging:
        Send({Absolute(point, MOUSEEVENTF_LEFTUP)});
        m_ptLast = {r.x, r.y};
        break;
    case kScrolling:
        m_ptLast = {r.x, r.y};
        break;
    case kLongPress:
        Send({Absolute(point, MOUSEEVENTF_RIGHTDOWN), Absolute(point, MOUSEEVENTF_RIGHTUP)});
        break;
    default:
        break;
    }
    m_nState = kIdle;
    ArmFocusReturn();
}

// Sends one wheel event along the axis with the larger movement, vertical on a tie. With a scroll
// speed of 3, a finger moving up by 100 gives -300.
void CMouseController::Scroll(int x, int y) {
    const int vertical = m_ptLast.y - y;
    const int horizontal = x - m_ptLast.x;
    const bool isVertical = std::abs(vertical) >= std::abs(horizontal);
    const int amount = isVertical ? vertical : horizontal;
    // Comes before the refocus, so a record without movement does not use up the flag.
    if (amount == 0) return;
    if (m_bRefocusOnWheel) {
        m_bRefocusOnWheel = false;
        const POINT screen = {m_nAreaX + x, m_nAreaY + y};
        if (HWND under = m_pSystem->WindowFromPoint(screen)) m_pSystem->FocusWindow(under, m_hOwner);
    }
    INPUT wheel = Absolute(Normalise(x, y), 0);
    // Replaces the flags from Absolute so that no move is requested.
    wheel.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | (isVertical ? MOUSEEVENTF_WHEEL : MOUSEEVENTF_HWHEEL);
    wheel.mi.mouseData = static_cast<DWORD>(-(amount * m_settings.scrollSpeed));
    m_pSystem->SendInput({wheel});
}

// Works with pixels and deltas instead of normalised points: the cursor moves relative to where it
// is, and clicks land there. It neither saves nor returns the focus.
void CMouseController::TouchMode5(const MouseTouchRecord& r, int kind) {
    const POINT point = {r.x, r.y};
    auto withinMove = [&](POINT a, POINT b) {
        return std::abs(a.x - b.x) <= m_settings.moveRangeX && std::abs(a.y - b.y) <= m_settings.moveRangeY;
    };
    if (kind == kStart) {
        m_dwDownTime = r.time;
        m_ptDown = point;
        if (m_nState == kIdle) {
            m_nState = kTapDown;
        } else if (m_nState == kPadTapPending) {
            const bool nearTap = std::abs(point.x - m_ptPendingPad.x) <= m_settings.tabRangeX &&
                                 std::abs(point.y - m_ptPendingPad.y) <= m_settings.tabRangeY;
            if (nearTap) {
                Send({Buttons(MOUSEEVENTF_LEFTDOWN)});
                m_nState = kSecondDown;
            } else {
                // The new touch is too far away to belong to the waiting tap, so that tap is
                // clicked now, before its state and time are replaced by the new touch.
                Send({Buttons(MOUSEEVENTF_LEFTDOWN), Buttons(MOUSEEVENTF_LEFTUP)});
                m_nState = kTapDown;
            }
        } else {
            m_nState = kIdle;
            return;
        }
        m_ptLast = point;
        return;
    }
    if (kind == kMove) {
        switch (m_nState) {
        case kTapDown:
            // The cursor rests until the finger leaves the move range, so the small slide of a tap
            // does not shift its click.
            if (!withinMove(point, m_ptDown)) Send({Relative(r.dx, r.dy)});
            break;
        case kSecondDown:
            if (!withinMove(point, m_ptDown)) m_nState = kDragging;
            Send({Relative(r.dx, r.dy)});
            break;
        case kDragging:
            Send({Relative(r.dx, r.dy)});
            break;
        default:
            m_nState = kIdle;
            return;
        }
        m_ptLast = point;
        return;
    }
    switch (m_nState) {
    case kTapDown:
        if (withinMove(point, m_ptDown)) {
            m_ptPendingPad = m_ptDown;  // the tick clicks later
            m_nState = kPadTapPending;
        } else {
            m_nState = kIdle;
        }
        break;
    case kSecondDown:
        if (r.time - m_dwDownTime > static_cast<DWORD>(m_settings.clickTime)) {
            Send({Buttons(MOUSEEVENTF_LEFTUP)});
        } else {
            // As in mode 4, completes the double click whose first tap was never sent.
            Send({Buttons(MOUSEEVENTF_LEFTUP), Buttons(MOUSEEVENTF_LEFTDOWN), Buttons(MOUSEEVENTF_LEFTUP)});
        }
        m_nState = kIdle;
        break;
    case kDragging:
        Send({Buttons(MOUSEEVENTF_LEFTUP)});
        m_nState = kIdle;
        break;
    default:
        m_nState = kIdle;
        return;
    }
    m_ptLast = point;
}

// Finishes waiting taps first, then counts. A mode 4 click that arms the focus return here already
// uses up one tick of its countdown.
void CMouseController::OnTimer() {
    const DWORD now = m_pSystem->Now();
    // The down time comes from the touch record, so record times and Now() must share one clock.
    // The unsigned difference stays right when the tick count wraps.
    if (m_nState == kPadTapPending && now - m_dwDownTime > static_cast<DWORD>(m_settings.clickDelay)) {
        Send({Buttons(MOUSEEVENTF_LEFTDOWN), Buttons(MOUSEEVENTF_LEFTUP)});
        m_nState = kIdle;
    }
    if (m_nState == kClickPending && now - m_dwDownTime > static_cast<DWORD>(m_settings.clickTime)) {
        Send({Absolute(m_lastClickNorm, MOUSEEVENTF_LEFTDOWN), Absolute(m_lastClickNorm, MOUSEEVENTF_LEFTUP)});
        m_nState = kIdle;
        ArmFocusReturn();
    }
    if (m_bFocusReturnPending && --m_nFocusCountdown <= 0) {
        m_bFocusReturnPending = false;
        PerformFocusReturn();
    }
}

void CMouseController::ReleaseButtons() {
    // Every state in which this controller holds the left button down: a button left
    // pressed would stay pressed for the whole desktop.
    if (m_nState == kDragging || m_nState == kSecondDown || m_nState == kDragStarted) {
        Send({Buttons(MOUSEEVENTF_LEFTUP)});
        m_nState = kIdle;
    }
    // No tick may follow, so a waiting return is carried out now instead of being lost.
    if (m_bFocusReturnPending) {
        m_bFocusReturnPending = false;
        PerformFocusReturn();
    }
}

// A positive amount gives a negative wheel value, with the same scaling as Scroll: 10 at speed 3
// gives -30.
void CMouseController::Wheel(int amount) {
    INPUT wheel = Buttons(MOUSEEVENTF_WHEEL);
    wheel.mi.mouseData = static_cast<DWORD>(-(amount * m_settings.scrollSpeed));
    m_pSystem->SendInput({wheel});
}

// Leaves m_nState alone, so ReleaseButtons does not lift this button; the caller has to pair each
// down with an up.
void CMouseController::RightButton(BOOL down) {
    Send({Buttons(down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)});
}
