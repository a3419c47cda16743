// Benchmark of the whole road of a touch (run by hand, with the display up and no
// other test using the simulated devices):
//   tools/wine-run.sh build/win64/bin/touchroad_bench.exe [touches]
//
// A simulated touch monitor, paired with its display as in the main job, gets
// touches at the controller's report rate: each touch is six samples 8 ms apart, of
// which the library's filter chain eats the first three; the others become the start
// and the moves. The controller's clock is not the poll's: each touch begins at a
// random point of the poll period. Every report counts: each event is traced to its
// sample (CTouchSampleLedger), its latency is the time from that sample's injection
// into the controller to the client window's event, and a sample that never became
// an event (a newer one took its place within one poll) is lost.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SimTouchMonitor.h"
#include "TouchSampleLedger.h"
#include "classlib/Window.h"
#include "devicesim/LatencyStats.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 1;
constexpr double kReportPeriodMs = 8.0;
constexpr double kPollPeriodMs = 8.0;  // the device link library's period for the touch library
constexpr int kSamplesPerTouch = 6;

double NowMs() { return devicesim::NowMs(); }

// Hands every start and move it is sent to the ledger, and counts the ends.
class CBenchClient final : public CWnd {
public:
    touchmonitor::CTouchSampleLedger ledger;
    int ends = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kClientMessage) return CWnd::WindowProc(message, wParam, lParam);
        if (wParam == PMRNOTI_TOUCH_START || wParam == PMRNOTI_TOUCH_MOVE)
            ledger.Event(NowMs(), reinterpret_cast<const PMR_TOUCH_EVENT*>(lParam)->x);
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

// One touch of samples from (x, y) at the report rate, each sample a step further
// right. Returns once the touch has ended (false when it did not within a second).
bool PlayTouch(devicesim::SimDevice& controller, CBenchClient& client, int x, int y) {
    const int ends = client.ends;
    client.ledger.BeginTouch(x);
    const double start = NowMs();
    for (int i = 0; i < kSamplesPerTouch; ++i) {
        PumpUntil(start + i * kReportPeriodMs, [] { return false; });
        client.ledger.Injected(NowMs());
        controller.Inject(touchmonitor::TouchReport(client.ledger.SampleX(i), y));
    }
    const bool ended = PumpUntil(NowMs() + 1000, [&] { return client.ends > ends; });
    client.ledger.EndTouch();
    return ended;
}

void Report(const char* what, const std::vector<double>& latencies) {
    const devicesim::LatencyStats s = devicesim::Summarise(latencies);
    std::printf("  %-24s %5zu events: median %5.2f ms, 99th percentile %5.2f ms, maximum %6.2f ms\n", what,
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
    PlayTouch(monitor->Controller(), client, 2000, 2000);
    client.ledger = touchmonitor::CTouchSampleLedger();

    int endless = 0;
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> phase(0.0, kPollPeriodMs);
    for (int t = 0; t < touches; ++t) {
        PumpFor(phase(random));
        if (!PlayTouch(monitor->Controller(), client, 1000 + (t % 8) * 300, 1000 + (t % 5) * 400)) ++endless;
    }
    PMR_Touch_Uninit();

    const touchmonitor::CTouchSampleLedger& ledger = client.ledger;
    std::printf("Whole road, touch report injected into the simulated controller to the client's event,\n");
    std::printf("%d touches of %d samples every %.0f ms; poll period %.0f ms; every delivered sample:\n", touches,
                kSamplesPerTouch, kReportPeriodMs, kPollPeriodMs);
    Report("start", ledger.startLatencies);
    Report("move", ledger.moveLatencies);
    Report("start+move", ledger.latencies);
    Report("  of whole touches only", ledger.wholeTouchLatencies);
    const devicesim::LatencyStats s = devicesim::Summarise(ledger.latencies);
    const double lostShare = ledger.reports ? 100.0 * ledger.lost / ledger.reports : 0.0;
    std::printf("  lost samples (a newer one took their place): %d of %d reports = %.2f %%, in %d touches;\n"
                "    %d of them before the touch's first event\n",
                ledger.lost, ledger.reports, lostShare, ledger.touchesWithLoss, ledger.lostBeforeFirstEvent);
    std::printf("  touches without any event: %d (their losses counted as the least they can be); "
                "untraceable: %d; not ended within a second: %d\n",
                ledger.touchesWithoutEvent, ledger.untraceable, endless);
    std::printf("  goals: 99th percentile at most one poll period (%.0f ms): %s; lost under 2 %%: %s\n",
                kPollPeriodMs, s.p99 <= kPollPeriodMs ? "met" : "NOT met", lostShare < 2.0 ? "met" : "NOT met");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? std::atoi(argv[1]) : 2000); }
