/*
 * Keeps a control's rectangle, show state, enable state, focus and capture, and turns changes into
 * invalidations of the host window or calls to the virtual handlers that derived controls
 * override. Focus and capture are shared through the focus manager, which records the one control
 * holding each. Most calls tolerate a missing host window or manager by doing less.
 */
#include "windowless/WindowlessControl.h"

#include <set>

CWindowlessControl::~CWindowlessControl() {
    // No tick may reach a control whose members are going.
    KillAllMmTimers();
}

// The fields are set before OnCreate runs, so an override can already use the host, id, rectangle
// and manager. A null rect keeps the present rectangle.
BOOL CWindowlessControl::Create(CWnd* pHostWnd, int nId, CWindowlessControlFocusManager* pManager,
                                const RECT* rect) {
    m_pHostWnd = pHostWnd;
    if (rect) m_rect = *rect;
    m_nId = nId;
    m_pFocusManager = pManager;
    if (m_pFocusManager) m_pFocusManager->Add(nId, this);
    if (OnCreate() != 0) {
        OnDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWindowlessControl::ShowControl(int nCmdShow) {
    if (!HasHostWindow()) return FALSE;
    const int old = m_nShowState;
    m_nShowState = nCmdShow;
    // Passes FALSE because the control may just have been hidden; a visible-only invalidation
    // would then be skipped and its old picture would stay on screen.
    if (old != nCmdShow) Invalidate(FALSE);
    if (!IsVisible() && HoldsCapture()) ReleaseCapture();
    return old == SW_SHOW || old == SW_SHOWNA;
}

void CWindowlessControl::Invalidate(BOOL bOnlyIfVisible) { InvalidateRect(&m_rect, bOnlyIfVisible); }

void CWindowlessControl::InvalidateRect(const RECT* rect, BOOL bOnlyIfVisible) {
    if (!HasHostWindow() || (bOnlyIfVisible && !IsVisible())) return;
    m_pHostWnd->InvalidateRect(rect, TRUE);
}

void CWindowlessControl::Paint(CDC* pDC, BOOL bOnlyIfVisible) {
    if (!pDC || (bOnlyIfVisible && !IsVisible())) return;
    RECT clip = {}, part = {};
    pDC->GetClipBox(&clip);
    if (IntersectRect(&part, &clip, &m_rect)) Draw(pDC, &part, nullptr);
}

BOOL CWindowlessControl::EnableControl(BOOL bEnable) {
    const BOOL wasDisabled = !m_bEnabled;
    m_bEnabled = bEnable;
    if (m_bFocused && !bEnable) {
        // Takes the first neighbour in the order left, up, right, down. This control is already
        // marked disabled but still holds the focus, so a disabled neighbour can see which side
        // the focus comes from.
        for (CWindowlessControl* neighbour : m_pNeighbours) {
            if (neighbour && neighbour != this) {
                neighbour->SetFocus();
                break;
            }
        }
    }
    OnEnable(bEnable);
    if (!bEnable && HoldsCapture()) ReleaseCapture();
    return wasDisabled;
}

// A child at (10, 10) sized 100 x 50 in a parent at (200, 100) gets the rectangle 210, 110, 310,
// 160. The parent's position is read only here, so children must be moved again after their parent
// moves. A change of size calls OnSize alone, even if the position changed too.
void CWindowlessControl::MoveControl(int left, int top, int width, int height, BOOL bRedraw) {
    const RECT old = m_rect;
    m_rect = {left, top, left + width, top + height};
    if (m_pParentControl) OffsetRect(&m_rect, m_pParentControl->m_rect.left, m_pParentControl->m_rect.top);
    if (width != old.right - old.left || height != old.bottom - old.top)
        OnSize(width, height);
    else if (m_rect.left != old.left || m_rect.top != old.top)
        OnMove(m_rect.left, m_rect.top, m_rect.left - old.left, m_rect.top - old.top);
    if (bRedraw) Invalidate(TRUE);
}

CWindowlessControl* CWindowlessControl::SetFocus() {
    CWindowlessControl* focused = m_pFocusManager ? m_pFocusManager->GetFocusControl() : nullptr;
    // A disabled control passes the focus on, away from where it came from. A walk
    // that finds no way on (no neighbour there, a ring of disabled controls) leaves
    // the focus where it was.
    CWindowlessControl* target = this;
    std::set<CWindowlessControl*> visited;
    while (!target->m_bEnabled) {
        if (!focused || !visited.insert(target).second) return focused;
        CWindowlessControl* const* around = target->m_pNeighbours;
        CWindowlessControl* next = nullptr;
        // Leaves on the side opposite the focused control: if that is the left neighbour of a
        // disabled control, the right neighbour is tried next. The focused control is not null
        // here, so an empty neighbour slot cannot match.
        if (focused == around[kLeft]) next = around[kRight];
        else if (focused == around[kUp]) next = around[kDown];
        else if (focused == around[kRight]) next = around[kLeft];
        else if (focused == around[kDown]) next = around[kUp];
        if (!next) return focused;
        target = next;
    }
    CWindowlessControl* previous = m_pFocusManager ? m_pFocusManager->SetFocusControl(target) : nullptr;
    // The loser is told before the winner. If the target already had the focus, both calls reach
    // the same control, and the reverse order would leave m_bFocused FALSE.
    if (previous) previous->OnKillFocus(target);
    target->OnSetFocus(previous);
    return previous;
}

// Windows knows only the host window as capture owner; which control the touches belong to is
// recorded by the manager.
CWindowlessControl* CWindowlessControl::SetCapture() {
    if (!HasHostWindow()) return nullptr;
    CWindowlessControl* previous = m_pFocusManager ? m_pFocusManager->SetCaptureControl(this) : nullptr;
    ::SetCapture(m_pHostWnd->m_hWnd);
    return previous;
}

void CWindowlessControl::ReleaseCapture() {
    // Without a manager the system capture is released only if the host window holds it, so
    // another window's capture is left alone.
    if (m_pFocusManager) m_pFocusManager->ReleaseCapture();
    else if (HasHostWindow() && ::GetCapture() == m_pHostWnd->m_hWnd) ::ReleaseCapture();
}

// VK_LEFT to VK_DOWN are the consecutive codes 0x25 to 0x28 in the order of the Neighbour values:
// VK_RIGHT gives 0x27 - 0x25 = 2, kRight. An arrow towards an empty side still counts as handled
// if another side has a neighbour.
BOOL CWindowlessControl::OnKey(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_KEYDOWN || wParam < VK_LEFT || wParam > VK_DOWN) return FALSE;
    CWindowlessControl* neighbour = m_pNeighbours[wParam - VK_LEFT];  // left, up, right, down
    if (neighbour && neighbour != this) neighbour->SetFocus();
    for (CWindowlessControl* any : m_pNeighbours)
        if (any) return TRUE;
    return FALSE;
}

void CWindowlessControl::SetText(const wchar_t* text) {
    const CString caption(text ? text : L"");
    if (caption == m_strCaption) return;
    m_strCaption = caption;
    Invalidate(TRUE);
}

// Links one way only. The neighbours need their own links back, since SetFocus finds the direction
// by looking for the focused control among the target's neighbours.
void CWindowlessControl::SetNeighbours(CWindowlessControl* left, CWindowlessControl* up, CWindowlessControl* right,
                                       CWindowlessControl* down) {
    m_pNeighbours[kLeft] = left;
    m_pNeighbours[kUp] = up;
    m_pNeighbours[kRight] = right;
    m_pNeighbours[kDown] = down;
}

void CWindowlessControl::NotifyChanged(UINT nNotifyMessage) {
    // Posting returns without waiting for the host, which then has to do the redrawing itself, as
    // nothing is invalidated on this path.
    if (nNotifyMessage && HasHostWindow()) m_pHostWnd->PostMessage(nNotifyMessage, static_cast<WPARAM>(m_nId), 0);
    else Invalidate(TRUE);
}

BOOL CWindowlessControl::MayTakeTouch(BOOL bHit, BOOL bIdle) const {
    // The holder of the capture gets touches even when they fall outside it or it is busy; any
    // other control is refused even when hit.
    if (m_pFocusManager && m_pFocusManager->HasCapture()) return HoldsCapture();
    return bHit && bIdle;
}
