// The custom IR side of a second-generation receiver: IR modes, learning a code for
// a key, recognising learned codes, the custom IR file, and sending the power key's
// code to the receiver's own memory.
#include <algorithm>
#include <map>
#include <utility>

#include "HWComHid2.h"
#include "sysutil/Folders.h"
#include "sysutil/RegistryRead.h"

namespace {

const int kReportSize = 64;
const UINT kTransferTickMs = 10;

// Thread timers carry no object: each running transfer is found by its thread and
// timer id. The lock also keeps a device from going away during its tick.
struct TransferTimers {
    CCriticalSection lock;
    std::map<std::pair<DWORD, UINT_PTR>, CHWComHid2*> devices;
};

TransferTimers& Transfers() {
    static TransferTimers transfers;
    return transfers;
}

}  // namespace

CString GetCustomIrFilePath() {
    const CString appData = GetAppDataFolder();
    if (!appData.IsEmpty()) return appData + L"OSTREL\\Kelvo\\Setup\\cir2.dat";
    const CString kelvo = ReadRegistryString(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Kelvo.exe", L"Path");
    // Without either folder there is no file: never one at the root of a drive.
    return kelvo.IsEmpty() ? CString() : kelvo + L"\\Setup\\cir2.dat";
}

const CString& CHWComHid2::CustomIrFilePath() {
    if (m_customIrFile.IsEmpty()) m_customIrFile = GetCustomIrFilePath();
    return m_customIrFile;
}

void CHWComHid2::SendIrBytes(std::initializer_list<BYTE> bytes) {
    BYTE report[kReportSize] = {};
    std::copy(bytes.begin(), bytes.end(), report);
    SendIrCommand(report, kReportSize);
}

void CHWComHid2::CallIrCallback(int code, int value) const {
    if (!m_irCallback) return;
    if (m_irRelay)
        m_irRelay(m_irCallback, code, value);
    else
        m_irCallback(code, value);
}

// --- modes ---

void CHWComHid2::SetIrConfig(int irMode, KelvoRcIrCallback callback) {
    m_irMode = irMode;
    m_irCallback = callback;
    m_customIr.LoadFromFile(CustomIrFilePath());
}

void CHWComHid2::SetIrRuntimeMode() {
    if (m_irMode == 0) return;
    m_customIr.SetRuntimeMode();
    m_customIr.Reset();
    SendIrBytes({0x40, 0x03, 0x02});
}

void CHWComHid2::SetIrLearnMode() {
    if (m_irMode == 0) return;
    m_customIr.SetLearnMode();
    SendIrBytes({0x40, 0x03, 0x01});
}

void CHWComHid2::UseCustomIrData(int use, int flag) {
    if (m_irMode != 1) m_irMode = use ? 2 : 0;
    SendIrBytes({0x40, 0x01, static_cast<BYTE>((use ? 0x80 : 0) | (flag == 0 ? 0x30 : 0))});
}

// --- learning ---

void CHWComHid2::InitIrLearnMode(int key) {
    if (m_irMode == 0) return;
    CSingleLock lock(&m_irLock, TRUE);
    m_learnPhase = 0;
    m_codeSeen = 0;
    SetIrLearnMode();
    m_learning = 1;
    m_learnKey = key;
    m_customIr.StartCapture(key);
}

void CHWComHid2::UninitIrLearnMode() {
    {
        CSingleLock lock(&m_irLock, TRUE);
        m_learning = 0;
        m_learnPhase = 0;
        m_codeSeen = 0;
    }
    SetIrRuntimeMode();
}

// Learning phases: 0 until the first press is learned (104), 1 until the code is
// confirmed (105), then 2 and back in runtime mode. The IR callback gets the
// manager's learning results as they are; it is called once the learning state is
// consistent and unlocked.
void CHWComHid2::HandleLearningReply(const BYTE* report) {
    if (report[0] == 0xF8) {
        if (m_transfer.IsRunning()) m_transfer.Acknowledge();
        return;
    }
    int callback = -1;
    bool backToRuntime = false;
    {
        CSingleLock lock(&m_irLock, TRUE);
        if (!m_learning || (m_learnPhase != 0 && m_learnPhase != 1)) return;
        switch (m_customIr.Interpret(report)) {
        case CCustomIrManager::kLearnCodeSeen:
            if (!m_codeSeen) callback = CCustomIrManager::kLearnCodeSeen;
            m_codeSeen = 1;
            break;
        case CCustomIrManager::kLearnFirstStep:
            m_learnPhase = 1;
            m_codeSeen = 0;
            SendIrBytes({0x41, 0x04, 0x02});
            callback = CCustomIrManager::kLearnFirstStep;
            break;
        case CCustomIrManager::kLearnComplete:
            m_learnPhase = 2;
            m_learning = 0;
            callback = CCustomIrManager::kLearnComplete;
            backToRuntime = true;
            break;
        case CCustomIrManager::kNothing:
            break;
        default:
            callback = CCustomIrManager::kLearnTryAgain;
            break;
        }
    }
    if (callback >= 0) CallIrCallback(callback, 0);
    if (backToRuntime) SetIrRuntimeMode();
}

// --- recognition ---

void CHWComHid2::HandleCapture(const BYTE* report) {
    int key = 0;
    const int result = m_customIr.Interpret(report, &key);
    if (result == CCustomIrManager::kPressed || result == CCustomIrManager::kRepeated ||
        result == CCustomIrManager::kReleased)
        CallIrCallback(result, key);
}

void CHWComHid2::OnCustomIrRelease(int code, void* owner) { static_cast<CHWComHid2*>(owner)->CallIrCallback(code, 0); }

// --- the store ---

void CHWComHid2::SaveCustomIrData() { m_customIr.SaveToFile(CustomIrFilePath()); }

void CHWComHid2::GetCIRRegData(int* registrations) { m_customIr.GetRegistrations(registrations); }

void CHWComHid2::RemoveCustomIrData(int key) { m_customIr.Remove(key); }

void CHWComHid2::RemoveAllCustomIrData() { m_customIr.RemoveAll(); }

// --- sending the power key's code to the receiver ---

// The acknowledgements arrive as learning replies, so the device learns while it
// sends; the ticks run on this thread, which must pump messages.
void CHWComHid2::SetCustomIrData() {
    StopTransferTimer();
    m_transfer.Stop();
    SetIrLearnMode();
    {
        CSingleLock lock(&m_irLock, TRUE);
        m_learning = 1;
    }
    IrDeviceImage image;
    if (m_customIr.PackDeviceImage(image) == 0) {
        EndTransfer();
        return;
    }
    BYTE command[kReportSize];
    m_transfer.Start(image, command);
    SendIrCommand(command, kReportSize);
    CSingleLock lock(&Transfers().lock, TRUE);
    m_sendTimer = SetTimer(nullptr, 0, kTransferTickMs, &CHWComHid2::TransferTimerProc);
    if (!m_sendTimer) {
        m_transfer.Stop();
        EndTransfer();
        return;
    }
    m_sendThread = GetCurrentThreadId();
    Transfers().devices[{m_sendThread, m_sendTimer}] = this;
}

void CALLBACK CHWComHid2::TransferTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    CSingleLock lock(&Transfers().lock, TRUE);
    const auto found = Transfers().devices.find({GetCurrentThreadId(), id});
    if (found == Transfers().devices.end()) {
        KillTimer(nullptr, id);  // its device stopped it from another thread
        return;
    }
    found->second->TransferTick();
}

void CHWComHid2::TransferTick() {
    BYTE command[kReportSize];
    switch (m_transfer.Tick(command)) {
    case CIrTransfer::kSend:
        SendIrCommand(command, kReportSize);
        break;
    case CIrTransfer::kFinished:
    case CIrTransfer::kGaveUp:
        EndTransfer();
        break;
    default:
        break;
    }
}

// Whether it finished or was given up, the receiver goes back to runtime mode, so
// that remote keys reach the client again.
void CHWComHid2::EndTransfer() {
    StopTransferTimer();
    {
        CSingleLock lock(&m_irLock, TRUE);
        m_learning = 0;
    }
    SetIrRuntimeMode();
}

void CHWComHid2::StopTransferTimer() {
    CSingleLock lock(&Transfers().lock, TRUE);
    if (!m_sendTimer) return;
    Transfers().devices.erase({m_sendThread, m_sendTimer});
    // A thread timer can only be killed on its thread; elsewhere its next tick finds
    // no device and kills it.
    if (GetCurrentThreadId() == m_sendThread) KillTimer(nullptr, m_sendTimer);
    m_sendTimer = 0;
}
