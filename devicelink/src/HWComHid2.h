// CHWComHid2: a HID device of the maker's second generation (remote-control
// receivers, front-panel displays, touch controllers) that talks in 64-byte reports.
// Beside the first generation's transport it matches its own products, owns up to
// four channel objects for two display products, widens the library's 8-byte
// commands into 64-byte reports and translates 64-byte input reports into packets.
#pragma once

#include <memory>

#include "HWComHid1.h"

class CHWComHid2 : public CHWComHid1 {
public:
    static const int kChannels = 4;

    CHWComHid2() = default;
    ~CHWComHid2() override;

    int SendData(const BYTE* data, int longReport) override;
    int SendOledData(const BYTE* data, int channel) override;
    void SetIrConfig(int irMode, KelvoRcIrCallback callback) override;
    void SetIrRuntimeMode() override;
    void SetIrLearnMode() override;
    void UseCustomIrData(int use, int flag) override;
    void GetCIRRegData(int* registrations) override;
    int ReadRawPacket(BYTE* packet) override { return TranslateReport(packet); }

    int FindDevice(WORD productFilter, const WCHAR* path) override;

    // One 64-byte input report into an 8-byte packet: 1 with a packet, 0 when the
    // report gave none. Tag 0xF2 marks a report the library used itself.
    int TranslateReport(BYTE* packet);
    // Sends an IR command: a 64-byte report, zero but for the given bytes, with its
    // checksum in byte 63.
    int SendIrCommand(const BYTE* report, int length);

    // The channel object c (0..3), or null.
    CHWComHid2* Channel(int c) const { return c >= 0 && c < kChannels ? m_channels[c].get() : nullptr; }
    int IrModeForTest() const { return m_irMode; }

protected:
    int MatchKind(const HidDeviceRecord& record) const override;
    bool IsFamilyInterface(const HidDeviceRecord& record) const override;
    // Widens an 8-byte command into its 64-byte report; false when it has none.
    bool ConvertCommand(const BYTE* command, BYTE* report);

private:
    void TranslateRc6Key(BYTE* packet);
    void SendIrModeCommand(BYTE command, BYTE value);
    void OpenChannels();
    // The IR callback is optional: a client that gave none gets no call.
    void CallIrCallback(int code, int value) const;

    BYTE m_savedClock[KELVORC_PACKET_SIZE] = {};
    int m_irMode = 0;
    KelvoRcIrCallback m_irCallback = nullptr;
    int m_learning = 0;
    std::unique_ptr<CHWComHid2> m_channels[kChannels];
};
