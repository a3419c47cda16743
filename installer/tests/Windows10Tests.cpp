// The product on the Windows most of its users run: Windows 10 with a screen scaled to
// 150 % (144 DPI), in a Wine prefix of these tests' own set up so. The programs'
// manifests make Windows tell them 10.0, so the touch library loads the product's own
// display control library from the installation; Tapdeck.exe works in the monitor's
// own pixels (its layers and the touches); the updaters' dialogs grow with the DPI.
// Screenshots go to build/win64/screens/dpi144/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstalledProductTest.h"
#include "MessagePump.h"
#include "ProcessInspection.h"
#include "ProcessWindows.h"
#include "ProductSession.h"
#include "ScreenCapture.h"
#include "SimulatedMonitorFixture.h"
#include "TouchScript.h"
#include "UpdaterResourceIds.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

constexpr int kScreenDpi = 144;

// The screen's DPI as a program is told it.
int SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// This thread sees the screen's real pixels, as the programs under test do: on
// Windows a thread that is not DPI aware is shown scaled coordinates.
void SeeRealPixels() {
    using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (const auto set = reinterpret_cast<SetContext>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")))
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

// The DPI awareness Windows keeps for a window (of any process).
DPI_AWARENESS AwarenessOfWindow(HWND window) {
    using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto context = reinterpret_cast<GetContext>(GetProcAddress(user32, "GetWindowDpiAwarenessContext"));
    const auto awareness =
        reinterpret_cast<GetAwareness>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext"));
    return context && awareness ? awareness(context(window)) : DPI_AWARENESS_INVALID;
}

std::wstring ScreensSubfolder() {
    const std::wstring folder = CScreenCapture::ScreensFolder() + L"\\dpi144";
    CreateDirectoryW(CScreenCapture::ScreensFolder().c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return L"dpi144\\";
}

using ProductOnWindows10 = InstalledProductTest;

TEST_F(ProductOnWindows10, ItsProgramsAreToldWindows10AndUseTheInstalledDisplayControl) {
    // This test program has no manifest: Windows 10 tells it 6.2, as it tells every
    // such program (and so told the product's programs before they had one).
    const DWORD seen = GetVersion();
    ASSERT_EQ(602u, (seen & 0xFF) * 100 + ((seen >> 8) & 0xFF)) << "the prefix is no Windows 10 one";
    ASSERT_EQ(0, product::InstallSilently(Folder()));

    // The firmware updater, kept running by a device in its boot loader that never
    // answers (it waits on its error page for the user).
    {
        ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
        std::string error;
        auto bootLoader = devicesim::SimDevice::Plug(devicesim::MakerHidDevice(0xFFFF, 0x0C80, 0xFFCC, 64, 64, -1), &error);
        ASSERT_TRUE(bootLoader) << error;
        CChildProcess updater;
        ASSERT_TRUE(updater.StartProgram((Folder() + L"\\QvVerMng.exe").c_str(), L"/se:COMMON"));
        ASSERT_TRUE(PumpUntil([&] { return !TopLevelWindowsOfProcess(updater.Id()).empty(); }, 30000))
            << "QvVerMng.exe shows no window";
        EXPECT_EQ(1000u, WindowsVersionSeenBy(updater.Id())) << "QvVerMng.exe";
    }

    // The display adapter's software of Windows 7 to 8.1 may have left its variant beside
    // the programs: Windows 10 must not load it.
    ASSERT_NO_FATAL_FAILURE(PrepareMachine(true));
    ASSERT_NO_FATAL_FAILURE(PlugTouchMonitor());
    std::vector<product::MainProgram> placed;
    ASSERT_NO_FATAL_FAILURE(StartManagerUntilAMainProgramRuns(&placed));

    const struct {
        const char* name;
        DWORD process;
    } programs[] = {{"Tapdeck Manager.exe", m_manager.Id()}, {"Tapdeck.exe", placed[0].processId}};
    for (const auto& program : programs) {
        EXPECT_EQ(1000u, WindowsVersionSeenBy(program.process)) << program.name;
        const std::vector<std::wstring> loaded = product::LoadedDisplayControls(program.process);
        ASSERT_EQ(1u, loaded.size()) << program.name << ": display control libraries loaded";
        EXPECT_TRUE(product::SamePath(Folder() + L"\\Palmora_Varu.dll", loaded[0]))
            << program.name << ": " << testing::PrintToString(loaded[0]);
    }

    ASSERT_TRUE(product::ChooseManagerExit(m_manager.Id()));
    EXPECT_TRUE(m_manager.WaitForEnd(30000));
}

// The installed copy manager started by hand shows its error page: at 144 DPI its
// dialog of 500 x 450 design pixels is drawn at 150 %, its background to the window's
// edges, its texts in fonts of 150 %.
TEST_F(ProductOnWindows10, TheUpdatersDialogGrowsWithTheScreensDpi) {
    SeeRealPixels();
    ASSERT_EQ(kScreenDpi, SystemDpi());
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    // English, as the manager sets it for the updaters it starts.
    const DWORD english = 101;
    RegSetKeyValueW(HKEY_CURRENT_USER, product::kProductKey, L"LANGAU", REG_DWORD, &english, sizeof(english));
    CChildProcess copier;
    ASSERT_TRUE(copier.StartProgram((Folder() + L"\\QvAUCpyMng.exe").c_str()));
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (HWND window : TopLevelWindowsOfProcess(copier.Id()))
                if (IsWindowVisible(window)) dialog = window;
            return dialog != nullptr;
        },
        30000))
        << "the copy manager shows no window";
    RECT shown = {};
    GetWindowRect(dialog, &shown);
    EXPECT_EQ(750, shown.right - shown.left);
    EXPECT_EQ(675, shown.bottom - shown.top);
    // The background reaches the far corner (a background at 100 % would leave the
    // last third of the window empty), once the window has faded in.
    const RECT farCorner = {shown.right - shown.left - 60, shown.bottom - shown.top - 60, shown.right - shown.left - 10,
                            shown.bottom - shown.top - 10};
    PumpUntil([&] { return CScreenCapture(shown).ShareNotOf(farCorner, 0x000000) > 0.9; }, 15000);
    const CScreenCapture shot(shown);
    EXPECT_TRUE(shot.Save(ScreensSubfolder() + L"copy_manager_error"));
    EXPECT_GT(shot.ShareNotOf(farCorner, 0x000000), 0.9);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_AU_FINISH, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_AU_FINISH)));
    EXPECT_TRUE(copier.WaitForEnd(10000));
}

// Tapdeck.exe as the manager starts it on the simulated touch monitor, on a screen of
// 144 DPI: it takes the monitor's pixels as they are.
class TapdeckAt144Dpi : public TapdeckOnSimulatedMonitor {
protected:
    void SetUp() override {
        SeeRealPixels();
        TapdeckOnSimulatedMonitor::SetUp();
    }
};

TEST_F(TapdeckAt144Dpi, ItsLayersCoverTheMonitorsPixelsAndATapLandsUnderTheFinger) {
    ASSERT_EQ(kScreenDpi, SystemDpi());
    CTapdeckProcess program;
    HWND window = nullptr;
    StartTapdeck(program, &window);

    // Windows keeps every window of the program per-monitor aware: never stretched.
    for (HWND layer : TopLevelWindowsOfProcess(program.ProcessId()))
        EXPECT_EQ(DPI_AWARENESS_PER_MONITOR_AWARE, AwarenessOfWindow(layer));

    // The main window is the monitor, pixel for pixel; the float button has the size
    // the monitor's 480 lines give it (as at 96 DPI) and lies on the monitor.
    RECT main = {};
    GetWindowRect(window, &main);
    EXPECT_TRUE(EqualRect(&main, &kMonitor)) << main.left << "," << main.top << " " << main.right - main.left << "x"
                                             << main.bottom - main.top;
    RECT button = {};
    ASSERT_TRUE(PumpUntil(
        [&] {
            return tour::FindLayer(program.ProcessId(), window, kMonitor, tour::kFloatButtonWidth,
                                   tour::kFloatButtonHeight, &button);
        },
        15000))
        << "no float button of the monitor's size";
    const RECT monitorPixels = {0, 0, kMonitor.right - kMonitor.left, kMonitor.bottom - kMonitor.top};
    RECT onMonitor = {};
    EXPECT_TRUE(IntersectRect(&onMonitor, &button, &monitorPixels) && EqualRect(&onMonitor, &button));
    // Its disc fades in over the first frames.
    PumpUntil([&] { return CScreenCapture(kMonitor).ShareNotOf(button, 0x000000) > 0.2; }, 15000);
    const CScreenCapture shot(kMonitor);
    EXPECT_TRUE(shot.Save(ScreensSubfolder() + L"tapdeck_float_button"));
    EXPECT_GT(shot.ShareNotOf(button, 0x000000), 0.2) << "the float button is not drawn";

    // A tap where no layer is moves the pointer to the finger.
    const POINT finger = {200, 400};
    const POINT raw = RawOf(finger.x, finger.y);
    ASSERT_TRUE(TapWhileTheButtonShows(program, raw.x, raw.y)) << Trace(program);
    POINT cursor = {};
    GetCursorPos(&cursor);
    EXPECT_NEAR(kMonitor.left + finger.x, cursor.x, 2);
    EXPECT_NEAR(kMonitor.top + finger.y, cursor.y, 2);
    QuitTapdeck(program, window);
}

}  // namespace
