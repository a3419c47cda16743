// The touch interface of Tapdeck.exe on the simulated touch monitor, reached as a
// user reaches it: taps on the float button, the bars' entries, the pages' tabs and
// buttons. Each state is shown in a screenshot of the monitor under
// build/<preset>/screens/, named after it, and checked where its layer must be.
#include <gtest/gtest.h>

#include "TouchInterfaceFixture.h"

namespace {

// A program's window on the TV screen, for the task bars to list.
class CTaskWindow : public CWnd {
public:
    CTaskWindow() {
        CreateEx(0, nullptr, L"Notes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr);
    }
    ~CTaskWindow() override { DestroyWindow(); }
};

TEST_F(TapdeckTouchInterface, FloatButtonMainMenuAndTheTaskBars) {
    CTaskWindow task;
    StartProgram();
    const RECT button = FloatButton();
    ASSERT_GT(button.right, 0) << "no float button";
    Shot(L"1001_float_button", button, 0.2);  // a round button in its rectangle

    OpenMainMenu();
    const RECT menu = OpenBar();
    ASSERT_GT(menu.right, 0);
    Shot(L"1002_main_menu", menu);

    const struct {
        int tile, state;
        const wchar_t* name;
    } bars[] = {{1, 1004, L"1004_running_tasks"}, {2, 1005, L"1005_tasks_on_tv"}, {3, 1006, L"1006_window_list"}};
    for (const auto& b : bars) {
        ASSERT_TRUE(TapForState(Tile(menu, b.tile), b.state)) << Trace(program);
        const RECT bar = b.state == 1005 ? FindLayer(1456, 924) : OpenBar();
        ASSERT_GT(bar.right, 0) << b.state;
        Shot(b.name, bar);
        TapBackground();
        OpenMainMenu();
    }
    TapBackground();

    // Outside the menus a touch drives the mouse: the pointer goes where the finger was.
    const size_t mark = program.Lines().size();
    const POINT raw = RawOf(200, 400);
    Tap(raw.x, raw.y);
    ASSERT_TRUE(program.WaitForLineAfter(mark, "gesture 10 on hit 1 in menu state 1001", 6000)) << Trace(program);
    POINT cursor = {};
    GetCursorPos(&cursor);
    EXPECT_NEAR(cursor.x, kMonitor.left + 200, 8);
    EXPECT_NEAR(cursor.y, 400, 8);

    // Left alone, the float button folds away after three seconds.
    ASSERT_TRUE(program.WaitForLineAfter(mark, "menu state 1000", 6000)) << Trace(program);
    Sleep(600);
    CScreenCapture hidden(kMonitor);
    EXPECT_TRUE(hidden.Save(L"1000_hidden"));
    EXPECT_LT(hidden.ShareNotOf(button, kBackground), 0.05);
    Quit();
}

TEST_F(TapdeckTouchInterface, PagesTheirTabsAndTheRemoteControlBars) {
    StartProgram();
    OpenMainMenu();
    RECT menu = OpenBar();
    ScrollRow(menu);
    // The row now ends with: text input, cursor to TV, remote control, settings, power.
    ASSERT_TRUE(TapForState(Tile(menu, 1), 1008)) << Trace(program);
    const RECT pad = FindLayer(1179, 981);
    ASSERT_GT(pad.right, 0);
    Shot(L"1008_touch_pad", pad);
    POINT cursor = {};
    GetCursorPos(&cursor);  // centred on the TV screen, the primary monitor
    EXPECT_NEAR(cursor.x, 512, 2);
    EXPECT_NEAR(cursor.y, 384, 2);

    ASSERT_TRUE(TapForState(DesignPoint(pad, 1105, 70), 1009)) << Trace(program);  // its remote tab
    const RECT remote = FindLayer(1621, 716);
    ASSERT_GT(remote.right, 0);
    Shot(L"1009_remote_control", remote);

    // The launcher, task and power buttons open their bars along the top; a touch
    // outside the bar closes it again.
    const RECT top = {40, Design(61) + 4, 760, Design(61 + 503) - 4};
    const struct {
        double x;
        const wchar_t* name;
    } buttons[] = {{402, L"1009_launcher_bar"}, {556, L"1009_task_bar"}, {94, L"1009_power_bar"}};
    for (const auto& b : buttons) {
        const POINT at = DesignPoint(remote, b.x, 194);
        const RECT strip = {40, 20, 760, remote.top - 4};  // above the page: nothing but the bar
        for (int attempt = 0; attempt < 4; ++attempt) {
            const POINT raw = RawOf(at.x, at.y);
            Tap(raw.x, raw.y);
            Sleep(700);
            if (CScreenCapture(kMonitor).ShareNotOf(strip, kBackground) > 0.5) break;
        }
        Shot(b.name, top);
        const POINT outside = DesignPoint(remote, 1200, 600);
        const POINT raw = RawOf(outside.x, outside.y);
        Tap(raw.x, raw.y);
        Sleep(700);
        EXPECT_LT(CScreenCapture(kMonitor).ShareNotOf(strip, kBackground), 0.05) << "bar closed";
    }

    ASSERT_TRUE(TapForState(DesignPoint(remote, 1357, 70), 1007)) << Trace(program);  // its keyboard tab
    ASSERT_TRUE(program.WaitForLine("text-input page", 5000));
    Shot(L"1007_text_input", {0, 0, 800, 50});
    Quit();
}

TEST_F(TapdeckTouchInterface, SettingCenterItsLevelsAndItsPages) {
    StartProgram();
    OpenMainMenu();
    RECT menu = OpenBar();
    ScrollRow(menu);
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    ASSERT_GT(settings.right, 0);
    Shot(L"1010_setting_center", settings);

    // Brightness: its levels, then one of them, through the touch library.
    const size_t mark = program.Lines().size();
    ASSERT_TRUE(TapFor(Tile(settings, 1), "gesture 10 on hit 5")) << Trace(program);
    Sleep(500);
    Shot(L"1010_brightness_levels", settings);
    ASSERT_TRUE(TapFor(Tile(settings, 3), "brightness 50%")) << Trace(program);  // back, 0, 25, 50
    EXPECT_TRUE(program.WaitForLineAfter(mark, "brightness 50%", 6000));
    ASSERT_TRUE(TapFor(Tile(settings, 0), "gesture 10 on hit 5")) << Trace(program);  // back
    Sleep(500);  // the bar tells the dialog of the level it went back to

    // A gauge opens over the setting center and leaves it there when it closes.
    PostMessageW(window, WM_APP + 1002, 1105, 0);
    ASSERT_TRUE(program.WaitForLine("menu state 1105", 5000)) << Trace(program);
    const RECT gauge = {Design(960 - 300), Design(540 - 300), Design(960 + 300), Design(540 + 300)};
    Shot(L"1105_battery_gauge", gauge);
    ASSERT_TRUE(TapForState({400, 240}, 1010)) << Trace(program);
    Shot(L"1010_setting_center_again", settings);

    // Information, the last entry.
    ScrollRow(settings);
    Shot(L"1010_setting_center_scrolled", settings);
    ASSERT_TRUE(TapForState(Tile(settings, 4), 1107)) << Trace(program);
    // The page covers the monitor with its panel (954 x 666 design units) in the middle.
    ASSERT_GT(FindLayer(1800, 1080).right, 0);
    const RECT panel = {400 - Design(477), 240 - Design(333), 400 + Design(477), 240 + Design(333)};
    Shot(L"1107_info_page", panel);
    ASSERT_TRUE(TapForState({400, 240}, 1010)) << Trace(program);

    TapBackground();
    OpenMainMenu();
    menu = OpenBar();
    ScrollRow(menu);
    ASSERT_TRUE(TapForState(Tile(menu, 4), 1011)) << Trace(program);
    const RECT power = OpenBar();
    ASSERT_GT(power.right, 0);
    Shot(L"1011_power", power);
    TapBackground();
    Quit();
}

// The page handle the program traces when its text-input page opens.
HWND TextInputPage(CTapdeckProcess& program) {
    HWND page = nullptr;
    for (const std::string& line : program.Lines()) {
        const size_t at = line.find("text-input page ");
        if (at != std::string::npos) page = reinterpret_cast<HWND>(std::stoull(line.substr(at + 16), nullptr, 16));
    }
    return page;
}

TEST_F(TapdeckTouchInterface, ConfirmedTextIsPastedOnlyWhenItIsOnTheClipboard) {
    StartProgram();
    for (const bool clipboardTaken : {true, false}) {
        OpenMainMenu();
        const size_t mark = program.Lines().size();
        ASSERT_TRUE(TapForState(Tile(OpenBar(), 4), 1007)) << Trace(program);
        ASSERT_TRUE(program.WaitForLineAfter(mark, "text-input page", 6000)) << Trace(program);
        // Another program holds the clipboard open: the text cannot be put there.
        if (clipboardTaken) ASSERT_TRUE(OpenClipboard(nullptr));
        const size_t confirmed = program.Lines().size();
        PostMessageW(TextInputPage(program), WM_USER + 1000, 0, 0);  // the keyboard program's confirmation
        ASSERT_TRUE(program.WaitForLineAfter(confirmed, "menu state 1001", 6000)) << Trace(program);
        if (clipboardTaken) {
            EXPECT_TRUE(program.WaitForLineAfter(confirmed, "nothing pasted", 6000));
            Sleep(1500);
            EXPECT_FALSE(program.WaitForLineAfter(confirmed, "text pasted", 0)) << "no keys without the text";
            CloseClipboard();
        } else {
            EXPECT_TRUE(program.WaitForLineAfter(confirmed, "text pasted (4 keys)", 6000)) << Trace(program);
            ASSERT_TRUE(OpenClipboard(nullptr));
            EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
            CloseClipboard();
        }
    }
    Quit();
}

TEST_F(TapdeckTouchInterface, TheCalibrationEntryOpensTheCalibrationPageOverTheSettings) {
    StartProgram();
    OpenMainMenu();
    const RECT menu = OpenBar();
    ScrollRow(menu);
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    ASSERT_GT(settings.right, 0);

    // Its first entry: the page takes the whole monitor and every touch, no bar above it.
    ASSERT_TRUE(TapFor(Tile(settings, 0), "calibration: target 0")) << Trace(program);
    const RECT digits = {330, 205, 490, 275};
    Sleep(500);  // the progress digits flip to 000
    const CScreenCapture page = Shot(L"1101_calibration", digits);
    EXPECT_GT(page.ShareNotOf(RECT{60, 28, 100, 68}, kBackground), 0.05) << "the first target";
    EXPECT_EQ(0.0, page.ShareNotOf(RECT{90, 300, 700, 420}, kBackground)) << "the settings bar went";
    EXPECT_TRUE(VisibleLayers(program.ProcessId(), window, kMonitor).empty());
    EXPECT_TRUE(IsWindowVisible(window)) << Trace(program);

    // The page closes as it does when it is done: the setting center is back and takes
    // touches again.
    PostMessageW(window, WM_APP + 1011, 0, 0);  // what the page's close request posts
    for (const DWORD start = GetTickCount(); IsWindowVisible(window) && GetTickCount() - start < 3000;) Sleep(20);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(settings.left, OpenBar().left);
    ASSERT_TRUE(TapFor(Tile(settings, 1), "gesture 10 on hit 5")) << Trace(program);
    Quit();
}

}  // namespace
