/*
 * Sends showing, invalidating, sizing and moving to a compositor when one is attached, and
 * otherwise to the host window through the base class. The pointer m_pGuiHost decides between the
 * two. A compositor has to be attached before Create for OnCreate to register the control; one
 * attached later needs a call to RegisterWithHost.
 */
#include "windowless/WindowlessControlFUI.h"

CWindowlessControlFUI::CWindowlessControlFUI()
    : m_pImageCache(CImageCache::Instance()), m_pThemeColors(CThemeColors::Instance()) {}

CWindowlessControlFUI::~CWindowlessControlFUI() {
    // The base destructor stops the timers too, but only after this class's members are gone, so a
    // tick must be shut out here first.
    KillAllMmTimers();
    if (m_pGuiHost && m_bRegistered) m_pGuiHost->RemoveObject(this);
}

void CWindowlessControlFUI::SetScale(double layoutScale, double imageScaleX, double imageScaleY) {
    m_dLayoutScale = layoutScale;
    m_dImageScaleX = imageScaleX;
    m_dImageScaleY = imageScaleY;
    // Comes after all three factors are stored, because an override of UpdateLayout may read any
    // of them.
    UpdateLayout();
}

COLORREF CWindowlessControlFUI::GetThemeColor(int index) const {
    if (!m_pThemeColors) return RGB(255, 255, 255);
    return m_pThemeColors->GetColor(index, m_pThemeColors->m_strCurrent);
}

// Uses m_pGuiHost unchecked, so callers test it first.
void CWindowlessControlFUI::AddToHost(BOOL update) {
    const RECT& r = Rect();
    m_pGuiHost->AddObject(this, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, m_nHostLayer, m_pHostContext,
                          m_nHostReserved, m_nHostFlags, update, 0);
}

void CWindowlessControlFUI::AttachGuiHost(IGuiObjectHost* host, void* context, int layer, BYTE flags) {
    m_pHostContext = context;
    m_nHostLayer = layer;
    m_nHostFlags = flags;
    m_nHostReserved = 0;
    if (m_pGuiHost && m_bRegistered) AddToHost(TRUE);
    m_pGuiHost = host;
}

void CWindowlessControlFUI::RegisterWithHost() {
    if (m_bRegistered || !m_pGuiHost) return;
    AddToHost(TRUE);
    // Names the base version because this class's own override would pass the hide on to the
    // compositor.
    CWindowlessControl::ShowControl(SW_HIDE);  // the compositor shows it from now on
    m_bRegistered = TRUE;
}

BOOL CWindowlessControlFUI::ShowControl(int nCmdShow) {
    if (!m_pGuiHost) return CWindowlessControl::ShowControl(nCmdShow);
    m_pGuiHost->ShowObject(this, nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNA);
    return TRUE;
}

BOOL CWindowlessControlFUI::IsShown() {
    if (!m_pGuiHost) return IsVisible();
    // Only the low byte of the answer counts: 0x0101 means shown, 0x0100 does not.
    return (m_pGuiHost->IsObjectShown(this) & 0xFF) == 1;
}

void CWindowlessControlFUI::Invalidate(BOOL bOnlyIfVisible) {
    if (m_pGuiHost) m_pGuiHost->InvalidateObject(this);
    else CWindowlessControl::Invalidate(bOnlyIfVisible);
}

// A compositor is given no rectangle, so the whole object is invalidated.
void CWindowlessControlFUI::InvalidateRect(const RECT* rect, BOOL bOnlyIfVisible) {
    if (m_pGuiHost) m_pGuiHost->InvalidateObject(this);
    else CWindowlessControl::InvalidateRect(rect, bOnlyIfVisible);
}

int CWindowlessControlFUI::OnCreate() {
    RegisterWithHost();
    return 0;
}

void CWindowlessControlFUI::OnDestroy() {
    if (!m_pGuiHost) return;
    m_pGuiHost->RemoveObject(this);
    // Clearing the pointer keeps the destructor from removing the object a second time and sends
    // later calls to the host window.
    m_pGuiHost = nullptr;
    m_bRegistered = FALSE;
}

void CWindowlessControlFUI::OnSize(int, int) {
    // Adding the object again passes its position as well as its size, which covers a move and
    // resize in one step, where MoveControl calls only OnSize.
    if (m_pGuiHost) AddToHost(TRUE);
}

void CWindowlessControlFUI::OnMove(int left, int top, int, int) {
    if (m_pGuiHost) m_pGuiHost->MoveObject(this, left, top);
}

BOOL STDMETHODCALLTYPE CWindowlessControlFUI::Draw(IGuiDrawTarget* target) {
    // SW_SHOWNA is the initial state, which registration replaces with SW_HIDE when there is a
    // host window; while it lasts under a compositor nothing is drawn, and the call still reports
    // TRUE.
    if (!target || (m_pGuiHost && GetShowState() == SW_SHOWNA)) return TRUE;
    SIZE size = {};
    target->GetSize(&size);
    const RECT clip = {0, 0, size.cx, size.cy};
    const POINT origin = {0, 0};
    CBorrowedDC dc(target->GetDC());
    Draw(&dc, &clip, &origin);
    target->ReleaseDC();
    return TRUE;
}
