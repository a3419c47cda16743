// Benchmark of the whole road of a touch (run by hand, with the display up and no
// other test using the simulated devices):
//   tools/wine-run.sh build/win64/bin/touchroad_bench.exe [touches] [--period MS] [--samples N] [--fixed-grid]
// touchapi/library/bench/touchroad-compare.sh runs it for both polls and several
// report periods, in turns, and prints the figures side by side.
//
// A simulated touch monitor, paired with its display as in the main job, gets
// touches at the controller's report period (--period, 8 ms unless told): each
// touch is --samples samples one period apart (six unless told: a tap; a drag has
// dozens), of which the library's filter chain eats the first three; the others
// become the start and the moves. The controller's clock is not the poll's: each
// touch begins at a random point of the poll period, and a thread of its own injects
// the samples, so the touch library's handling, which runs on the main thread, never
// delays an injection. Every report counts: each event
// is traced to its sample (CTouchSampleLedger), its latency is the time from that
// sample's injection into the controller to the client window's event, and a sample
// that never became an event (a newer one took its place within one poll) is lost.
// Each lost sample is printed with the simulated controller's own record of when it
// and the next one were injected and handed over to the HID class driver, and counted
// as the road's (they came at pace, yet the poll took both at once) or apart: the
// harness's (injected off schedule) or the controller's (handed over late, its driver
// stalled under Wine). A pause after which the library's chain began anew within the
// touch (its start eater ate again) is judged alike, by what made the pause.
//
// --fixed-grid measures the same road with the device link library whose poll keeps
// a fixed 8 ms grid (bench/fixedgrid/QV_RC.dll, built for this comparison only): it is
// loaded before the touch library, which then uses it instead of the product's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SimTouchMonitor.h"
#include "TouchSampleLedger.h"
#include "classlib/Window.h"
#include "devicesim/LatencyStats.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 1;
constexpr double kPollPeriodMs = 8.0;  // the device link library's period for the touch library
using touchmonitor::CTouchSampleLedger;

struct Options {
    int touches = 2000;
    double reportPeriodMs = 8.0;
    int samples = 6;
    bool fixedGrid = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fixed-grid") == 0) {
            options.fixedGrid = true;
        } else if (std::strcmp(argv[i], "--period") == 0 && i + 1 < argc) {
            options.reportPeriodMs = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) {
            options.samples = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-') {
            options.touches = std::atoi(argv[i]);
        } else {
            return false;
        }
    }
    return options.touches > 0 && options.reportPeriodMs >= 1.0 && options.reportPeriodMs <= 50.0 &&
           options.samples > CTouchSampleLedger::kEatenSamples && options.samples <= CTouchSampleLedger::kMostSamples;
}

// The touch library's exports the benchmark uses, from the library it loaded.
struct TouchApi {
    decltype(&PMR_Touch_Init) init = nullptr;
    decltype(&PMR_Touch_StartHandle) startHandle = nullptr;
    decltype(&PMR_Touch_Uninit) uninit = nullptr;
};

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string ModulePath(const wchar_t* name) {
    char path[MAX_PATH] = {};
    const HMODULE module = GetModuleHandleW(name);
    if (module) GetModuleFileNameA(module, path, MAX_PATH);
    return module ? path : "(not loaded)";
}

// Loads the touch library, with the fixed-grid device link library under it when
// asked: a library already loaded by that name serves the touch library's import.
bool LoadTouchApi(bool fixedGrid, TouchApi& api) {
    const std::wstring folder = ProgramFolder();
    if (fixedGrid && !LoadLibraryW((folder + L"bench\\fixedgrid\\QV_RC.dll").c_str())) {
        std::printf("could not load the fixed-grid device link library\n");
        return false;
    }
    const HMODULE touch = LoadLibraryW((folder + L"PalmoraTouchApi.dll").c_str());
    if (!touch) {
        std::printf("could not load the touch library\n");
        return false;
    }
    api.init = reinterpret_cast<decltype(api.init)>(GetProcAddress(touch, "PMR_Touch_Init"));
    api.startHandle = reinterpret_cast<decltype(api.startHandle)>(GetProcAddress(touch, "PMR_Touch_StartHandle"));
    api.uninit = reinterpret_cast<decltype(api.uninit)>(GetProcAddress(touch, "PMR_Touch_Uninit"));
    std::printf("device link library: %s\n", ModulePath(L"QV_RC.dll").c_str());
    return api.init && api.startHandle && api.uninit;
}

double NowMs() { return devicesim::NowMs(); }

// Hands every start and move it is sent to the ledger, and notes when the last end came.
class CBenchClient final : public CWnd {
public:
    CTouchSampleLedger ledger;
    double lastEndMs = -1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kClientMessage) return CWnd::WindowProc(message, wParam, lParam);
        if (wParam == PMRNOTI_TOUCH_START || wParam == PMRNOTI_TOUCH_MOVE)
            ledger.Event(NowMs(), reinterpret_cast<const PMR_TOUCH_EVENT*>(lParam)->x, wParam == PMRNOTI_TOUCH_START);
        else if (wParam == PMRNOTI_TOUCH_END)
            lastEndMs = NowMs();
        return 0;
    }
};

// Injects a touch's samples into the controller one period apart, on a thread of its
// own, then wakes the thread that started it.
class CTouchInjector {
public:
    CTouchInjector(devicesim::SimDevice& controller, const CTouchSampleLedger& ledger, int y, const Options& options)
        : m_controller(controller), m_wake(GetCurrentThreadId()) {
        for (int i = 0; i < options.samples; ++i) m_reports.push_back(touchmonitor::TouchReport(ledger.SampleX(i), y));
        m_thread = std::thread([this, period = options.reportPeriodMs] { Run(period); });
    }
    ~CTouchInjector() { m_thread.join(); }
    CTouchInjector(const CTouchInjector&) = delete;
    CTouchInjector& operator=(const CTouchInjector&) = delete;

    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // When each sample went to the controller; complete once Done().
    const std::vector<double>& InjectedMs() const { return m_injectedMs; }

private:
    // A plain sleep, then yielding for the last millisecond: a wait on an object would
    // go through Wine's server and wake later on a busy machine.
    static void SleepUntil(double dueMs) {
        for (double left = dueMs - NowMs(); left > 0; left = dueMs - NowMs())
            Sleep(left >= 1 ? static_cast<DWORD>(left) : 0);
    }

    void Run(double periodMs) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        const double start = NowMs();
        for (size_t i = 0; i < m_reports.size(); ++i) {
            SleepUntil(start + static_cast<double>(i) * periodMs);
            m_injectedMs.push_back(NowMs());
            m_controller.Inject(m_reports[i]);
        }
        m_done.store(true, std::memory_order_release);
        PostThreadMessageW(m_wake, WM_NULL, 0, 0);
    }

    devicesim::SimDevice& m_controller;
    const DWORD m_wake;
    std::vector<devicesim::Bytes> m_reports;
    std::vector<double> m_injectedMs;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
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

const char* CauseName(touchmonitor::LossCause cause) {
    switch (cause) {
    case touchmonitor::LossCause::Road:
        return "the road's";
    case touchmonitor::LossCause::Harness:
        return "the harness's";
    case touchmonitor::LossCause::Controller:
        return "the controller's";
    default:
        return "untraced";
    }
}

// The lost samples of the touch that ended last, each with the controller's record
// (times from the touch's first injection), and the x of a touch's events that fit no
// samples.
void PrintLosses(int touch, const CTouchSampleLedger& ledger, double touchStart, bool untraceable) {
    auto at = [&](double ms) { return ms < 0 ? -1.0 : ms - touchStart; };
    for (const touchmonitor::LostSample& loss : ledger.touchLosses) {
        std::printf("  lost: touch %d sample %d, %s%s: injected at %.2f ms, handed over at %.0f; "
                    "the next injected at %.2f, handed over at %.0f\n",
                    touch, loss.sample, CauseName(loss.cause),
                    loss.inPause    ? " (in a pause, eaten anew)"
                    : loss.readLate ? " (read late by the library)"
                                    : "",
                    at(loss.injectedMs), at(loss.handedOverMs), at(loss.nextInjectedMs), at(loss.nextHandedOverMs));
    }
    if (!untraceable) return;
    std::printf("  untraceable: touch %d, sample 0 at x %d, the events' x:", touch, ledger.SampleX(0));
    for (int x : ledger.EventX()) std::printf(" %d", x);
    std::printf("\n");
}

// One touch of samples at the report rate, from the touch's place in the
// controller's range, each sample a step further right. Returns once the touch has
// ended after its last sample (false when it did not within a second; an end before
// it cut the touch in two), and when it began.
bool PlayTouch(devicesim::SimDevice& controller, CBenchClient& client, int touch, int y, const Options& options,
               double* start) {
    CTouchSampleLedger& ledger = client.ledger;
    ledger.BeginTouch(CTouchSampleLedger::FirstX(touch, options.samples));
    const uint32_t firstReport = controller.InputQueued();
    bool ended = false;
    {
        CTouchInjector injector(controller, ledger, y, options);
        PumpUntil(NowMs() + options.samples * options.reportPeriodMs + 10000, [&] { return injector.Done(); });
        const std::vector<double>& injected = injector.InjectedMs();
        for (double at : injected) ledger.Injected(at);
        *start = injected.empty() ? NowMs() : injected.front();
        const double last = injected.empty() ? NowMs() : injected.back();
        ended = PumpUntil(NowMs() + 1000, [&] { return client.lastEndMs > last; });
    }
    ledger.HandedOver(controller.InputLateness(firstReport, firstReport + static_cast<uint32_t>(options.samples)));
    ledger.EndTouch();
    return ended;
}

void Report(const char* what, const std::vector<double>& latencies) {
    const devicesim::LatencyStats s = devicesim::Summarise(latencies);
    std::printf("  %-24s %5zu events: median %5.2f ms, 99th percentile %5.2f ms, maximum %6.2f ms\n", what,
                latencies.size(), s.median, s.p99, s.max);
}

int Run(const Options& options) {
    TouchApi api;
    if (!LoadTouchApi(options.fixedGrid, api)) return 1;
    const int touches = options.touches;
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
    if (api.init(client, kClientMessage) != PMR_OK || api.startHandle() != PMR_OK) {
        std::printf("the touch library found nothing to handle\n");
        return 1;
    }
    // The first polls of the link, and a touch that is not counted: what the
    // controller sends before the link reads it is lost.
    PumpFor(300);
    double start = 0;
    PlayTouch(monitor->Controller(), client, 0, 2000, options, &start);
    client.ledger = CTouchSampleLedger(options.reportPeriodMs);

    int endless = 0;
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> phase(0.0, kPollPeriodMs);
    for (int t = 0; t < touches; ++t) {
        PumpFor(phase(random));
        const int untraceable = client.ledger.untraceable;
        if (!PlayTouch(monitor->Controller(), client, t, 1000 + (t % 5) * 400, options, &start)) ++endless;
        PrintLosses(t, client.ledger, start, client.ledger.untraceable > untraceable);
    }
    api.uninit();

    const CTouchSampleLedger& ledger = client.ledger;
    std::printf("Whole road, touch report injected into the simulated controller to the client's event,\n");
    std::printf("%d touches of %d samples every %.1f ms; poll period %.0f ms (%s); every delivered sample:\n",
                touches, options.samples, options.reportPeriodMs, kPollPeriodMs,
                options.fixedGrid ? "fixed grid" : "the product's poll");
    Report("start", ledger.startLatencies);
    Report("move", ledger.moveLatencies);
    Report("start+move", ledger.latencies);
    Report("  of whole touches only", ledger.wholeTouchLatencies);
    const devicesim::LatencyStats s = devicesim::Summarise(ledger.latencies);
    auto share = [&](int samples) { return ledger.reports ? 100.0 * samples / ledger.reports : 0.0; };
    const double lostShare = share(ledger.lost), roadShare = share(ledger.lostToRoad);
    std::printf("  lost samples (a newer one took their place): %d of %d reports = %.2f %%, in %d touches;\n"
                "    %d of them before the touch's first event\n",
                ledger.lost, ledger.reports, lostShare, ledger.touchesWithLoss, ledger.lostBeforeFirstEvent);
    std::printf("  touches without any event: %d (their losses counted as the least they can be); "
                "untraceable: %d; not ended within a second: %d\n",
                ledger.touchesWithoutEvent, ledger.untraceable, endless);
    std::printf("  of the road's, read late by the library (its thread read the link's packet after the next "
                "sample replaced it): %d = %.2f %%\n",
                ledger.lostReadLate, share(ledger.lostReadLate));
    std::printf("  pauses of four polls within a touch, after which the library's chain began anew: %d, "
                "%d of them cutting the touch in two;\n    the samples lost in them (by cause below): %d = %.2f %%\n",
                ledger.restarts, ledger.cuts, ledger.lostInPauses, share(ledger.lostInPauses));
    std::printf("  lost by cause, from the controller's record: the road's (came at pace) %d = %.2f %%; "
                "the harness's (injected off schedule) %d = %.2f %%;\n    the controller's (handed over late "
                "under Wine) %d = %.2f %%; untraced (in untraceable touches) %d = %.2f %%\n",
                ledger.lostToRoad, roadShare, ledger.lostToHarness, share(ledger.lostToHarness),
                ledger.lostToController, share(ledger.lostToController), ledger.lostUntraced,
                share(ledger.lostUntraced));
    std::printf("  goals: 99th percentile at most one poll period (%.0f ms): %s; the road's losses under 2 %%: %s\n",
                kPollPeriodMs, s.p99 <= kPollPeriodMs ? "met" : "NOT met", roadShare < 2.0 ? "met" : "NOT met");
    // One line for touchroad-compare.sh.
    std::printf("summary: poll=%s period=%.1f samples=%d touches=%d p99=%.2f median=%.2f lost=%.2f road=%.2f "
                "harness=%.2f controller=%.2f untraced=%.2f pauses=%d cuts=%d paused=%.2f readlate=%.2f\n",
                options.fixedGrid ? "fixed" : "product", options.reportPeriodMs, options.samples, touches, s.p99,
                s.median, lostShare, roadShare, share(ledger.lostToHarness), share(ledger.lostToController),
                share(ledger.lostUntraced), ledger.restarts, ledger.cuts, share(ledger.lostInPauses),
                share(ledger.lostReadLate));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::printf("usage: touchroad_bench [touches] [--period MS] [--samples N (4 to %d)] [--fixed-grid]\n",
                    CTouchSampleLedger::kMostSamples);
        return 2;
    }
    return Run(options);
}
