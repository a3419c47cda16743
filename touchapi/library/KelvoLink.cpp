#include "KelvoLink.h"

#include <algorithm>
#include <cstring>

#include "devicelink/KelvoRC.h"

namespace {

// Notifications carry the hardware index in the high word of wParam.
constexpr int kIndexInWParam = 1;

static_assert(ILinkApi::kPacketLength == KELVORC_PACKET_SIZE && ILinkApi::kReplyLength == KELVORC_REPLY_LENGTH,
              "the touch library asks the link for its packets by the link's own lengths");

// Reads a packet into a buffer the caller may have filled (the touch notification's
// number), with room for a whole record: an older receiver copies 100 bytes whatever
// the length.
LinkPacket ReadPacket(BYTE (&buffer)[KELVORC_RECORD_SIZE], int length, int hardwareIndex) {
    KelvoRC_GetPacket(buffer, length, hardwareIndex);
    LinkPacket packet{};
    std::copy_n(buffer, packet.size(), packet.begin());
    return packet;
}

}  // namespace

int CKelvoLink::Init(HWND window, UINT message) {
    return KelvoRC_Init(window, message, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, kIndexInWParam);
}

void CKelvoLink::Uninit() { KelvoRC_Uninit(); }

int CKelvoLink::GetOpenedHwNum() { return KelvoRC_GetOpendedHWNum(); }

bool CKelvoLink::GetDevicePath(int hardwareIndex, CString& path) {
    WCHAR buffer[KELVORC_PATH_CHARS] = {};
    if (!KelvoRC_GetDevicePath(hardwareIndex, buffer)) return false;
    buffer[KELVORC_PATH_CHARS - 1] = L'\0';
    path = buffer;
    return true;
}

DWORD CKelvoLink::GetFirmwareVer(int hardwareIndex) { return KelvoRC_GetFirmwareVer(hardwareIndex); }

bool CKelvoLink::UseOnlyOneDevice(const CString& path) { return KelvoRC_UseOnlyOneDevice(path.GetString()) != 0; }

LinkPacket CKelvoLink::GetPacket(int length, int hardwareIndex) {
    BYTE buffer[KELVORC_RECORD_SIZE] = {};
    return ReadPacket(buffer, length, hardwareIndex);
}

LinkPacket CKelvoLink::TakeTouchPacket(LPARAM notification, int hardwareIndex) {
    // The link finds the notification by the number its lParam carries, in the
    // buffer's first four bytes.
    BYTE buffer[KELVORC_RECORD_SIZE] = {};
    const DWORD number = static_cast<DWORD>(notification);
    std::memcpy(buffer, &number, sizeof number);
    return ReadPacket(buffer, KELVORC_NOTIFIED_TOUCH_LENGTH, hardwareIndex);
}

void CKelvoLink::SendLongReport(const LinkReport& report, int hardwareIndex) {
    KelvoRC_Hid_SendData(report.data(), 1, hardwareIndex);
}
