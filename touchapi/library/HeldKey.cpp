/*
 * Turns key packets, and the notifications that follow them, into key-down and key-up codes for
 * the sink.
 */
#include "HeldKey.h"

#include "touchapi/PmrTouchTypes.h"

void CHeldKey::OnKeyPacket(uint8_t key) {
    if (IsHeld() && m_key != key) Release();
    if (!IsHeld()) m_sink(PMRNOTI_KEY_DOWN, key);
    m_key = key;
    m_countdown = kCountdownStart;
}

void CHeldKey::OnNotification() {
    if (!IsHeld()) return;
    // Ten steps lead from 0xFFFF to 0xFFF5, so the tenth call releases.
    const uint16_t left = static_cast<uint16_t>(m_countdown - 1);
    if (left > kReleasedAt)
        m_countdown = left;
    else
        Release();
}

void CHeldKey::Release() {
    const WORD key = static_cast<WORD>(m_key);
    // Cleared before the sink runs, so IsHeld is already false during the key-up call.
    m_key = -1;
    m_sink(PMRNOTI_KEY_UP, key);
}
