/*
 * Decides what a touch on the pad page means and reports it as actions. The touch-down is
 * hit-tested once, and the resulting state steers the moves and the release that follow, wherever
 * the finger goes, so the phases have to arrive in order. Selecting another tab also sets a redraw
 * flag, which stays set until TakeRedrawRequest reads and clears it.
 */
#include "touchpad/TouchPadInput.h"

#include "itemserver/ItemCommands.h"

namespace {

enum : int { kDown = 0, kMove = 1, kUp = 2 };

}  // namespace

TouchPadLayout LayoutTouchPad(double scale) {
    TouchPadLayout layout;
    layout.leftButton = ScaleDesignRect(3, 764, 604, 978, scale);
    layout.rightButton = ScaleDesignRect(576, 764, 1177, 978, scale);
    layout.scrollStrip = ScaleDesignRect(1000, 134, 1180, 764, scale);
    layout.tabs[0] = ScaleDesignRect(865, 27, 962, 113, scale);
    layout.tabs[1] = ScaleDesignRect(962, 27, 1057, 113, scale);
    layout.tabs[2] = ScaleDesignRect(1057, 27, 1153, 113, scale);
    layout.dragStripHeight = ScaleDesignValue(134, scale);
    return layout;
}

bool CTouchPadInput::TakeRedrawRequest() {
    const bool needed = m_bRedrawNeeded;
    m_bRedrawNeeded = false;
    return needed;
}

int CTouchPadInput::HitTest(POINT page) {
    // Tabs are tested before the drag strip because they lie inside it: at scale 1 they cover y 27
    // to 112, and the strip takes any y below 134. PtInRect leaves out the right and bottom edges,
    // so x = 962 belongs to tab 1, not tab 0.
    for (int i = 0; i < 3; ++i) {
        if (PtInRect(&m_layout.tabs[i], page)) {
            if (i != m_nSelectedTab) m_bRedrawNeeded = true;
            m_nSelectedTab = i;
            return kPadTouchFirstTab + i;
        }
    }
    // The buttons overlap in the middle; the left one is tested first and wins.
    if (PtInRect(&m_layout.leftButton, page)) return kPadTouchLeftButton;
    if (PtInRect(&m_layout.rightButton, page)) return kPadTouchRightButton;
    if (PtInRect(&m_layout.scrollStrip, page)) return kPadTouchScrollStrip;
    if (page.y < m_layout.dragStripHeight) return kPadTouchDragStrip;
    return kPadTouchSurface;
}

void CTouchPadInput::OnTouch(POINT page, POINT touch, int phase, int dy, const MouseTouchRecord* record,
                             ITouchPadActions& actions) {
    if (phase == kDown) m_nState = HitTest(page);
    const bool up = phase == kUp;

    // A button stays held while the touch slides off it; only the release lets it go.
    switch (m_nState) {
    case kPadTouchLeftButton:
        if (phase == kDown) {
            actions.SendButtons(MOUSEEVENTF_LEFTDOWN);
            actions.Redraw();
        } else if (up) {
            actions.SendButtons(MOUSEEVENTF_LEFTUP);
            actions.Redraw();
        }
        break;
    case kPadTouchRightButton:
        if (phase == kDown) {
            actions.SendButtons(MOUSEEVENTF_RIGHTDOWN);
            actions.Redraw();
        } else if (up) {
            actions.ReleaseRightButton();
            actions.Redraw();
        }
        break;
    case kPadTouchScrollStrip:
        // The phase is not looked at here: movement that arrives with the release still scrolls.
        if (dy != 0) actions.Wheel(dy);
        break;
    case kPadTouchDragStrip:
        if (phase == kDown) actions.BeginDrag(touch);
        else if (phase == kMove) actions.DragTo(touch);
        else if (up) actions.EndDrag();
        break;
    case kPadTouchSurface:
        actions.PadTouch(record, up);
        break;
    case kPadTouchFirstTab + 0:
        if (up) {
            actions.OpenPage(kMenuTextInput);
            actions.Redraw();
        }
        break;
    case kPadTouchFirstTab + 2:
        if (up) {
            actions.OpenPage(kMenuRemoteControl);
            actions.Redraw();
        }
        break;
    default:
        break;
    }
    // This must follow the switch, whose cases need the old state on release. Afterwards a stray
    // move counts as a pad touch, while a move before the first touch-down reaches the default
    // case and does nothing.
    if (up) m_nState = kPadTouchSurface;
}
