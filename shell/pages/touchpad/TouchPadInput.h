// The touch pad page's input rules without a window: where a touch lands on the page
// (a mouse button, the scroll strip, the drag strip along the top, a page tab or the
// pad surface) and what each touch phase does there. The page carries the actions out
// (mouse input, its mouse controller, dragging its window, switching pages), so tests
// drive the rules with a recorder.
#pragma once

#include <windows.h>

#include "bottompage/PageStrip.h"

struct MouseTouchRecord;

// The page's rectangles in page pixels at a UI scale.
struct TouchPadLayout {
    RECT leftButton;
    RECT rightButton;
    RECT scrollStrip;
    RECT tabs[3];  // keyboard, touch pad, remote control
    int dragStripHeight;
};
TouchPadLayout LayoutTouchPad(double scale);

// What the touch lands on, kept from the touch-down to the release.
enum TouchPadState : int {
    kPadTouchNone = 0,
    kPadTouchLeftButton = 1,
    kPadTouchRightButton = 2,
    kPadTouchScrollStrip = 3,
    kPadTouchDragStrip = 4,
    kPadTouchSurface = 5,
    kPadTouchFirstTab = 6,  // 6, 7, 8: tabs 0, 1, 2
};

// The tab of the touch pad page itself.
constexpr int kTouchPadOwnTab = 1;

class ITouchPadActions : public IPageStripActions {
public:
    // One mouse input with only these button flags.
    virtual void SendButtons(DWORD flags) = 0;
    // The mouse controller's right-button release.
    virtual void ReleaseRightButton() = 0;
    // The mouse controller's wheel by the amount in touch units.
    virtual void Wheel(int amount) = 0;
    // A touch on the pad surface for the mouse controller.
    virtual void PadTouch(const MouseTouchRecord* record, bool up) = 0;

protected:
    ~ITouchPadActions() = default;
};

class CTouchPadInput {
public:
    explicit CTouchPadInput(const TouchPadLayout& layout) : m_layout(layout) {}

    // A touch at `page` (page pixels) and `touch` (layer coordinates); phase 0 down,
    // 1 move, 2 up; dy the vertical movement since the previous record.
    void OnTouch(POINT page, POINT touch, int phase, int dy, const MouseTouchRecord* record,
                 ITouchPadActions& actions);

    int GetState() const { return m_nState; }
    int GetSelectedTab() const { return m_nSelectedTab; }
    const TouchPadLayout& GetLayout() const { return m_layout; }
    // Set when a touch selected another tab; the page's redraw timer takes it.
    bool TakeRedrawRequest();

private:
    int HitTest(POINT page);

    TouchPadLayout m_layout;
    int m_nState = kPadTouchNone;
    int m_nSelectedTab = kTouchPadOwnTab;
    bool m_bRedrawNeeded = false;
};
