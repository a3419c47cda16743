// Benchmark of the whole road of a touch (run by hand, with the display up and no
// other test using the simulated devices):
//   tools/wine-run.sh build/win64/bin/touchroad_bench.exe [touches]
//
// A simulated touch monitor, paired with its display as in the main job, gets touches
// at the controller's report rate; for every sample that the library turns into a
// start or a move, the time from its injection into the controller to the client
// window's event. The library's filter chain eats the first samples of a touch, so a
// touch here is three eaten samples, a start and two moves; each sample waits for
// its event before the next follows one report period later.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SimTouchMonitor.h"
#include "devicesim/LatencyStats.h"
#include "classlib/Window.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 1;
constexpr double kReportPeriodMs = 8.0;
constexpr double kPollPeriodMs = 8.0;  // the device link library's period for the touch library
constexpr int kEatenSamples = 3;
constexpr int kMovesPerTouch = 2;

double NowMs() { return devicesim::NowMs(); }

using devicesim::Summarise;
using Stats = devicesim::LatencyStats;

// Keeps the time of every start, move and end it is sent.
class CBenchClient final : public CWnd {
public:
    int events = 0;  // starts and moves
    int ends = 0;
    double lastEventMs = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kClientMessage) return CWnd::WindowProc(message, wParam, lParam);
        const double now = NowMs();
        if (wParam == PMRNOTI_TOUCH_START || wParam == PMRNOTI_TOUCH_MOVE) {
            ++events;
            lastEventMs = now;
        } else if (wParam == PMRNOTI_TOUCH_END) {
            ++ends;
        }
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

void Report(const char* what, const std::vector<double>& latencies) {
    const Stats s = Summarise(latencies);
    std::printf("  %-12s %5zu events: median %5.2f ms, 99th percentile %5.2f ms, maximum %6.2f ms\n", what,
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
    PumpFor(300);
    for (int i = 0; i < kEatenSamples + 1 + kMovesPerTouch; ++i) {
        monitor->Controller().Inject(touchmonitor::TouchReport(2000, 2000));
        PumpFor(kReportPeriodMs);
    }
    PumpUntil(NowMs() + 1000, [&] { return client.ends > 0; });
    client.ends = 0;

    std::vector<double> starts, moves;
    int lost = 0;
    for (int t = 0; t < touches; ++t) {
        const int x = 1000 + (t % 8) * 300, y = 1000 + (t % 5) * 400;
        const int ends = client.ends;
        for (int i = 0; i < kEatenSamples + 1 + kMovesPerTouch; ++i) {
            const int events = client.events;
            const double injected = NowMs();
            monitor->Controller().Inject(touchmonitor::TouchReport(x + i * 4, y));
            if (i >= kEatenSamples) {
                if (PumpUntil(injected + 200, [&] { return client.events > events; })) {
                    (i == kEatenSamples ? starts : moves).push_back(client.lastEventMs - injected);
                } else {
                    ++lost;
                }
            }
            PumpUntil(injected + kReportPeriodMs, [] { return false; });
        }
        if (!PumpUntil(NowMs() + 1000, [&] { return client.ends > ends; })) ++lost;
    }
    PMR_Touch_Uninit();

    std::vector<double> all = starts;
    all.insert(all.end(), moves.begin(), moves.end());
    std::printf("Whole road, touch report injected into the simulated controller to the client's event,\n");
    std::printf("%d touches of %d samples every %.0f ms; poll period %.0f ms:\n", touches,
                kEatenSamples + 1 + kMovesPerTouch, kReportPeriodMs, kPollPeriodMs);
    Report("start", starts);
    Report("move", moves);
    Report("start+move", all);
    const Stats s = Summarise(all);
    std::printf("  goal: 99th percentile within one poll period + 3 ms = %.0f ms: %s; events missed: %d\n",
                kPollPeriodMs + 3, s.p99 <= kPollPeriodMs + 3 ? "met" : "NOT met", lost);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? std::atoi(argv[1]) : 2000); }
