// The flashing protocol's device link: the exports of the device link library (QV_RCU),
// always on its active device.
#pragma once

#include "flash/FwFlashProtocol.h"

class CKelvoFwLink : public IFwDeviceLink {
public:
    DWORD ActiveFirmwareWord() override;
    int OpenedDeviceCount() override;
    bool DevicePath(int index, WCHAR* path) override;
    void SetActiveDevice(const WCHAR* path) override;
    void SendReport(const FwReport& report) override;
};
