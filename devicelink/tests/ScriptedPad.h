// A receiver of the pad family whose raw packets come from the test instead of a
// driver or a HID queue. With nothing left it answers like an empty HID queue (tag
// 0xF0).
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "HWComPad.h"

class ScriptedPad : public CHWComPad {
public:
    // kind 3 (first-generation HID) decodes without a driver handle.
    explicit ScriptedPad(int kind = kKindHid1) { m_kind = kind; }
    ~ScriptedPad() override { CloseReceiver(); }

    // A receiver that has told its firmware word and starts decoding as hwType.
    void Start(int hwType, DWORD firmware = 0x3400) {
        m_firmwareWord = firmware;
        m_hwType = hwType;
        BeginSequence();
    }
    void Feed(std::vector<BYTE> packet) {
        packet.resize(KELVORC_PACKET_SIZE);
        raw.push_back(packet);
    }
    int ReadRawPacket(BYTE* packet) override {
        ++reads;
        if (raw.empty()) {
            std::memset(packet, 0, KELVORC_PACKET_SIZE);
            packet[7] = 0xF0;
            return 1;
        }
        std::memcpy(packet, raw.front().data(), KELVORC_PACKET_SIZE);
        raw.pop_front();
        return 1;
    }
    // Reopening a driver pad: counted, and given a handle so it keeps reading.
    int Open(int) override {
        ++opens;
        CloseReceiver();
        m_hDriver = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_kind = kKindPadReceiver;
        return kOpened;
    }
    std::vector<BYTE> Current(int length = KELVORC_PACKET_SIZE) {
        std::vector<BYTE> bytes(static_cast<size_t>(length));
        GetPacket(bytes.data(), length);
        return bytes;
    }

    using CHWComPad::m_idleCount;
    using CHWComPad::m_lastRfMode;
    using CHWComPad::m_rc6Code;
    using CHWComPad::m_replies;
    using CHWComPad::m_rfPairing;
    using CHWComPad::m_rfReady;
    using CHWComPad::m_secondGeneration;
    using CHWComPad::m_stickState;

    std::deque<std::vector<BYTE>> raw;
    int reads = 0;
    int opens = 0;
};
