// CHeldKey: the key the device reported last, until it counts as released.
//
// The device sends a key packet when a key goes down and repeats it while the key is
// held, but sends nothing when it is let go. So a key counts as held until ten further
// link notifications without a key packet have passed; a repeat of the same key
// restarts the count, a different key releases the old one first.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

class CHeldKey {
public:
    // code: PMRNOTI_KEY_DOWN or PMRNOTI_KEY_UP.
    using Sink = std::function<void(UINT code, WORD key)>;

    explicit CHeldKey(Sink sink) : m_sink(std::move(sink)) {}

    // A key packet with that key code.
    void OnKeyPacket(uint8_t key);
    // A link notification that was not announced as a key packet (after any key
    // packet it carried was handled).
    void OnNotification();

    bool IsHeld() const { return m_key >= 0; }
    int Key() const { return m_key; }

private:
    static constexpr uint16_t kCountdownStart = 0xFFFF;
    // Released when the countdown falls to this value: ten notifications after the
    // last key packet.
    static constexpr uint16_t kReleasedAt = 0xFFF5;

    void Release();

    Sink m_sink;
    int m_key = -1;  // -1: none
    uint16_t m_countdown = 0;
};
