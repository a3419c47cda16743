// Touch to visible answer of Tapdeck.exe on the simulated touch monitor: from the
// moment a tap's last report has been handed to the simulated controller to the first
// change of the screen that answers it (read from inside Wine, as a user would see
// it): the float button's press, and the main menu's first frame. Each round taps
// the float button, waits for the main menu, then taps where no layer is to fold it.
//   tools/wine-run.sh build/win64/bin/tapdeck_touch_bench.exe [taps]
// With BENCH_TRACE set in the environment it also prints the program's trace, whose
// time stamps show where the time goes (touch end, press, menu state).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../ScreenCapture.h"
#include "BenchStart.h"
#include "ipc/TapdeckIpc.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The screen's colours of a rectangle (virtual-screen coordinates).
std::vector<uint32_t> Read(const RECT& r) {
    CScreenCapture capture(r);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < capture.Height(); ++y)
        for (int x = 0; x < capture.Width(); ++x) pixels.push_back(capture.At(x, y));
    return pixels;
}

// Milliseconds from start until the rectangle differs from before; -1 after timeoutMs.
double WaitForChange(const RECT& r, const std::vector<uint32_t>& before, double start, double timeoutMs) {
    for (;;) {
        const double now = Now();
        if (Read(r) != before) return now - start;
        if (now - start > timeoutMs) return -1;
        Sleep(0);
    }
}

void Report(const char* what, std::vector<double> values) {
    if (values.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    const double p99 = values[std::min(values.size() - 1, static_cast<size_t>(values.size() * 0.99))];
    std::printf("%s: %zu samples, median %.1f ms, p99 %.1f ms, max %.1f ms\n", what, values.size(), median, p99,
                values.back());
}

// Milliseconds of the day, on the clock the program's trace uses.
int WallClockMs() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ((now.wHour * 60 + now.wMinute) * 60 + now.wSecond) * 1000 + now.wMilliseconds;
}

// The time of the first trace line from mark on that holds text, in milliseconds of
// the day; -1 when there is none.
int TracedAt(CTapdeckProcess& program, const std::string& text, size_t mark) {
    const auto lines = program.Lines();
    for (size_t i = mark; i < lines.size(); ++i) {
        unsigned h = 0, m = 0, sec = 0, ms = 0;
        if (lines[i].find(text) != std::string::npos &&
            std::sscanf(lines[i].c_str(), "tapdeck: %u:%u:%u.%u", &h, &m, &sec, &ms) == 4)
            return static_cast<int>(((h * 60 + m) * 60 + sec) * 1000 + ms);
    }
    return -1;
}

// The wall clock as the program's trace writes it, so both can be read side by side.
void Stamp(const char* what) {
    if (!getenv("BENCH_TRACE")) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::printf("bench: %02u:%02u:%02u.%03u %s\n", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, what);
}

RECT OnScreen(RECT r) {
    OffsetRect(&r, CSimulatedTouchMonitor::kMonitor.left, CSimulatedTouchMonitor::kMonitor.top);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int taps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    CSimulatedTouchMonitor monitor;
    CManagerWindow manager;
    CTapdeckProcess program;
    if (!StartOnSimulatedMonitor(monitor, manager, program)) return 1;
    Sleep(1000);
    const std::vector<RECT> layers = VisibleLayers(program.ProcessId(), program.MainWindow(), CSimulatedTouchMonitor::kMonitor);
    if (layers.empty()) {
        std::printf("no float button\n");
        return 1;
    }
    const RECT button = layers[0];
    const POINT buttonRaw = monitor.RawOf((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    const POINT backgroundRaw = monitor.RawOf(400, 30);
    // A strip of the open main menu outside the float button's place.
    const RECT menuStrip = OnScreen({100, 300, 300, 310});

    std::vector<double> press, menu, afterTouchEnd;
    int missed = 0;
    for (int i = 0; i < taps; ++i) {
        const std::vector<uint32_t> buttonBefore = Read(OnScreen(button));
        const std::vector<uint32_t> menuBefore = Read(menuStrip);
        size_t mark = program.Lines().size();
        monitor.Tap(buttonRaw, 6);
        const double delivered = Now();
        Stamp("tap delivered");
        const double pressed = WaitForChange(OnScreen(button), buttonBefore, delivered, 1000);
        const int pressSeenAt = WallClockMs();
        Stamp("press seen");
        const double opened = WaitForChange(menuStrip, menuBefore, delivered, 3000);
        Stamp("menu seen");
        if (pressed < 0 || opened < 0 || !program.WaitForLineAfter(mark, "menu state 1002", 3000, 5)) {
            ++missed;  // a tap the touch filters dropped on a loaded machine
        } else {
            press.push_back(pressed);
            menu.push_back(opened);
            const int touchEndAt = TracedAt(program, "touch end", mark);
            if (touchEndAt >= 0) afterTouchEnd.push_back(pressSeenAt - touchEndAt);
        }
        // Fold it again and let the button's show animation end.
        for (int attempt = 0; attempt < 4; ++attempt) {
            mark = program.Lines().size();
            monitor.Tap(backgroundRaw, 6);
            if (program.WaitForLineAfter(mark, "menu state 1001", 2000, 5)) break;
        }
        Sleep(500);
    }
    if (getenv("BENCH_TRACE")) {
        for (const std::string& line : program.Lines()) std::printf("%s\n", line.c_str());
    }
    Report("float button press visible", press);
    Report("main menu first frame", menu);
    // The touch ends only after the link's idle polls, so the part the program
    // itself answers for starts at its touch end (millisecond clock).
    Report("float button press visible after the program's touch end", afterTouchEnd);
    std::printf("taps %d, missed %d (the tap's own 6 samples take 40 ms before it)\n", taps, missed);
    SendMessageW(program.MainWindow(), TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
    program.WaitForExit(30000);
    return 0;
}
