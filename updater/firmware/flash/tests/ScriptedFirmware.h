// A device and its owner for the flashing protocol, on a clock of the test's own.
//
// The device plays the firmware's side: in normal mode it answers the status, version
// and leave-update reports and, asked to enter update mode, leaves the bus and comes
// back as its boot loader; the boot loader acknowledges every report, assembles the
// image it is sent, reports the image written after the last packet and, told to
// restart, comes back in normal mode with the new version. Knobs make it misbehave.
//
// The owner's side (replies, device changes) runs between timer ticks and while a
// timer step pauses, as the owner's thread would while the timer thread sleeps.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "flash/FwFlashProtocol.h"

namespace fwtest {

using Reply = std::vector<BYTE>;

inline Reply Accepted() { return {0xF8, 0x02, 0, 0, 0, 0, 0, 0xF8}; }
inline Reply Written() { return {0x18, 0x01, 0, 0, 0, 0, 0, 0xF8}; }
inline Reply VersionReply(WORD version) { return {0xF9, 0x01, 0, 0, LOBYTE(version), HIBYTE(version), 0, 0xF9}; }
inline Reply StatusReply(BYTE flags) { return {0xF9, 0x00, flags, 0, 0, 0, 0, 0xF9}; }

struct Code {
    DWORD at;
    int code;
    LPARAM value;
    bool operator==(const Code& o) const { return code == o.code && value == o.value; }
};

struct SentReport {
    DWORD at;
    FwReport report;
};

class ScriptedFirmware : public IFwDeviceLink, public IFwFlashHost {
public:
    enum class Mode { Normal, Boot, Absent };

    // --- the device's knobs ---
    Mode mode = Mode::Normal;
    WORD normalProductId = 0x2C80;
    WORD normalVersion = 0x6401;
    WORD bootVersion = 0x0C80;
    BYTE statusFlags = 0x1F;        // in answers to the status query
    BYTE leaveStatusFlags = 0x1F;   // in answers to leave-update
    bool answersStatusQuery = true;
    bool answersVersion = true;
    bool repeatsVersionReply = false;  // as a link library that announces one reply twice
    bool leavesNormalMode = true;   // on the enter-update report
    bool staysInBootLoader = false; // restarting after the image is written, it comes back as the boot loader
    int answeredDataPackets = -1;   // data packets acknowledged before the device falls silent (-1: all)
    bool goneWhenSilent = false;    // falling silent, it also leaves the bus
    WORD versionAfterFlash = 0;     // 0: the version it was started with
    DWORD replyDelayMs = 3;
    DWORD leaveDelayMs = 200;       // from the mode-change report to leaving the bus
    DWORD comebackDelayMs = 1500;   // from leaving the bus to coming back

    // --- what happened ---
    std::vector<Code> codes;
    std::vector<SentReport> sent;
    std::vector<BYTE> flashed;      // the image as the boot loader assembled it
    std::vector<DWORD> deviceChanges;
    std::vector<std::wstring> activated;

    DWORD now = 100000;
    CFwFlashProtocol* protocol = nullptr;

    // --- the runner ---
    // Runs the clock a millisecond at a time: due owner events, then the timers.
    // A step that pauses moves the clock on by more than a millisecond.
    void RunFor(DWORD ms) {
        for (DWORD end = now + ms; Before(end);) Step();
    }
    // Runs until the protocol's run ends (or `limitMs` passes); true when it ended.
    bool RunToEnd(DWORD limitMs = 600000) {
        for (DWORD end = now + limitMs; Before(end);) {
            Step();
            if (!protocol->IsRunning()) return true;
        }
        return false;
    }
    bool Start(const WCHAR* path, WORD target) {
        m_target = target;
        m_inOwnerCall = true;
        const bool started = protocol->Start(path, target);
        m_inOwnerCall = false;
        return started;
    }

    std::vector<int> CodeNumbers() const {
        std::vector<int> numbers;
        for (const Code& c : codes) numbers.push_back(c.code);
        return numbers;
    }
    size_t CountCodes(int code) const {
        size_t n = 0;
        for (const Code& c : codes) n += c.code == code;
        return n;
    }
    // Reports that start with `leading`, in order.
    std::vector<SentReport> SentStarting(std::initializer_list<BYTE> leading) const {
        std::vector<SentReport> found;
        for (const SentReport& s : sent)
            if (std::equal(leading.begin(), leading.end(), s.report.begin())) found.push_back(s);
        return found;
    }
    size_t DataPacketsSent() const {
        size_t n = 0;
        for (const SentReport& s : sent) n += (s.report[0] & 0xF8) == 0x10;
        return n;
    }

    // --- IFwDeviceLink ---
    DWORD ActiveFirmwareWord() override {
        switch (mode) {
        case Mode::Normal: return static_cast<DWORD>(normalProductId) << 16 | normalVersion;
        case Mode::Boot: return 0xFFFF0000u | bootVersion;
        default: return 0;
        }
    }
    int OpenedDeviceCount() override { return mode == Mode::Absent ? 0 : 1; }
    bool DevicePath(int index, WCHAR* path) override {
        if (index != 0 || mode == Mode::Absent) return false;
        lstrcpynW(path, CurrentPath().c_str(), kFwPathChars);
        return true;
    }
    void SetActiveDevice(const WCHAR* path) override { activated.push_back(path); }
    void SendReport(const FwReport& report) override {
        sent.push_back({now, report});
        if (mode == Mode::Normal) NormalFirmware(report);
        else if (mode == Mode::Boot) BootLoader(report);
    }

    // --- IFwFlashHost ---
    DWORD NowMs() override { return now; }
    // A pause of the owner's own call holds up the owner's events; a pause of a timer
    // step lets them run.
    void Pause(DWORD ms) override {
        for (DWORD end = now + ms; Before(end);) {
            ++now;
            if (!m_inOwnerCall) RunDueEvents();
        }
    }
    void Notify(int code, LPARAM value) override { codes.push_back({now, code, value}); }

    // Schedules an owner event `delayMs` from now.
    void At(DWORD delayMs, std::function<void()> action) { m_events.push_back({now + delayMs, std::move(action)}); }
    void Reply(const fwtest::Reply& reply, DWORD extraDelayMs = 0) {
        At(replyDelayMs + extraDelayMs, [this, reply] { OwnerCall([&] { protocol->OnPacket(reply.data()); }); });
    }
    // The device leaves the bus, then comes back in `next` mode; the owner tells the
    // protocol of each change.
    void Reenumerate(Mode next) {
        At(leaveDelayMs, [this] { ChangeMode(Mode::Absent); });
        At(leaveDelayMs + comebackDelayMs, [this, next] { ChangeMode(next); });
    }
    void ChangeMode(Mode next) {
        mode = next;
        deviceChanges.push_back(now);
        OwnerCall([&] { protocol->OnDeviceChange(); });
    }

private:
    struct Event {
        DWORD at;
        std::function<void()> action;
    };

    bool Before(DWORD time) const { return static_cast<LONG>(time - now) > 0; }
    std::wstring CurrentPath() const {
        return mode == Mode::Boot ? L"\\\\?\\hid#vid_2f66&pid_ffff#1&boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030}"
                                  : L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#1&main&0#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    }
    void Step() {
        ++now;
        RunDueEvents();
        protocol->OnTick();
    }
    void RunDueEvents() {
        for (size_t i = 0; i < m_events.size();) {
            if (static_cast<LONG>(now - m_events[i].at) >= 0) {
                auto action = std::move(m_events[i].action);
                m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
                action();
                i = 0;
            } else {
                ++i;
            }
        }
    }
    void OwnerCall(const std::function<void()>& call) {
        const bool outer = m_inOwnerCall;
        m_inOwnerCall = true;
        call();
        m_inOwnerCall = outer;
    }
    static bool Starts(const FwReport& r, std::initializer_list<BYTE> leading) {
        return std::equal(leading.begin(), leading.end(), r.begin());
    }

    void NormalFirmware(const FwReport& r) {
        if (Starts(r, {0x58, 0x01, 0x40})) {
            if (answersStatusQuery) Reply(StatusReply(statusFlags));
        } else if (Starts(r, {0x01, 0x01, kFwEnterUpdateConfirmation})) {
            if (leavesNormalMode) Reenumerate(Mode::Boot);
        } else if (Starts(r, {0x01, 0x04, 0x02})) {
            if (answersVersion) Reply(VersionReply(normalVersion));
            if (answersVersion && repeatsVersionReply) Reply(VersionReply(normalVersion), 1);
        } else if (Starts(r, {0x01, 0x04, 0x01})) {
            Reply(StatusReply(leaveStatusFlags));
        }
    }

    void BootLoader(const FwReport& r) {
        if (Starts(r, {0x18, 0x03})) {
            Reply(Accepted());
        } else if ((r[0] & 0xF8) == 0x08) {
            m_lastBlock = (r[0] & 7) << 3 | r[1] >> 5;
            flashed.assign(static_cast<size_t>(m_lastBlock + 1) * kFwBlockSize, 0);
            Reply(Accepted());
        } else if ((r[0] & 0xF8) == 0x10) {
            TakeDataPacket(r);
        } else if (Starts(r, {0x18, 0x01})) {
            // Restart: the new firmware runs, unless the boot loader comes back again.
            if (staysInBootLoader) {
                Reenumerate(Mode::Boot);
            } else {
                normalVersion = versionAfterFlash ? versionAfterFlash : m_target;
                Reenumerate(Mode::Normal);
            }
        }
    }

    void TakeDataPacket(const FwReport& r) {
        const int block = (r[0] & 7) << 3 | r[1] >> 5, packet = r[1] & 0x1F;
        const size_t offset = static_cast<size_t>(block * kFwBlockSize + packet * kFwPacketDataBytes);
        const size_t length = packet == 16 ? kFwLastPacketDataBytes : kFwPacketDataBytes;
        if (offset + length <= flashed.size()) std::copy_n(r.begin() + 2, length, flashed.begin() + offset);
        if (answeredDataPackets == 0) {
            if (goneWhenSilent && mode != Mode::Absent) At(1, [this] { ChangeMode(Mode::Absent); });
            return;
        }
        if (answeredDataPackets > 0) --answeredDataPackets;
        Reply(Accepted());
        if (block == m_lastBlock && packet == kFwPacketsPerBlock - 1) Reply(Written(), 20);
    }

    std::vector<Event> m_events;
    bool m_inOwnerCall = false;
    int m_lastBlock = -1;
    WORD m_target = 0;
};

}  // namespace fwtest
