// Benchmark of the road of a touch through the device link library (run by hand,
// with the display up and no other test using the simulated devices):
//   tools/wine-run.sh build/win64/bin/devicelink_bench.exe [reports] [period ms]
//
// 1. Latency: a simulated first-generation touch monitor gets touch reports at its
//    report rate; for each, the time from injection to the client window's link
//    message (the library initialised as the touch library does it).
//    Beside it a plain reader of the same HID interface notes when each report
//    arrives through the simulated transport (stand-in driver and Wine's HID class
//    driver), which splits the latency into the transport's part and the library's.
// 2. Poll cycle: the time one poll cycle of the manager takes on the calling thread
//    (it takes no waits on these paths), with a touch queued and with nothing new,
//    for a client window and for a client callback.
// 3. Poll tick: how much longer than 8 ms the gaps between the poll thread's ticks
//    are (what the machine's scheduling adds to the poll, whatever a tick does), and
//    for comparison those of the system's multimedia timer at the same period.
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "HWComHid1.h"
#include "PollTicker.h"
#include "RcDeviceManager.h"
#include "devicelink/KelvoRC.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"
#include "devicesim/LatencyStats.h"

namespace {

const UINT kLinkMessage = 0x80E1;

double NowMs() { return devicesim::NowMs(); }

using devicesim::Summarise;
using Stats = devicesim::LatencyStats;

devicesim::Bytes TouchReport(int sequence) {
    return devicesim::FirstGenReport(
        {0x41, 0x01, static_cast<BYTE>(sequence & 0xFF), static_cast<BYTE>(sequence >> 8), 0x10, 0x20, 0x30, 0});
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void PumpUntil(double untilMs) {
    for (;;) {
        Pump();
        const double left = untilMs - NowMs();
        if (left <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 1 ? 1 : left), QS_ALLINPUT);
    }
}

// --- 1. latency through the exports ---

struct LatencyRun {
    std::vector<double> injected;   // ms, per report
    std::vector<double> latency;    // ms, per report seen by the client; < 0 never seen
    std::vector<double> transport;  // ms, per report read by the plain reader; < 0 never read
};
LatencyRun* g_run = nullptr;

// Reads the interface beside the library and notes each report's arrival.
class TransportProbe {
public:
    TransportProbe(const std::wstring& path, LatencyRun& run) : m_run(run) {
        m_handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) m_thread = CreateThread(nullptr, 0, &TransportProbe::Main, this, 0, nullptr);
    }
    ~TransportProbe() {
        SetEvent(m_stop);
        if (m_thread) WaitForSingleObject(m_thread, INFINITE), CloseHandle(m_thread);
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
        CloseHandle(m_stop);
    }

private:
    static DWORD WINAPI Main(LPVOID self) {
        static_cast<TransportProbe*>(self)->Read();
        return 0;
    }
    void Read() {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        BYTE report[9];
        for (;;) {
            ResetEvent(overlapped.hEvent);
            DWORD read = 0;
            if (!ReadFile(m_handle, report, sizeof report, &read, &overlapped) && GetLastError() != ERROR_IO_PENDING) break;
            const HANDLE waits[] = {overlapped.hEvent, m_stop};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(m_handle);
                break;
            }
            const double now = NowMs();
            if (!GetOverlappedResult(m_handle, &overlapped, &read, FALSE) || read < 4) continue;
            const size_t sequence = report[2] | report[3] << 8;
            if (sequence < m_run.transport.size() && m_run.transport[sequence] < 0)
                m_run.transport[sequence] = now - m_run.injected[sequence];
        }
        CloseHandle(overlapped.hEvent);
    }

    LatencyRun& m_run;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    HANDLE m_stop = nullptr;
    HANDLE m_thread = nullptr;
};

LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLinkMessage && (wParam & 0xFFFF) == 0x86 && g_run) {
        const double now = NowMs();
        BYTE packet[8] = {};
        KelvoRC_GetPacket(packet, 8, static_cast<int>(wParam >> 16));
        const size_t sequence = packet[0] | packet[1] << 8;
        if (sequence < g_run->latency.size() && g_run->latency[sequence] < 0)
            g_run->latency[sequence] = now - g_run->injected[sequence];
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool MeasureLatency(devicesim::SimDevice& monitor, int reports, double periodMs) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ClientProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DeviceLinkBenchClient";
    RegisterClassW(&wc);
    HWND client = CreateWindowExW(0, wc.lpszClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    const int init = KelvoRC_Init(client, kLinkMessage, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 1);
    if (init != KELVORC_INIT_OK) {
        std::printf("KelvoRC_Init gave %d\n", init);
        return false;
    }
    LatencyRun run;
    run.injected.assign(static_cast<size_t>(reports), 0);
    run.latency.assign(static_cast<size_t>(reports), -1);
    run.transport.assign(static_cast<size_t>(reports), -1);
    g_run = &run;
    auto probe = std::make_unique<TransportProbe>(monitor.Path(), run);

    PumpUntil(NowMs() + 200);  // the first polls of a new device
    const double start = NowMs();
    for (int i = 0; i < reports; ++i) {
        PumpUntil(start + i * periodMs);
        run.injected[static_cast<size_t>(i)] = NowMs();
        monitor.Inject(TouchReport(i));
    }
    PumpUntil(NowMs() + 300);
    probe.reset();
    g_run = nullptr;
    KelvoRC_Uninit();
    DestroyWindow(client);

    std::vector<double> seen, transport, library;
    for (size_t i = 0; i < run.latency.size(); ++i) {
        if (run.latency[i] < 0) continue;
        seen.push_back(run.latency[i]);
        if (run.transport[i] >= 0) {
            transport.push_back(run.transport[i]);
            library.push_back(run.latency[i] - run.transport[i]);
        }
    }
    const Stats s = Summarise(seen), t = Summarise(transport), l = Summarise(library);
    std::printf("Latency, injection to link message, %d reports every %.1f ms (poll period 8 ms):\n", reports, periodMs);
    std::printf("  told %zu, superseded by a newer touch in the same poll %zu\n", seen.size(),
                static_cast<size_t>(reports) - seen.size());
    std::printf("  median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms (target: 99th within 11 ms, maximum 16 ms)\n",
                s.median, s.p99, s.max);
    std::printf("  of which the simulated transport (injection to a plain reader): median %.2f ms, 99th %.2f ms, "
                "maximum %.2f ms\n", t.median, t.p99, t.max);
    std::printf("  and the library (plain reader to link message): median %.2f ms, 99th %.2f ms, maximum %.2f ms\n",
                l.median, l.p99, l.max);
    return true;
}

// --- 2. one poll cycle ---

// Real time and waits, but no timer: the benchmark runs the cycles itself.
class ManualTicks : public CRcTimeSource {
public:
    DWORD NowMs() override { return timeGetTime(); }
    void Wait(DWORD ms) override { Sleep(ms); }
    void StartTicks(UINT, UINT, PollCalls) override {}
    void StopTicks() override {}
    bool StopTicksWithin(DWORD, std::function<void()>) override { return true; }
};

void CALLBACK IgnoreNotification(WPARAM, LPARAM, LPARAM) {}

// With a client window every notification is a posted message (under Wine a round
// trip to its server); with a client callback only the library's own work remains.
bool MeasurePollCycle(devicesim::SimDevice& monitor, int cycles, bool window) {
    HWND client = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ManualTicks time;
    LONG state = 2;
    CRcDeviceManager manager(SystemDeviceSource(), time, state);
    const int init = window ? manager.Init(client, kLinkMessage, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 1)
                            : manager.InitPlugin(&IgnoreNotification, KELVORC_TOUCH_CLIENT_KEY);
    if (init != KELVORC_INIT_OK) {
        std::printf("the manager found no device\n");
        return false;
    }
    auto* device = dynamic_cast<CHWComHid1*>(manager.DeviceAt(0));
    std::vector<double> withTouch, idle;
    for (int i = 0; i < cycles; ++i) {
        const bool touch = i % 2 == 0;
        if (touch) {
            monitor.Inject(TouchReport(i));
            const double deadline = NowMs() + 1000;
            while (device->QueuedReports() == 0 && NowMs() < deadline) Sleep(0);
        }
        Pump();
        const double before = NowMs();
        manager.PollCycle();
        const double took = NowMs() - before;
        (touch ? withTouch : idle).push_back(took * 1000.0);
    }
    DestroyWindow(client);
    const Stats t = Summarise(withTouch), n = Summarise(idle);
    std::printf("Poll cycle on the calling thread, %d cycles, client %s (target: well under 100 us):\n", cycles,
                window ? "window (posted messages)" : "callback");
    std::printf("  with a touch queued: median %.1f us, 99th percentile %.1f us, maximum %.1f us\n", t.median, t.p99,
                t.max);
    std::printf("  nothing new:         median %.1f us, 99th percentile %.1f us, maximum %.1f us\n", n.median, n.p99,
                n.max);
    return true;
}

// --- 3. tick lateness ---

struct TickLog {
    std::vector<double> at;
    size_t wanted = 0;
    HANDLE done = nullptr;
    void Tick() {
        if (at.size() < wanted) at.push_back(NowMs());
        if (at.size() == wanted) SetEvent(done);
    }
};

void CALLBACK OnSystemTick(UINT, UINT, DWORD_PTR log, DWORD_PTR, DWORD_PTR) { reinterpret_cast<TickLog*>(log)->Tick(); }

// 8 ms ticks at 1 ms resolution from the poll's own ticker or, for comparison, from
// the system's multimedia timer.
bool MeasureTickLateness(int ticks, bool systemTimer) {
    TickLog log;
    log.wanted = static_cast<size_t>(ticks);
    log.at.reserve(log.wanted);
    log.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD timeoutMs = static_cast<DWORD>(ticks) * 8 * 4 + 5000;
    if (systemTimer) {
        timeBeginPeriod(1);
        const MMRESULT timer = timeSetEvent(8, 1, &OnSystemTick, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC);
        if (timer) {
            WaitForSingleObject(log.done, timeoutMs);
            timeKillEvent(timer);
        }
        timeEndPeriod(1);
    } else {
        CPollTicker ticker(8, 1, {[&] {
                                      log.Tick();
                                      return std::vector<LONGLONG>();
                                  },
                                  nullptr});
        WaitForSingleObject(log.done, timeoutMs);
    }
    CloseHandle(log.done);
    // A late tick shows as a long gap before it (and a short one after it).
    std::vector<double> late;
    for (size_t k = 1; k < log.at.size(); ++k) late.push_back(std::max(0.0, log.at[k] - log.at[k - 1] - 8.0));
    const Stats s = Summarise(late);
    std::printf("%s ticks, 8 ms apart, %zu ticks: gap beyond 8 ms median %.2f ms, 99th percentile %.2f ms, "
                "maximum %.2f ms\n", systemTimer ? "Multimedia timer" : "Poll", log.at.size(), s.median, s.p99, s.max);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int reports = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double periodMs = argc > 2 ? std::atof(argv[2]) : 8.0;
    std::string error;
    auto monitor = devicesim::SimDevice::Plug(devicesim::FirstGenTouchMonitor(), &error);
    if (!monitor) {
        std::printf("no simulated monitor: %s\n", error.c_str());
        return 1;
    }
    const bool ok = MeasureLatency(*monitor, reports, periodMs) && MeasurePollCycle(*monitor, reports, true) &&
                    MeasurePollCycle(*monitor, reports, false) && MeasureTickLateness(reports, false) && MeasureTickLateness(reports, true);
    return ok ? 0 : 1;
}
