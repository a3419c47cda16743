// CHWComHid2: a HID device of the maker's second generation (remote-control
// receivers, front-panel displays, touch controllers) that talks in 64-byte reports.
// Beside the first generation's transport it matches its own products, owns up to
// four channel objects for two display products, widens the library's 8-byte
// commands into 64-byte reports and translates 64-byte input reports into packets.
// A remote-control receiver also learns, recognises and keeps custom IR codes
// (HWComHid2Ir.cpp).
#pragma once

#include <initializer_list>
#include <memory>

#include "CustomIrManager.h"
#include "HWComHid1.h"
#include "IrTransfer.h"

class CHWComHid2 : public CHWComHid1 {
public:
    static const int kChannels = 4;

    CHWComHid2();
    ~CHWComHid2() override;

    int SendData(const BYTE* data, int longReport) override;
    int SendOledData(const BYTE* data, int channel) override;
    void SetIrConfig(int irMode, KelvoRcIrCallback callback) override;
    void SetIrRuntimeMode() override;
    void SetIrLearnMode() override;
    void InitIrLearnMode(int key) override;
    void UninitIrLearnMode() override;
    void SaveCustomIrData() override;
    void SetCustomIrData() override;
    void UseCustomIrData(int use, int flag) override;
    void GetCIRRegData(int* registrations) override;
    void RemoveCustomIrData(int key) override;
    void RemoveAllCustomIrData() override;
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

    // The custom IR file; the user's by default (GetCustomIrFilePath), read when the
    // IR configuration is set.
    void SetCustomIrFile(const CString& path) { m_customIrFile = path; }
    const CString& CustomIrFile() const { return m_customIrFile; }
    CCustomIrManager& CustomIr() { return m_customIr; }
    bool IsLearning() const { return m_learning != 0; }
    int LearningPhase() const { return m_learnPhase; }
    bool IsSendingCustomIr() const { return m_transfer.IsRunning(); }

protected:
    int MatchKind(const HidDeviceRecord& record) const override;
    bool IsFamilyInterface(const HidDeviceRecord& record) const override;
    // Widens an 8-byte command into its 64-byte report; false when it has none.
    bool ConvertCommand(const BYTE* command, BYTE* report);

private:
    void TranslateRc6Key(BYTE* packet);
    // An IR command made of these first bytes.
    void SendIrBytes(std::initializer_list<BYTE> bytes);
    void OpenChannels();
    // The IR callback is optional: a client that gave none gets no call.
    void CallIrCallback(int code, int value) const;

    // --- custom IR codes ---
    // A capture report or acknowledgement while learning or sending codes.
    void HandleLearningReply(const BYTE* report);
    // A capture report in runtime: recognised codes go to the IR callback.
    void HandleCapture(const BYTE* report);
    static void OnCustomIrRelease(int code, void* owner);
    static void CALLBACK TransferTimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void TransferTick();
    void EndTransfer();
    void StopTransferTimer();
    const CString& CustomIrFilePath();

    BYTE m_savedClock[KELVORC_PACKET_SIZE] = {};
    int m_irMode = 0;
    KelvoRcIrCallback m_irCallback = nullptr;
    // Learning state, under m_irLock: the client sets it, the packet reader reads it.
    CCriticalSection m_irLock;
    int m_learning = 0;
    int m_learnPhase = 0;
    int m_codeSeen = 0;
    int m_learnKey = 0;
    CIrTransfer m_transfer;
    UINT_PTR m_sendTimer = 0;  // the transfer's thread timer, on m_sendThread
    DWORD m_sendThread = 0;
    CString m_customIrFile;
    std::unique_ptr<CHWComHid2> m_channels[kChannels];
    CCustomIrManager m_customIr;
};

// The user's custom IR file: "<application data>\OSTREL\Kelvo\Setup\cir2.dat", or
// under the folder the Kelvo program is registered in; empty when neither is known.
CString GetCustomIrFilePath();
