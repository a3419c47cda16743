// CKelvoLink: the device link library QV_RCU, imported, as the touch library's link.
#pragma once

#include "LinkApi.h"

// Declares no data members of its own; callers that hold an ILinkApi reference, such as the packet
// handler and the device list, reach these overrides by virtual dispatch and never name this
// class.
class CKelvoLink final : public ILinkApi {
public:
    int Init(HWND window, UINT message) override;
    void Uninit() override;
    int GetOpenedHwNum() override;
    bool GetDevicePath(int hardwareIndex, CString& path) override;
    DWORD GetFirmwareVer(int hardwareIndex) override;
    bool UseOnlyOneDevice(const CString& path) override;
    LinkPacket GetPacket(int length, int hardwareIndex) override;
    LinkPacket TakeTouchPacket(LPARAM notification, int hardwareIndex) override;
    void SendLongReport(const LinkReport& report, int hardwareIndex) override;
};
