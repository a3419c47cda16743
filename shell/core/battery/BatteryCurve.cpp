/*
 * Acts as the host its model calls back for time, notifications and the rise timer, and hands that
 * timer's ticks to the model. The timer belongs to the message-only window, so it is stopped
 * before the window is destroyed.
 */
#include "battery/BatteryCurve.h"

#include <mmsystem.h>

CBatteryCurve::CBatteryCurve(HWND owner, std::function<DWORD()> clock)
    : m_hOwner(owner), m_clock(std::move(clock)), m_model(*this) {
    CreateMessageOnly(L"CBatteryCurve");
}

CBatteryCurve::~CBatteryCurve() {
    StopRiseTimer();
    DestroyWindow();
}

DWORD CBatteryCurve::Now() { return m_clock ? m_clock() : timeGetTime(); }

void CBatteryCurve::Notify(WPARAM code, LPARAM value) {
    // Posting returns at once, so the model never waits for the owner.
    if (m_hOwner) ::PostMessageW(m_hOwner, WM_INT_BATTERY_CURVE, code, value);
}

void CBatteryCurve::StartRiseTimer(UINT periodMs) {
    if (m_hWnd) m_nRiseTimer = SetTimer(kRiseTimerId, periodMs);
}

void CBatteryCurve::StopRiseTimer() {
    if (m_nRiseTimer && m_hWnd) KillTimer(kRiseTimerId);
    m_nRiseTimer = 0;
}

void CBatteryCurve::OnTimer(UINT_PTR id) {
    if (id == kRiseTimerId) m_model.OnRiseTimer();
    else CWnd::OnTimer(id);
}
