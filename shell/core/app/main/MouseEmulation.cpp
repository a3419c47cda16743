// The main dialog's mouse emulation over the item pages' CMouseController. The controller takes the monitors' geometry when it is
// made, so a new geometry makes a new controller in the same mode.
#include "MouseEmulation.h"

#include "TapdeckApp.h"

MouseTouchRecord TouchRecordOf(const PMR_MOTION_RECORD& motion) {
    return {motion.x, motion.y, motion.state, motion.time, motion.dx, motion.dy};
}

// No controller is made here: until SetGeometry runs, touches return FALSE and the timer, button
// and settings calls do nothing.
CMouseEmulation::CMouseEmulation(HWND owner) : m_hOwner(owner) {}

CMouseEmulation::~CMouseEmulation() = default;

BOOL CMouseEmulation::OnTouch(const PMR_MOTION_RECORD& motion, BOOL isEnd) {
    if (!m_controller) return FALSE;
    const MouseTouchRecord record = TouchRecordOf(motion);
    return m_controller->OnTouch(&record, isEnd);
}

void CMouseEmulation::OnTimer() {
    if (m_controller) m_controller->OnTimer();
}

void CMouseEmulation::ReleaseButtons() {
    if (m_controller) m_controller->ReleaseButtons();
}

int CMouseEmulation::Mode() { return m_nMode; }

void CMouseEmulation::SetMode(int mode) {
    // Kept here as well as in the controller, so that a mode set before the first geometry, or
    // before a change of it, reaches the next controller.
    m_nMode = mode;
    if (m_controller) m_controller->m_nMode = mode;
}

void CMouseEmulation::ReloadSettings() {
    if (m_controller) m_controller->ReloadSettings();
}

void CMouseEmulation::SetGeometry(int primaryWidth, int primaryHeight, const RECT& touchMonitor, BOOL tvIsTouchMonitor) {
    // Buttons are let go while the old controller still exists, since the assignment below
    // destroys it.
    if (m_controller) m_controller->ReleaseButtons();
    MouseProfiles profiles;
    profiles.common = &TapdeckApp()->m_commonProfile;
    profiles.device = &TapdeckApp()->m_profile;
    // The new controller is fully built before the old one is destroyed. It takes the monitor as
    // origin and size, so edges of 1920 and 3840 become left 1920 and width 1920.
    m_controller = std::make_unique<CMouseController>(
        m_nMode, m_hOwner, primaryWidth, primaryHeight, touchMonitor.left, touchMonitor.top,
        touchMonitor.right - touchMonitor.left, touchMonitor.bottom - touchMonitor.top, tvIsTouchMonitor, profiles);
}

int CMouseEmulation::FocusReturnTime() {
    // A tick counts as 10 ms, so 50 ticks come back as 500; without a controller the answer is 0.
    return m_controller ? m_controller->GetSettings().focusReturnTicks * 10 : 0;
}

void CMouseEmulation::SetFocusReturnTime(int ms) {
    if (m_controller) m_controller->SetFocusReturnTime(ms);
}
