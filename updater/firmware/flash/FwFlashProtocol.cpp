#include "flash/FwFlashProtocol.h"

#include <algorithm>

namespace {

const WORD kBootLoaderProductId = 0xFFFF;
// Pauses that give the device time to take a report before the next one.
const DWORD kQueryPauseMs = 100;
const DWORD kVersionPauseMs = 200;
const DWORD kStartPauseMs = 300;
// Mode-wait ticks before the device counts as stuck.
const int kMaxWaitTicks = 50;
const int kMaxBootRetries = 5;
const int kMaxVersionRetries = 5;
// The mode-wait code counts 0..9 while the device changes mode; after the image is
// written it counts from 90, so the owner's bar goes on from where the transfer ended.
const int kWaitCodeCap = 9;
const int kWaitCodeAfterWrite = 90;
const int kVersionMatched = 100;

}  // namespace

CFwFlashProtocol::CFwFlashProtocol(IFwDeviceLink& link, IFwFlashHost& host, const FwFlashTimings& timings)
    : m_link(link), m_host(host), m_timings(timings) {}

// A new run starts from a clean slate: counters left by an earlier run that failed part
// way would otherwise shorten this run's retries.
bool CFwFlashProtocol::Start(const WCHAR* imagePath, WORD targetVersion) {
    if (!CFwImage::IsFlashableFile(imagePath)) return false;
    m_timers.StopAll();
    m_image.Clear();
    m_imagePath = imagePath;
    m_targetVersion = targetVersion;
    m_state = kFwStateStarted;
    m_transferActive = false;
    m_currentBlock = m_currentPacket = 0;
    m_readyToSend = false;
    m_waitTicks = m_versionRetries = m_bootRetries = 0;
    m_redetectArmed = false;
    m_versionConfirmed = false;
    m_running = true;
    ++m_run;
    Begin();
    return true;
}

void CFwFlashProtocol::Cancel() {
    m_timers.StopAll();
    m_running = false;
}

void CFwFlashProtocol::Begin() {
    if (!DetectDevice()) return;
    if (m_state == kFwStateSwitching) {
        Post(kFwCodeNormalMode);
        EnterUpdateModeNormal();
    }
    StartTimer(kFwTimerStartWait, m_timings.startWaitMs);
}

bool CFwFlashProtocol::DetectDevice() {
    m_firmwareWord = m_link.ActiveFirmwareWord();
    m_bootMode = HIWORD(m_firmwareWord) == kBootLoaderProductId;
    if (!m_bootMode) {
        if (!PauseWithinRun(kQueryPauseMs)) return false;
        SendReport(FwStatusQueryReport());
        if (!PauseWithinRun(kQueryPauseMs)) return false;
    }
    switch (m_state) {
    case kFwStateStarted:
        m_state = m_bootMode ? kFwStateTransfer : kFwStateSwitching;
        break;
    case kFwStateSwitching:
        if (m_bootMode) m_state = kFwStateTransfer;
        break;
    case kFwStateRestarting:
        if (!m_bootMode) {
            m_bootRetries = 0;
            m_state = kFwStateChecking;
        } else if (m_bootRetries < kMaxBootRetries) {
            Post(kFwCodeRetry);
            ++m_bootRetries;
            m_redetectArmed = true;
            StartTimer(kFwTimerQuiet, m_timings.quietMs);
        } else {
            m_bootRetries = 0;
            Finish(kFwStateFailed, kFwCodeFailure, kFwFailBootLoaderStayed);
        }
        break;
    default:
        break;
    }
    return m_running;
}

// Pauses the step; false when the run ended or a new one began meanwhile, so the step
// must not go on.
bool CFwFlashProtocol::PauseWithinRun(DWORD ms) {
    const unsigned run = m_run;
    m_host.Pause(ms);
    return m_running && m_run == run;
}

void CFwFlashProtocol::EnterUpdateModeNormal() {
    if (m_bootMode) return;
    SendReport(FwEnterUpdateNormalReport());
    WaitForModeChange();
}

void CFwFlashProtocol::EnterUpdateModeBoot() {
    if (!m_bootMode) return;
    SendReport(FwEnterUpdateBootReport());
    WaitForModeChange();
}

// The device leaves the bus and comes back as another device: every device change
// from now on restarts the quiet time, after which it is detected again.
void CFwFlashProtocol::WaitForModeChange() {
    m_redetectArmed = true;
    m_waitTicks = 0;
    StartTimer(kFwTimerModeWait, m_timings.modeWaitMs);
}

void CFwFlashProtocol::OnTick() {
    if (!m_running) return;
    const DWORD now = m_host.NowMs();
    while (const int id = m_timers.TakeDue(now)) OnTimer(id);
}

void CFwFlashProtocol::OnTimer(int id) {
    if (!m_running) return;
    switch (id) {
    case kFwTimerPacketPump:
        SendNextPacket();
        break;
    case kFwTimerStartWait:
        if (m_state != kFwStateTransfer) break;
        m_timers.Stop(kFwTimerStartWait);
        Post(kFwCodeBootMode);
        if (m_bootMode) SendReport(FwStartUpdateReport(m_targetVersion));
        if (PauseWithinRun(kStartPauseMs)) LoadImage();
        break;
    case kFwTimerVersionWait:
        if (m_state != kFwStateChecking) break;
        m_timers.Stop(kFwTimerVersionWait);
        if (!PauseWithinRun(kVersionPauseMs)) break;
        SendVersionQuery();
        StartTimer(kFwTimerVersionReply, m_timings.versionReplyMs);
        break;
    case kFwTimerAckTimeout:
        m_timers.Stop(kFwTimerAckTimeout);
        m_timers.Stop(kFwTimerPacketPump);
        Finish(kFwStateFailed, kFwCodeFailure, kFwFailNoAcknowledgement);
        break;
    case kFwTimerModeWait:
        OnModeWaitTick();
        break;
    case kFwTimerQuiet:
        m_timers.Stop(kFwTimerQuiet);
        m_timers.Stop(kFwTimerModeWait);
        m_redetectArmed = false;
        ReselectLastDevice();
        if (DetectDevice()) Post(kFwCodeRetry);
        break;
    case kFwTimerVersionReply:
        m_timers.Stop(kFwTimerVersionReply);
        RetryVersionCheck();
        Post(kFwCodeRetry);
        break;
    default:
        break;
    }
}

void CFwFlashProtocol::OnModeWaitTick() {
    ++m_waitTicks;
    if (m_waitTicks > kMaxWaitTicks) {
        m_timers.Stop(kFwTimerModeWait);
        Finish(kFwStateFailed, kFwCodeFailure, kFwFailNoModeChange);
        return;
    }
    const int base = m_state == kFwStateRestarting ? kWaitCodeAfterWrite : 0;
    Post(kFwCodeWaiting, base + std::min(m_waitTicks / 2, kWaitCodeCap));
}

// The device that came back (in its boot loader or with new firmware) is the one
// opened last.
void CFwFlashProtocol::ReselectLastDevice() {
    WCHAR path[kFwPathChars] = {};
    m_link.DevicePath(m_link.OpenedDeviceCount() - 1, path);
    path[kFwPathChars - 1] = L'\0';
    m_link.SetActiveDevice(path);
}

void CFwFlashProtocol::LoadImage() {
    if (!m_bootMode) return;
    // A file that went away or changed since Start sends nothing: the owner's
    // watchdog ends the run.
    if (!m_image.Load(m_imagePath)) return;
    SendImageHeader();
}

void CFwFlashProtocol::SendImageHeader() {
    if (!m_bootMode) return;
    m_timers.Stop(kFwTimerPacketPump);
    m_transferActive = true;
    m_currentBlock = m_currentPacket = 0;
    SendReport(FwImageHeaderReport(m_image.Layout()));
    m_readyToSend = false;
    StartTimer(kFwTimerAckTimeout, m_timings.ackTimeoutMs);
    StartTimer(kFwTimerPacketPump, m_timings.packetPumpMs);
}

// Every block goes out whole, the last one too: its bytes beyond the image are 0xFF.
void CFwFlashProtocol::SendNextPacket() {
    if (!m_readyToSend) return;
    SendReport(FwDataPacketReport(m_image.Bytes(), m_currentBlock, m_currentPacket));
    m_readyToSend = false;
    StartTimer(kFwTimerAckTimeout, m_timings.ackTimeoutMs);
    if (++m_currentPacket == kFwPacketsPerBlock) {
        m_currentPacket = 0;
        ++m_currentBlock;
    }
    if (m_currentBlock >= m_image.BlockCount()) m_timers.Stop(kFwTimerPacketPump);
}

void CFwFlashProtocol::SendVersionQuery() { SendReport(FwVersionQueryReport(m_bootMode)); }

void CFwFlashProtocol::SendReset() { SendReport(FwLeaveUpdateReport(m_bootMode)); }

void CFwFlashProtocol::OnPacket(const BYTE* reply) {
    if (!m_running || !reply) return;
    switch (ClassifyFwReply(reply)) {
    case FwReply::Accepted:
        OnAccepted();
        break;
    case FwReply::Written:
        OnWritten();
        break;
    case FwReply::Version:
        OnVersion(FwReplyVersion(reply));
        break;
    case FwReply::Status:
        OnStatus(reply[2]);
        break;
    case FwReply::Other:
        break;
    }
}

void CFwFlashProtocol::OnAccepted() {
    m_timers.Stop(kFwTimerAckTimeout);
    if (!m_bootMode) return;
    m_readyToSend = true;
    // Before an image is loaded (the start report's acknowledgement) there is no
    // progress to tell.
    if (m_image.BlockCount() > 0) Post(kFwCodeProgress, FwTransferPercent(m_currentBlock, m_image.BlockCount()));
    if (m_currentBlock >= m_image.BlockCount()) {
        m_transferActive = false;
        m_currentBlock = m_currentPacket = 0;
        m_readyToSend = false;
    }
}

void CFwFlashProtocol::OnWritten() {
    m_timers.Stop(kFwTimerAckTimeout);
    if (!m_bootMode || m_state == kFwStateRestarting) return;
    if (!PauseWithinRun(kStartPauseMs)) return;
    m_state = kFwStateRestarting;
    Post(kFwCodeWritten);
    EnterUpdateModeBoot();
    StartTimer(kFwTimerVersionWait, m_timings.versionWaitMs);
}

// Only the check after flashing asks for the version: a version reply at any other
// time must neither fail the run nor send the device out of update mode. The link
// library may announce one reply twice; once the version matched, a repeat is not
// acted on again.
void CFwFlashProtocol::OnVersion(WORD version) {
    if (m_state != kFwStateChecking || m_versionConfirmed) return;
    m_timers.Stop(kFwTimerVersionReply);
    if (version != m_targetVersion) {
        RetryVersionCheck();
        return;
    }
    Post(kFwCodeWaiting, kVersionMatched);
    m_versionRetries = 0;
    m_versionConfirmed = true;
    SendReset();
}

// Success needs both: the version matched after flashing, and the device then reports
// good status flags. A good status at any other time (the answer to a detection's
// status query, say) proves nothing about the new image.
void CFwFlashProtocol::OnStatus(BYTE flags) {
    if (AreFwStatusFlagsGood(flags)) {
        if (m_state != kFwStateChecking || !m_versionConfirmed) return;
        m_versionRetries = 0;
        Finish(kFwStateSucceeded, kFwCodeSuccess, 0);
        return;
    }
    if (m_state != kFwStateChecking) {
        m_versionRetries = 0;
        Finish(kFwStateFailed, kFwCodeFailure, kFwFailBadStatus);
        return;
    }
    // Bad flags in the check: the device is told to leave update mode again, a bounded
    // number of times.
    if (m_versionRetries >= kMaxVersionRetries) {
        m_versionRetries = 0;
        Finish(kFwStateFailed, kFwCodeFailure, kFwFailBadStatus);
        return;
    }
    Post(kFwCodeRetry);
    ++m_versionRetries;
    if (PauseWithinRun(kVersionPauseMs)) SendReset();
}

void CFwFlashProtocol::RetryVersionCheck() {
    m_versionConfirmed = false;
    if (m_state == kFwStateChecking && m_versionRetries < kMaxVersionRetries) {
        Post(kFwCodeRetry);
        ++m_versionRetries;
        m_state = kFwStateRestarting;
        StartTimer(kFwTimerVersionWait, m_timings.versionWaitMs);
        m_redetectArmed = true;
        StartTimer(kFwTimerQuiet, m_timings.quietMs);
        return;
    }
    m_versionRetries = 0;
    Finish(kFwStateFailed, kFwCodeFailure, kFwFailVersionMismatch);
}

void CFwFlashProtocol::OnDeviceChange() {
    if (!m_running || !m_redetectArmed) return;
    StartTimer(kFwTimerQuiet, m_timings.quietMs);
}

void CFwFlashProtocol::Post(int code, LPARAM value) {
    if (m_running) m_host.Notify(code, value);
}

// A final code is the run's last word: every timer stops and nothing is posted or
// sent after it.
void CFwFlashProtocol::Finish(int state, int code, LPARAM value) {
    m_state = state;
    Post(code, value);
    Cancel();
}
