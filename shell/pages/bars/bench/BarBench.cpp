// The cost of the open bar on the 800 x 480 monitor, run by hand with the display up:
//   tools/wine-run.sh build/win64/bin/bars_bench.exe [frames [screenshot.png]]
// It draws with the skin built beside it when there is one, else with plain test
// pictures, and can save what the monitor shows once the bar is open.
// 1. Composing and presenting the open bar (mode 1, a full row): the bar's and the
//    row's surfaces drawn and handed to UpdateLayeredWindow.
// 2. One touch-scroll step of the row: a drag delta applied by the scroll timer's
//    step, the tiles moved and the row composed and presented.
// 3. The drawing of step 1 alone (into surfaces of the same sizes, nothing presented),
//    which tells the bar's own cost from the window system's.
// 4. The same surfaces handed to UpdateLayeredWindow alone: the window system's floor.
// Prints the median and the 99th percentile of each in milliseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BarTestSkin.h"
#include "ScreenShot.h"
#include "bars/LayerBarSetting.h"
#include "bars/LayerBarSettingIV.h"
#include "layers/LayerTemplate.h"

namespace {

class Stopwatch {
public:
    Stopwatch() { QueryPerformanceFrequency(&m_frequency); }
    double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) const {
        return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(m_frequency.QuadPart);
    }
    static LARGE_INTEGER Now() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now;
    }

private:
    LARGE_INTEGER m_frequency;
};

template <typename Frame>
std::vector<double> Measure(int frames, Frame frame) {
    Stopwatch watch;
    std::vector<double> times;
    times.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        const LARGE_INTEGER start = Stopwatch::Now();
        frame(i);
        times.push_back(watch.Milliseconds(start, Stopwatch::Now()));
        MSG msg;  // keep the windows answering between frames
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Hands a drawn surface to the layered window, as the layers' own redraw does.
void Present(HWND window, HDC surface, int width, int height) {
    RECT at = {};
    GetWindowRect(window, &at);
    POINT destination = {at.left, at.top}, source = {0, 0};
    SIZE size = {width, height};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    HDC screen = GetDC(nullptr);
    UpdateLayeredWindow(window, screen, &destination, &size, surface, &source, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
}

// The skin the build writes beside the program, or null.
bool HasBuiltSkin(CString* folder) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString program(path);
    *folder = program.Left(program.ReverseFind(L'\\'));
    return GetFileAttributesW(*folder + L"\\ImgHD\\Settings\\BarUI\\Bar_Shadow.png") != INVALID_FILE_ATTRIBUTES;
}


void Report(const char* what, const std::vector<double>& sorted) {
    const size_t n = sorted.size();
    std::printf("%-28s median %6.2f ms   p99 %6.2f ms   max %6.2f ms   (%zu frames)\n", what, sorted[n / 2],
                sorted[std::min(n - 1, n * 99 / 100)], sorted.back(), n);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    CGdiplusSession gdiplus;
    if (!gdiplus.IsOk()) return 1;
    CString skinFolder;
    const bool builtSkin = HasBuiltSkin(&skinFolder);
    std::unique_ptr<bartest::BarSkin> testSkin;
    if (builtSkin) {
        CImageCache::SetInstance(new CImageCache(skinFolder));
        CImageCache::Instance()->SetScale(bartest::kUiScale, bartest::kScale);
        CFontCache::SetInstance(new CFontCache);
        CFontCache::Instance()->SetFaceName(L"DejaVu Sans");
    } else {
        testSkin = std::make_unique<bartest::BarSkin>();
    }
    std::printf("skin: %s\n", builtSkin ? "built beside the program" : "plain test pictures");
    bartest::TestServer server;
    bartest::MenuTree tree(&server);
    tree.Fill(tree.root, 12);
    FakeEntryHandler sink;
    CWnd owner;
    owner.CreateMessageOnly();

    CStringArray choices;
    choices.Add(L"Menu");
    const BAR_DESCRIPTOR descriptor = {kBarTypeItems, kBarKindKeep, 0, static_cast<IPalmoItemClient*>(tree.root), -1,
                                       -1};
    auto* bar = new CLayerBarSetting(bartest::kMonitor, &sink, IDD_LAYER_SETTING, &descriptor, 1, &choices, &owner,
                                     1002, kBarModeOneRow, L"", &server, bartest::kScale);
    if (!bar->Create(IDD_LAYER_SETTING, nullptr)) {
        std::printf("the bar could not be made (is the display up?)\n");
        return 1;
    }
    bar->m_rcLayer = bartest::kMonitor;
    bar->m_bSnapToWorkArea = FALSE;
    bar->ShowWindow(SW_SHOWNA);
    bar->EnableWindow(FALSE);
    bar->SetZOrderMode(CQVWizetDlg::kTopMost);
    bar->Redraw(FALSE, FALSE, 0);
    CLayerBarSettingIV* row = bar->GetRow(0);
    bar->SetIndicatorValue(1, 85);

    // Warm the caches (pictures scaled, captions rendered) before measuring.
    for (int i = 0; i < 20; ++i) {
        bar->Redraw(FALSE, FALSE, 0);
        row->Redraw(FALSE, FALSE, 0);
    }
    const std::vector<double> open = Measure(frames, [&](int) {
        bar->Redraw(FALSE, FALSE, 0);
        row->Redraw(FALSE, FALSE, 0);
    });
    if (argc > 2) SaveScreenPng(CString(argv[2]), bartest::kMonitor);
    const std::vector<double> scroll = Measure(frames, [&](int i) {
        row->OnTouchMove((i / 40) % 2 ? 6 : -6);  // back and forth, never far from the start
        row->OnScrollTimer();
        row->Redraw(FALSE, FALSE, 0);
    });
    CDibSurface barSurface, rowSurface;
    barSurface.Create(bar->m_nWidth, bar->m_nHeight);
    rowSurface.Create(row->m_nWidth, row->m_nHeight);
    CBorrowedDC barDC(barSurface.GetDC()), rowDC(rowSurface.GetDC());
    const std::vector<double> drawing = Measure(frames, [&](int) {
        barSurface.Clear();
        rowSurface.Clear();
        bar->DrawContent(&barDC);
        row->DrawContent(&rowDC);
    });
    // 4. The window system's floor: the same two surfaces, drawn once, handed to
    //    UpdateLayeredWindow again and again.
    const std::vector<double> presenting = Measure(frames, [&](int) {
        Present(bar->m_hWnd, barSurface.GetDC(), bar->m_nWidth, bar->m_nHeight);
        Present(row->m_hWnd, rowSurface.GetDC(), row->m_nWidth, row->m_nHeight);
    });
    Report("open bar compose+present", open);
    Report("touch-scroll step", scroll);
    Report("open bar drawing only", drawing);
    Report("presenting only", presenting);
    Report("bar drawing", Measure(frames, [&](int) { barSurface.Clear(); bar->DrawContent(&barDC); }));
    Report("row drawing", Measure(frames, [&](int) { rowSurface.Clear(); row->DrawContent(&rowDC); }));

    bar->DestroyWindow();
    delete bar;
    return 0;
}
