/*
 * Plays the device link from memory, so that tests decide what hardware exists and what it
 * reports. Packets enter through Stage, which sets them at once, or through Notify, which queues
 * them and posts a window message; the receiver then collects them with GetPacket or
 * TakeTouchPacket. Both fetches return an empty packet until Init has succeeded, and Uninit closes
 * the link again.
 */
#include "FakeLink.h"

#include <algorithm>

// Packs two 12-bit coordinates into three bytes, the middle one holding both low nibbles: x 0x123
// and y 0x456 become 0x12, 0x36, 0x45. Higher bits of a coordinate are lost in the casts.
LinkPacket TouchPacket(int x, int y, int pressure, int flag) {
    return LinkPacket{static_cast<uint8_t>(x >> 4), static_cast<uint8_t>((x & 0x0F) << 4 | (y & 0x0F)),
                      static_cast<uint8_t>(y >> 4), static_cast<uint8_t>(pressure), static_cast<uint8_t>(flag),
                      0, 0, 0x86};
}

LinkPacket KeyPacket(uint8_t key) { return LinkPacket{0, 0, 0, key, 0, 0, 0, 0xEE}; }

LinkPacket ReplyPacket(uint8_t type, uint8_t r3, uint8_t r4) {
    return LinkPacket{0xF9, 0x04, type, r3, r4, 0, 0, 0xF9};
}

CString LinkPath(WORD productId, const wchar_t* instance) {
    CString path;
    path.Format(L"\\\\?\\hid#vid_2f66&pid_%04x&mi_01#%s#{4d1e55b2-f16f-11cf-88cb-001111000030}", productId,
                instance);
    return path;
}

// Works on a closed link too. The packet replaces the current one, while replies queue up behind
// those not fetched yet.
void CFakeLink::Stage(int hardwareIndex, const LinkPacket& packet, const LinkPacket* reply) {
    FakeHardware* device = Lookup(hardwareIndex);
    if (!device) return;
    device->current = packet;
    if (reply) device->replies.push_back(*reply);
}

void CFakeLink::Notify(int hardwareIndex, WORD code, const LinkPacket& packet, const LinkPacket* reply) {
    if (!m_open || !window) return;
    FakeHardware* device = Lookup(hardwareIndex);
    // Copied, because the message is handled later, when the caller's reply may no longer exist.
    const std::optional<LinkPacket> announcedReply = reply ? std::optional<LinkPacket>(*reply) : std::nullopt;
    LPARAM lParam = 0;
    if (device && code == 0x86) {
        lParam = KeepTouch(hardwareIndex, packet);
        // Queued even without a reply, so that each reply fetch stays in step with its
        // notification. The packet is left empty because KeepTouch has already stored it.
        device->announced.emplace_back(std::nullopt, announcedReply);
    } else if (device && (code == 0xEE || code == 0xF9)) {
        device->announced.emplace_back(packet, announcedReply);
    }
    ::PostMessageW(window, message, MAKEWPARAM(code, hardwareIndex), lParam);
}

// Numbers run across all hardware and start at 1, so 0 remains the lParam of a notification
// without a kept touch.
LPARAM CFakeLink::KeepTouch(int hardwareIndex, const LinkPacket& packet) {
    FakeHardware* device = Lookup(hardwareIndex);
    if (!device) return 0;
    device->current = packet;
    device->touches.emplace_back(++m_lastTouchNumber, packet);
    return static_cast<LPARAM>(m_lastTouchNumber);
}

int CFakeLink::Init(HWND w, UINT m) {
    ++initCalls;
    window = w;
    message = m;
    // Any result but 3 leaves the link closed, though the window and message are stored.
    m_open = initResult == 3;
    return initResult;
}

void CFakeLink::Uninit() {
    ++uninitCalls;
    m_open = false;
    window = nullptr;
}

int CFakeLink::GetOpenedHwNum() { return m_open ? static_cast<int>(hardware.size()) : 0; }

bool CFakeLink::GetDevicePath(int hardwareIndex, CString& path) {
    // An unknown index fails here, unlike in Lookup, which falls back to the first device.
    if (!m_open || hardwareIndex < 0 || hardwareIndex >= static_cast<int>(hardware.size())) return false;
    if (hardware[hardwareIndex].pathFails) return false;
    path = hardware[hardwareIndex].path;
    return true;
}

DWORD CFakeLink::GetFirmwareVer(int hardwareIndex) {
    if (hardwareIndex < 0 || hardwareIndex >= static_cast<int>(hardware.size())) return 0;
    return hardware[hardwareIndex].firmware;
}

bool CFakeLink::UseOnlyOneDevice(const CString& path) {
    // Recorded before the refusal, so tests see rejected attempts as well.
    restrictions.push_back(path);
    if (!acceptRestriction) return false;
    for (const FakeHardware& device : hardware) {
        if (device.path.CompareNoCase(path) == 0) {
            // The copy is needed because assign destroys the element that device refers to;
            // returning at once also avoids going on with a loop over the changed vector.
            const FakeHardware kept = device;
            hardware.assign(1, kept);
            return true;
        }
    }
    return false;
}

LinkPacket CFakeLink::GetPacket(int length, int hardwareIndex) {
    FakeHardware* device = Lookup(hardwareIndex);
    if (!m_open || !device) return LinkPacket{};
    // The library fetches the reply first, then the packet.
    if (length == kReplyLength && !device->announced.empty()) {
        // A reference to the front entry, valid only until pop_front, so both parts are copied out
        // first.
        const auto& next = device->announced.front();
        if (next.first) device->current = *next.first;
        if (next.second) device->replies.push_back(*next.second);
        device->announced.pop_front();
    }
    // Only reply fetches use up queue entries; other lengths can read the same current packet
    // repeatedly.
    if (length != kReplyLength) return device->current;
    if (device->replies.empty()) return LinkPacket{};
    const LinkPacket reply = device->replies.front();
    device->replies.pop_front();
    return reply;
}

LinkPacket CFakeLink::TakeTouchPacket(LPARAM notification, int hardwareIndex) {
    FakeHardware* device = Lookup(hardwareIndex);
    if (!m_open || !device) return LinkPacket{};
    auto& kept = device->touches;
    const auto own = std::find_if(kept.begin(), kept.end(), [&](const std::pair<DWORD, LinkPacket>& touch) {
        return touch.first == static_cast<DWORD>(notification);
    });
    if (own == kept.end()) return device->current;
    const LinkPacket packet = own->second;
    // Drops the older touches too: with 5, 6 and 7 kept, taking 6 leaves 7, and asking for 5
    // afterwards gives the current packet.
    kept.erase(kept.begin(), own + 1);
    return packet;
}

void CFakeLink::SendLongReport(const LinkReport& report, int hardwareIndex) {
    sent.push_back(SentReport{report, hardwareIndex});
}

// Returns null only when there is no hardware. The pointer must not be kept across changes to the
// hardware list.
FakeHardware* CFakeLink::Lookup(int hardwareIndex) {
    if (hardware.empty()) return nullptr;
    if (hardwareIndex < 0 || hardwareIndex >= static_cast<int>(hardware.size())) return &hardware.front();
    return &hardware[hardwareIndex];
}
