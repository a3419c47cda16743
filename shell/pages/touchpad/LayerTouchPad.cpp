/*
 * Shows the touch pad page and joins its input rules to the things they act on. A touch enters
 * through OnTouch in dialog coordinates, m_input decides what it means and calls back into this
 * page, which sends mouse input, moves the window or asks the server for another page. One timer
 * drives the mouse controller, the other repaints after a tab change. The page holds a reference
 * on the server from construction to destruction.
 */
#include "touchpad/LayerTouchPad.h"

#include "imagecache/ImageCache.h"
#include "itemserver/ItemCommands.h"

namespace {

const UINT kMouseTickMs = 10;
const UINT kRedrawTickMs = 30;

}  // namespace

CLayerTouchPad::CLayerTouchPad(CWnd* parent, const RECT& layerRect, IPalmoItemServer* server, double scale,
                               const MouseProfiles& profiles, IMouseSystem* system)
    : CLayerBottomPage(layerRect, parent, kBackgroundImage),
      m_dScale(scale),
      m_pServer(server),
      m_pSystem(system),
      // Relative mode: the reference size and area only keep the normalisation defined.
      m_controller(kMousePad, nullptr, 1, 1, 1, 1, 1, 1, FALSE, profiles, system),
      m_input(LayoutTouchPad(scale)) {
    if (m_pServer) m_pServer->AddRef();
    m_controller.ReloadSettings();
}

CLayerTouchPad::~CLayerTouchPad() {
    // A page closed while one of its buttons is held must not leave that button down.
    if (m_input.GetState() == kPadTouchLeftButton) SendButtons(MOUSEEVENTF_LEFTUP);
    else if (m_input.GetState() == kPadTouchRightButton) m_controller.RightButton(FALSE);
    m_controller.ReleaseButtons();
    if (m_pServer) m_pServer->Release();
}

BOOL CLayerTouchPad::OnInitDialog() {
    CLayerBottomPage::OnInitDialog();
    PlacePage();
    SetTimer(kMouseTimer, kMouseTickMs);
    SetTimer(kRedrawTimer, kRedrawTickMs);
    return TRUE;
}

void CLayerTouchPad::OnTouch(int x, int y, int phase, const MouseTouchRecord* record) {
    // With the page at (217, 273), a touch at (317, 693) becomes page point (100, 420). The
    // unshifted point is passed on as well, because a drag moves the page and page coordinates
    // would shift along with it. Without a record dy is 0, so the scroll strip sends nothing.
    const POINT page = {x - m_ptPage.x, y - m_ptPage.y};
    m_input.OnTouch(page, {x, y}, phase, record ? record->dy : 0, record, *this);
}

void CLayerTouchPad::OnTimer(UINT_PTR id) {
    if (id == kMouseTimer) {
        m_controller.OnTimer();
        return;
    }
    if (id == kRedrawTimer) {
        // The host test comes first, so with a GUI host the request is not taken and stays set.
        if (!m_pGuiHost && m_input.TakeRedrawRequest()) Redraw();
        return;
    }
    CLayerBottomPage::OnTimer(id);
}

void CLayerTouchPad::DrawContent(CDC* pDC) {
    if (!m_pImageCache || !pDC) return;
    DrawBackground(pDC);

    const TouchPadLayout& layout = m_input.GetLayout();
    const int state = m_input.GetState();
    auto drawButton = [&](const RECT& r, bool pressed) {
        if (CGdipImgHelper* image = m_pImageCache->GetImage(pressed ? kButtonPressedImage : kButtonImage))
            image->Draw(pDC, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    drawButton(layout.leftButton, state == kPadTouchLeftButton);
    drawButton(layout.rightButton, state == kPadTouchRightButton);

    // Only the selected tab gets an image over the background. The image numbers follow the tab
    // index: tab 1 uses 30288 + 1 = 30289.
    const int tab = m_input.GetSelectedTab();
    const RECT& r = layout.tabs[tab];
    if (CGdipImgHelper* image = m_pImageCache->GetImage(kFirstTabImage + tab))
        image->Draw(pDC, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CLayerTouchPad::SendButtons(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    m_pSystem->SendInput({input});
}

void CLayerTouchPad::OpenPage(int menuId) {
    if (m_pServer) m_pServer->SendCommand(nullptr, WM_INT_LAUNCH_MENU, static_cast<WPARAM>(menuId), 0, true);
}
