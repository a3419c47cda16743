// The touch road into Tapdeck.exe with a bar open and animating: from a sample's
// injection into the simulated controller to the main dialog's handling of the touch
// event it became (the program's trace stamps each event with the performance
// counter, the clock the injections are timed by). The main menu is opened and every
// touch drags its row of entries, to the right and to the left in turn, so the row
// glides and the bar is drawn again and again while the touches come. Touches and
// counts are those of touchroad_bench (six samples 8 ms apart, each touch at a random
// point of the poll period, CTouchSampleLedger), whose library-only road it is to be
// compared with (with steps twice as long, so that no touch is taken for a tap). Run
// by hand with the display up:
//   tools/wine-run.sh build/win64/bin/tapdeck_touchroad_bench.exe [touches]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "TouchSampleLedger.h"
#include "TouchScript.h"
#include "devicesim/LatencyStats.h"
#include "ipc/TapdeckIpc.h"

namespace {

constexpr int kSamplesPerTouch = 6;
constexpr double kReportPeriodMs = 8.0;
constexpr double kPollPeriodMs = 8.0;

double NowMs() { return devicesim::NowMs(); }

double CounterToMs(long long counter) {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(counter) * 1000.0 / frequency;
}

// Answers this thread's messages (the program tells the manager's window) until the
// time has come.
void PumpUntil(double untilMs) {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        const double left = untilMs - NowMs();
        if (left <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 1 ? 1 : left), QS_ALLINPUT);
    }
}

// The program's touch events of one touch, read from its trace.
struct TracedTouch {
    std::vector<std::pair<double, int>> events;  // start and moves: time, raw x
    bool ended = false;
};

TracedTouch ReadTouch(const std::vector<std::string>& lines) {
    TracedTouch touch;
    for (const std::string& line : lines) {
        const size_t at = line.find("touch ");
        if (at == std::string::npos) continue;
        char phase[8] = {};
        long x = 0, y = 0, sx = 0, sy = 0;
        long long counter = 0;
        if (std::sscanf(line.c_str() + at, "touch %7s at raw %ld,%ld -> %ld,%ld on the monitor (counter %lld)", phase,
                        &x, &y, &sx, &sy, &counter) != 6)
            continue;
        if (std::string(phase) == "end")
            touch.ended = true;
        else
            touch.events.push_back({CounterToMs(counter), static_cast<int>(x)});
    }
    return touch;
}

// One touch dragging the row from `from` (monitor pixels), each sample a step of the
// ledger further along; false when the program did not end it within two seconds.
bool PlayTouch(CSimulatedTouchMonitor& monitor, CTapdeckProcess& program, touchmonitor::CTouchSampleLedger& ledger,
               POINT from, int step) {
    const POINT raw = CSimulatedTouchMonitor::RawOf(kModel102Monitor, from.x, from.y);
    const size_t mark = program.LineCount();
    ledger.BeginTouch(raw.x, step);
    const double start = NowMs();
    for (int i = 0; i < kSamplesPerTouch; ++i) {
        PumpUntil(start + i * kReportPeriodMs);
        ledger.Injected(NowMs());
        monitor.Controller().Inject(touchmonitor::TouchReport(ledger.SampleX(i), raw.y));
    }
    TracedTouch touch;
    for (const double deadline = NowMs() + 2000; NowMs() < deadline && !touch.ended; PumpUntil(NowMs() + 10))
        touch = ReadTouch(program.LinesFrom(mark));
    for (const auto& event : touch.events) ledger.Event(event.first, event.second);
    const int before = ledger.untraceable;
    ledger.EndTouch();
    if (getenv("BENCH_DEBUG") && ledger.untraceable != before) {
        std::printf("untraceable touch from raw x %ld step %d:\n", raw.x, step);
        for (const std::string& line : program.LinesFrom(mark)) std::printf("  %s\n", line.c_str());
    }
    return touch.ended;
}

void Report(const char* what, const std::vector<double>& latencies) {
    const devicesim::LatencyStats s = devicesim::Summarise(latencies);
    std::printf("  %-24s %5zu events: median %5.2f ms, 99th percentile %5.2f ms, maximum %6.2f ms\n", what,
                latencies.size(), s.median, s.p99, s.max);
}

// The main menu's bar, opened from the float button; false when it did not open.
bool OpenMainMenu(CSimulatedTouchMonitor& monitor, CTapdeckProcess& program, RECT* bar) {
    const RECT screen = CSimulatedTouchMonitor::kMonitor;
    for (int attempt = 0; attempt < 8; ++attempt) {
        RECT button;
        // Back to the float button from wherever the program is, and the button shown.
        tour::TapAt(monitor.Controller(), tour::kEmptyPoint);
        PumpUntil(NowMs() + 300);
        tour::TapAt(monitor.Controller(), tour::kEmptyPoint);
        PumpUntil(NowMs() + 500);
        if (!tour::FindLayer(program.ProcessId(), program.MainWindow(), screen, tour::kFloatButtonWidth,
                             tour::kFloatButtonHeight, &button))
            continue;
        const size_t mark = program.LineCount();
        tour::TapAt(monitor.Controller(), tour::Centre(button));
        if (!program.WaitForLineAfter(mark, "menu state 1002", 3000)) continue;
        PumpUntil(NowMs() + 800);  // the bar's opening ends
        if (tour::FindLayer(program.ProcessId(), program.MainWindow(), screen, tour::kBarWidth, tour::kBarHeight, bar))
            return true;
    }
    return false;
}

// Ends the program as the manager does.
void Quit(CManagerWindow& manager, CTapdeckProcess& program) {
    SendMessageW(program.MainWindow(), TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
    program.WaitForExit(30000);
}

}  // namespace

int main(int argc, char** argv) {
    const int touches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    CSimulatedTouchMonitor monitor;
    CManagerWindow manager;
    auto program = std::make_unique<CTapdeckProcess>();
    if (!StartOnSimulatedMonitor(monitor, manager, *program)) return 1;
    PumpUntil(NowMs() + 1000);
    RECT bar;
    if (!OpenMainMenu(monitor, *program, &bar)) {
        std::printf("the main menu did not open\n");
        return 1;
    }

    touchmonitor::CTouchSampleLedger ledger;
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> phase(0.0, kPollPeriodMs);
    int endless = 0, reopened = 0, restarted = 0;
    for (int t = 0; t < touches; ++t) {
        PumpUntil(NowMs() + phase(random));
        // Along the row between its second and fourth shown entries, the way back every
        // other touch: wherever the row has glided, a touch taken for a tap chooses no
        // entry past the eighth (the ninth, power, is never touched).
        const bool right = t % 2 == 0;
        const POINT from = tour::BarEntry(bar, right ? 1 : 3);
        const size_t mark = program->LineCount();
        // Twice the ledger's usual step: a drag the program seldom takes for a tap.
        if (!PlayTouch(monitor, *program, ledger, from, (right ? 2 : -2) * ledger.kStepX)) ++endless;
        // A touch taken for a tap chooses its entry when the press has shown (300 ms).
        bool tapped = false;
        for (const std::string& line : program->LinesFrom(mark)) tapped = tapped || line.find("gesture 10 ") != std::string::npos;
        if (tapped) PumpUntil(NowMs() + 600);
        bool left = false;
        for (const std::string& line : program->LinesFrom(mark))
            left = left || (line.find("menu state") != std::string::npos && line.find("menu state 1002") == std::string::npos);
        if (!left) continue;
        // A touch taken for a tap on an entry: the menu again, from the float button or,
        // from a page that stays, from a new start of the program.
        ++reopened;
        if (OpenMainMenu(monitor, *program, &bar)) continue;
        ++restarted;
        Quit(manager, *program);
        program = std::make_unique<CTapdeckProcess>();
        if (!StartTapdeck(manager, *program) || !OpenMainMenu(monitor, *program, &bar)) {
            std::printf("the main menu did not open again\n");
            return 1;
        }
    }

    std::printf("Touch road into Tapdeck.exe, touch report injected into the simulated controller to the main\n");
    std::printf("dialog's handling of the touch event, the main menu's row dragged and gliding meanwhile;\n");
    std::printf("%d touches of %d samples every %.0f ms; every delivered sample:\n", touches, kSamplesPerTouch,
                kReportPeriodMs);
    Report("start", ledger.startLatencies);
    Report("move", ledger.moveLatencies);
    Report("start+move", ledger.latencies);
    const double lostShare = ledger.reports ? 100.0 * ledger.lost / ledger.reports : 0.0;
    std::printf("  lost samples: %d of %d reports = %.2f %%, in %d touches\n", ledger.lost, ledger.reports, lostShare,
                ledger.touchesWithLoss);
    std::printf("  touches without any event: %d; untraceable: %d; not ended within two seconds: %d; "
                "the menu opened again after a tap: %d, of them by a new start: %d\n",
                ledger.touchesWithoutEvent, ledger.untraceable, endless, reopened, restarted);
    Quit(manager, *program);
    return 0;
}
