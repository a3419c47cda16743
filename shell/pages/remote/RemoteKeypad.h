// The remote-control page's keypad without a window: the 40 buttons (pictures, place,
// hold flag, command code), their rectangles at a UI scale, the order in which
// overlapping buttons are hit, which buttons the foreground application leaves grey,
// and the touch rules of the keypad, the tabs and the drag strip.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "bottompage/PageStrip.h"

constexpr int kRcButtonCount = 40;

struct RcButtonEntry {
    int id;          // 1..40
    int rectIndex;   // 0..39
    int image;       // normal picture; pressed is image + 1, disabled image + 2
    bool hold;       // sends press and release as they happen
    int commandCode;
};
// The table entry of a button id; null outside 1..40.
const RcButtonEntry* FindRcButton(int id);
// The command code a button sends to the remote-control software; 0 for none.
int GetCommandCode(int id);
// Button ids in the keypad map's order, which decides who takes a touch in the
// overlap of two rectangles.
const std::vector<int>& RcKeypadOrder();

struct RemoteKeypadLayout {
    RECT buttons[kRcButtonCount];  // by rect index, page pixels
    RECT tabs[3];                  // keyboard, touch pad, remote
    int dragStripHeight;
};
RemoteKeypadLayout LayoutRemoteKeypad(double scale);

// Whether a button is grey: the flag of a command code comes from the command status
// block; companionInFront while the companion frame program is the foreground one.
bool IsRcButtonDisabled(int id, bool companionInFront, const std::function<int(int commandCode)>& flagOf);

// Touch states besides the button ids 1..40.
enum : int { kRcPressedNone = 0, kRcPressedDragStrip = 41, kRcPressedFirstTab = 42 };
constexpr int kRcOwnTab = 2;

class IRemoteKeypadActions : public IPageStripActions {
public:
    // Posts WM_INT_RC_BUTTON (id, pressed) to the page.
    virtual void PostButton(int id, bool pressed) = 0;

protected:
    ~IRemoteKeypadActions() = default;
};

class CRemoteKeypadInput {
public:
    explicit CRemoteKeypadInput(const RemoteKeypadLayout& layout) : m_layout(layout) {}

    // page: page pixels; touch: layer coordinates; phase 0 down, 1 move, 2 up.
    void OnTouch(POINT page, POINT touch, int phase, IRemoteKeypadActions& actions);
    // The release the page sends within 50 ms of a tap; 0 when none is due.
    int TakePendingKey();

    void SetDisabled(int id, bool disabled);
    bool IsDisabled(int id) const;
    int GetPressed() const { return m_nPressed; }
    int GetPendingKey() const { return m_nPendingKey; }
    int GetSelectedTab() const { return m_nSelectedTab; }
    const RemoteKeypadLayout& GetLayout() const { return m_layout; }
    const RECT& ButtonRect(int id) const;

private:
    int HitTest(POINT page, IRemoteKeypadActions& actions);

    RemoteKeypadLayout m_layout;
    bool m_disabled[kRcButtonCount + 1] = {};
    int m_nPressed = kRcPressedNone;
    int m_nPendingKey = 0;
    int m_nSelectedTab = kRcOwnTab;
};
