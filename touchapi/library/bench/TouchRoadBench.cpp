// Benchmark of the whole road of a touch (run by hand, with the display up and no
// other test using the simulated devices):
//   tools/wine-run.sh build/win64/bin/touchroad_bench.exe [touches]
//
// A simulated touch monitor, paired with its display as in the main job, gets
// touches at the controller's report rate: each touch is six samples 8 ms apart, of
// which the library's filter chain eats the first three; the fourth becomes the
// start and the last two moves. For each of those, the time from the sample's
// injection into the controller to the client window's start or move event. The
// controller's clock is not the poll's: each touch begins at a random point of the
// poll period. A touch in which the device link library saw two samples in one poll
// (the newer supersedes the older) gives fewer events than samples and is not
// measured, only counted.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SimTouchMonitor.h"
#include "classlib/Window.h"
#include "devicesim/LatencyStats.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 1;
constexpr double kReportPeriodMs = 8.0;
constexpr double kPollPeriodMs = 8.0;  // the device link library's period for the touch library
constexpr int kEatenSamples = 3;
constexpr int kSamplesPerTouch = 6;

double NowMs() { return devicesim::NowMs(); }

// Keeps the time of every start and move it is sent, and counts the ends.
class CBenchClient final : public CWnd {
public:
    std::vector<double> events;
    int ends = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kClientMessage) return CWnd::WindowProc(message, wParam, lParam);
        if (wParam == PMRNOTI_TOUCH_START || wParam == PMRNOTI_TOUCH_MOVE)
            events.push_back(NowMs());
        else if (wParam == PMRNOTI_TOUCH_END)
            ++ends;
        return 0;
    }
};

// Dispatches this thread's messages until done() or the deadline; false at the deadline.
template <typename Done>
bool PumpUntil(double deadlineMs, Done done) {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        const double left = deadlineMs - NowMs();
        if (left <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 1 ? 1 : left), QS_ALLINPUT);
    }
}

void PumpFor(double ms) {
    PumpUntil(NowMs() + ms, [] { return false; });
}

// One touch of samples from (x, y) at the report rate; the injection time of each.
// Returns once the touch has ended (false when it did not within a second).
bool PlayTouch(devicesim::SimDevice& controller, CBenchClient& client, int x, int y, std::vector<double>& injected) {
    const int ends = client.ends;
    injected.clear();
    const double start = NowMs();
    for (int i = 0; i < kSamplesPerTouch; ++i) {
        PumpUntil(start + i * kReportPeriodMs, [] { return false; });
        injected.push_back(NowMs());
        controller.Inject(touchmonitor::TouchReport(x + i * 4, y));
    }
    return PumpUntil(NowMs() + 1000, [&] { return client.ends > ends; });
}

void Report(const char* what, const std::vector<double>& latencies) {
    const devicesim::LatencyStats s = devicesim::Summarise(latencies);
    std::printf("  %-10s %5zu events: median %5.2f ms, 99th percentile %5.2f ms, maximum %6.2f ms\n", what,
                latencies.size(), s.median, s.p99, s.max);
}

int Run(int touches) {
    if (!addonapi_standin::AddOnApiStandin::Install()) {
        std::printf("could not install the add-on library stand-in\n");
        return 1;
    }
    addonapi_standin::AddOnApiStandin addOn;
    std::string error;
    auto monitor = touchmonitor::SimTouchMonitor::Plug({}, addOn, &error);
    if (!monitor) {
        std::printf("no simulated touch monitor: %s\n", error.c_str());
        return 1;
    }
    touchmonitor::PublishTopology({monitor.get()});

    CBenchClient client;
    client.CreateMessageOnly();
    if (PMR_Touch_Init(client, kClientMessage) != PMR_OK || PMR_Touch_StartHandle() != PMR_OK) {
        std::printf("the touch library found nothing to handle\n");
        return 1;
    }
    // The first polls of the link, and a touch that is not counted: what the
    // controller sends before the link reads it is lost.
    std::vector<double> injected;
    PumpFor(300);
    PlayTouch(monitor->Controller(), client, 2000, 2000, injected);

    std::vector<double> starts, moves;
    int superseded = 0, endless = 0;
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> phase(0.0, kPollPeriodMs);
    for (int t = 0; t < touches; ++t) {
        PumpFor(phase(random));
        client.events.clear();
        if (!PlayTouch(monitor->Controller(), client, 1000 + (t % 8) * 300, 1000 + (t % 5) * 400, injected))
            ++endless;
        // One event per sample after the eaten ones, in order, unless a sample was
        // superseded.
        if (client.events.size() != static_cast<size_t>(kSamplesPerTouch - kEatenSamples)) {
            ++superseded;
            continue;
        }
        for (size_t e = 0; e < client.events.size(); ++e)
            (e == 0 ? starts : moves).push_back(client.events[e] - injected[kEatenSamples + e]);
    }
    PMR_Touch_Uninit();

    std::vector<double> all = starts;
    all.insert(all.end(), moves.begin(), moves.end());
    std::printf("Whole road, touch report injected into the simulated controller to the client's event,\n");
    std::printf("%d touches of %d samples every %.0f ms; poll period %.0f ms:\n", touches, kSamplesPerTouch,
                kReportPeriodMs, kPollPeriodMs);
    Report("start", starts);
    Report("move", moves);
    Report("start+move", all);
    const devicesim::LatencyStats s = devicesim::Summarise(all);
    std::printf("  goal: 99th percentile within one poll period + 3 ms = %.0f ms: %s\n", kPollPeriodMs + 3,
                s.p99 <= kPollPeriodMs + 3 ? "met" : "NOT met");
    std::printf("  touches not measured (a sample superseded in the same poll): %d, %d of them too short to start\n",
                superseded, endless);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? std::atoi(argv[1]) : 2000); }
