// ILinkApi: the calls the touch library makes into the device link library. The
// library itself uses the imported link (CKelvoLink); tests put a simulated link in
// its place.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "classlib/String.h"

// An 8-byte link packet: four payload bytes, a mode byte, two more bytes, the tag.
using LinkPacket = std::array<uint8_t, 8>;
// A 64-byte output report.
using LinkReport = std::array<uint8_t, 64>;

class ILinkApi {
public:
    // GetPacket lengths: the current packet or the oldest queued reply.
    static constexpr int kPacketLength = 8;
    static constexpr int kReplyLength = 249;

    virtual ~ILinkApi() = default;

    // Opens the link for window with the touch client key, IR mode 0 and the hardware
    // index in wParam; the link's result (3 = devices opened).
    virtual int Init(HWND window, UINT message) = 0;
    virtual void Uninit() = 0;
    virtual int GetOpenedHwNum() = 0;
    // False when the link cannot give the path.
    virtual bool GetDevicePath(int hardwareIndex, CString& path) = 0;
    // Product id in the high 16 bits, HID version number in the low 16 bits.
    virtual DWORD GetFirmwareVer(int hardwareIndex) = 0;
    virtual bool UseOnlyOneDevice(const CString& path) = 0;
    // The current packet (kPacketLength) or the oldest reply (kReplyLength); zeros when
    // there is none.
    virtual LinkPacket GetPacket(int length, int hardwareIndex) = 0;
    // The packet of the touch notification whose lParam is given, as it was when the
    // link made the notification: the current packet may be a newer sample, or the
    // lift, by the time the client comes to it. The current packet when the link keeps
    // none for it (a notification another program posted, one of an earlier link, or
    // one whose packet the link let go because too many waited).
    virtual LinkPacket TakeTouchPacket(LPARAM notification, int hardwareIndex) = 0;
    // Sends a 64-byte report as it is (long report); the result is not used.
    virtual void SendLongReport(const LinkReport& report, int hardwareIndex) = 0;
};
