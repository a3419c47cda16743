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
    // GetPacket lengths: the current packet, the oldest queued reply, or the packet of
    // the oldest touch notification not taken yet (the current one when it has gone).
    static constexpr int kPacketLength = 8;
    static constexpr int kReplyLength = 249;
    static constexpr int kNotifiedTouchLength = 247;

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
    // The current packet (kPacketLength), the oldest reply (kReplyLength) or the
    // touch notification's own packet (kNotifiedTouchLength); zeros when there is none.
    virtual LinkPacket GetPacket(int length, int hardwareIndex) = 0;
    // Sends a 64-byte report as it is (long report); the result is not used.
    virtual void SendLongReport(const LinkReport& report, int hardwareIndex) = 0;
};
