// CLayerTouchPad: the on-screen touch pad, a page of the main dialog that turns the
// touch monitor into a laptop-style pad for the mouse cursor: a pad surface, a left
// and a right mouse button, a scroll strip, a drag strip along the top and the three
// page tabs (keyboard, touch pad, remote). Touches on the surface go to the page's
// own mouse controller in its relative mode; the buttons and the strip send mouse
// input directly.
#pragma once

#include <windows.h>

#include "itemserver/PalmoItemServer.h"
#include "bottompage/LayerBottomPage.h"
#include "mouse/MouseController.h"
#include "touchpad/TouchPadInput.h"

class CLayerTouchPad : public CLayerBottomPage, private ITouchPadActions {
public:
    static constexpr int kBackgroundImage = 30130;
    static constexpr int kButtonImage = 30131;
    static constexpr int kButtonPressedImage = 30132;
    static constexpr int kFirstTabImage = 30288;
    static constexpr UINT_PTR kMouseTimer = 1000;
    static constexpr UINT_PTR kRedrawTimer = 1001;

    // The mouse settings come from the program's profiles; the system is where the
    // mouse input goes.
    CLayerTouchPad(CWnd* parent, const RECT& layerRect, IPalmoItemServer* server, double scale,
                   const MouseProfiles& profiles, IMouseSystem* system = GetRealMouseSystem());
    ~CLayerTouchPad() override;

    BOOL OnInitDialog() override;
    void DrawContent(CDC* pDC) override;
    using CLayerBottomPage::OnTouch;
    // A touch in the main dialog's client coordinates; phase 0 down, 1 move, 2 up.
    void OnTouch(int x, int y, int phase, const MouseTouchRecord* record);

    const CTouchPadInput& GetInput() const { return m_input; }
    CMouseController& GetController() { return m_controller; }

protected:
    void OnTimer(UINT_PTR id) override;

private:
    // ITouchPadActions
    void SendButtons(DWORD flags) override;
    void ReleaseRightButton() override { m_controller.RightButton(FALSE); }
    void Wheel(int amount) override { m_controller.Wheel(amount); }
    void PadTouch(const MouseTouchRecord* record, bool up) override { m_controller.OnTouch(record, up); }
    void BeginDrag(POINT touch) override { BeginStripDrag(touch, m_input.GetLayout().dragStripHeight); }
    void DragTo(POINT touch) override { DragStrip(touch); }
    void EndDrag() override { EndStripDrag(); }
    void OpenPage(int menuId) override;
    void Redraw() override { CLayerBottomPage::Redraw(FALSE, FALSE, 0); }

    double m_dScale;
    IPalmoItemServer* m_pServer;
    IMouseSystem* m_pSystem;
    CMouseController m_controller;
    CTouchPadInput m_input;
};
