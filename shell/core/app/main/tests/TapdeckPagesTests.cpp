// The touch interface of Tapdeck.exe on the simulated touch monitor, reached as a
// user reaches it: taps on the float button, the bars' entries, the pages' tabs and
// buttons. Each state is shown in a screenshot of the monitor under
// build/<preset>/screens/, named after it, and checked where its layer must be.
#include <gtest/gtest.h>

#include <memory>

#include "ScreenRecorder.h"
#include "TaskWindows.h"
#include "TouchInterfaceFixture.h"

namespace {

// The mean brightness (0..255) of a capture's rectangle.
double Light(const CScreenCapture& shot, const RECT& r) {
    double sum = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            const uint32_t c = shot.At(x, y);
            sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        }
    return sum / 3 / ((r.right - r.left) * (r.bottom - r.top));
}

// The x of the first pixel along the row y, from left to right, whose colour differs
// from the row's own at x = empty (a place where no tile lies): the left edge of the
// row's first tile.
LONG FirstTileEdge(const CScreenCapture& shot, LONG left, LONG right, LONG y, LONG empty) {
    const uint32_t row = shot.At(empty, y);
    for (LONG x = left; x < right; ++x)
        if (shot.At(x, y) != row) return x;
    return right;
}

// Saves a few frames of an animation, first to last, as name_1, name_2, ...
void SaveFrames(const std::vector<const CScreenCapture*>& frames, const std::wstring& name, size_t most = 3) {
    const size_t step = (std::max)(static_cast<size_t>(1), frames.size() / most);
    for (size_t i = 0, n = 1; i < frames.size() && n <= most; i += step, ++n)
        EXPECT_TRUE(frames[i]->Save(name + L"_" + std::to_wstring(n)));
}

TEST_F(TapdeckTouchInterface, FloatButtonMainMenuAndTheTaskBars) {
    // Two programs' windows on the TV screen and one on the touch monitor (minimised,
    // so that the monitor stays dark under the layers).
    auto tasks = std::make_unique<CTaskWindows>(std::vector<CTaskWindows::Task>{
        {L"Notes", {100, 100, 500, 400}}, {L"Sketch", {150, 150, 550, 450}},
        {L"Letters", {kMonitor.left + 100, 100, kMonitor.left + 500, 400}}});
    ShowWindow(tasks->Window(2), SW_SHOWMINNOACTIVE);

    // The float button appears: its disc fades in.
    auto recorder = std::make_unique<CScreenRecorder>(screen);
    StartProgram();
    const RECT button = FloatButton();
    ASSERT_GT(button.right, 0) << "no float button";
    const CScreenCapture rest = Shot(L"1001_float_button", button, 0.2);  // a round button in its rectangle
    recorder->Stop();
    const double lit = Light(rest, button);
    std::vector<const CScreenCapture*> fading;
    const std::vector<CScreenCapture> opening = recorder->Frames();
    for (const CScreenCapture& frame : opening) {
        const double l = Light(frame, button);
        if (l > 0.1 * lit && l < 0.8 * lit) fading.push_back(&frame);
    }
    EXPECT_FALSE(fading.empty()) << "no frame of the disc fading in among " << opening.size();
    SaveFrames(fading, L"1001_opening");

    // A tap on it closes the button into its case before the main menu opens.
    recorder = std::make_unique<CScreenRecorder>(screen);
    OpenMainMenu();
    const RECT menu = OpenBar();
    ASSERT_GT(menu.right, 0);
    const CScreenCapture mainMenu = Shot(L"1002_main_menu", menu);
    recorder->Stop();
    std::vector<const CScreenCapture*> closing;
    const std::vector<CScreenCapture> folding = recorder->Frames();
    for (const CScreenCapture& frame : folding)
        if (frame.ShareNotOf(button, kBackground) > rest.ShareNotOf(button, kBackground) + 0.3 &&
            frame.ShareNotOf({menu.left, menu.top, button.left, menu.bottom}, kBackground) == 0)
            closing.push_back(&frame);
    EXPECT_FALSE(closing.empty()) << "no frame of the button's case among " << folding.size();
    SaveFrames(closing, L"1001_closing");

    // A tapped tile shows its pressed look before its bar opens: the highlight rings
    // the tile just outside its square, where nothing else changes.
    const POINT tile = Tile(menu, 1);
    const RECT cell = {tile.x - Design(131), tile.y - Design(122), tile.x + Design(131), tile.y + Design(122)};
    const RECT ring = {cell.left + Design(41), cell.top + Design(23) - 3, cell.left + Design(239), cell.top + Design(23)};
    const RECT tabs = {menu.left, menu.top, menu.right, menu.top + Design(124)};
    recorder = std::make_unique<CScreenRecorder>(screen);
    ASSERT_TRUE(TapForState(tile, 1004)) << Trace(program);
    RECT bar = OpenBar();
    ASSERT_GT(bar.right, 0);
    Shot(L"1004_running_tasks", bar);
    recorder->Stop();
    const CScreenCapture* pressed = recorder->First([&](const CScreenCapture& frame) {
        return frame.SameAs(mainMenu, tabs) && !frame.SameAs(mainMenu, ring);
    });
    ASSERT_NE(pressed, nullptr) << "no pressed tile";
    EXPECT_TRUE(pressed->Save(L"1002_tile_pressed"));
    TapBackground();
    OpenMainMenu();

    // The window list closes the task of a tapped entry; the others slide into its place.
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1006)) << Trace(program);
    bar = OpenBar();
    ASSERT_GT(bar.right, 0);
    Shot(L"1006_window_list", bar);
    const LONG rowY = Tile(bar, 0).y, pitch = Design(272);
    const LONG slot = FirstTileEdge(Shot(), bar.left, bar.right, rowY, Tile(bar, 4).x);
    recorder = std::make_unique<CScreenRecorder>(screen);
    ASSERT_TRUE(TapFor(Tile(bar, 0), "gesture 10 on hit")) << Trace(program);
    const auto open = [&] {
        int n = 0;
        for (size_t i = 0; i < 3; ++i) n += IsWindow(tasks->Window(i)) ? 1 : 0;
        return n;
    };
    for (const DWORD start = GetTickCount(); open() == 3 && GetTickCount() - start < 8000;) Sleep(20);
    EXPECT_EQ(open(), 2) << "the tapped entry's window closed";
    const bool slid = recorder->WaitFor(
        [&](const CScreenCapture& frame) {
            const LONG edge = FirstTileEdge(frame, bar.left, bar.right, rowY, Tile(bar, 4).x);
            return edge > slot + 4 && edge < slot + pitch - 4;
        },
        5000);
    recorder->Stop();
    EXPECT_TRUE(slid) << "no frame of the entries sliding";
    const CScreenCapture* sliding = recorder->First([&](const CScreenCapture& frame) {
        const LONG edge = FirstTileEdge(frame, bar.left, bar.right, rowY, Tile(bar, 4).x);
        return edge > slot + 4 && edge < slot + pitch - 4;
    });
    if (sliding) EXPECT_TRUE(sliding->Save(L"1006_removal_slide"));
    EXPECT_EQ(FirstTileEdge(Shot(L"1006_after_removal", bar), bar.left, bar.right, rowY, Tile(bar, 4).x), slot);
    TapBackground();
    OpenMainMenu();

    // Tasks on TV: a task dragged from the TV's row to the monitor's moves to the
    // touch monitor.
    ASSERT_TRUE(TapForState(Tile(menu, 2), 1005)) << Trace(program);
    bar = FindLayer(1456, 924);
    ASSERT_GT(bar.right, 0);
    Shot(L"1005_tasks_on_tv", bar);
    const size_t layers = VisibleLayers(program.ProcessId(), window, screen).size();
    std::vector<POINT> stroke = Stroke(Tile(bar, 0), LowerTile(bar, 1), 40);
    stroke.insert(stroke.end(), 60, stroke.back());  // held over the monitor's row
    ASSERT_TRUE(monitor.StartTouch(stroke));
    bool dragging = false;
    for (const DWORD start = GetTickCount(); !dragging && GetTickCount() - start < 1500; Sleep(10))
        dragging = VisibleLayers(program.ProcessId(), window, screen).size() > layers;
    EXPECT_TRUE(dragging) << "no dragged entry " << Trace(program);
    if (dragging) Shot(L"1005_dragging", bar);
    ASSERT_TRUE(monitor.WaitTouchPlayed());
    // One of the TV's tasks (the other was closed from the window list) went there.
    const auto onTheMonitor = [&] {
        for (size_t i = 0; i < 2; ++i) {
            RECT r = {};
            if (GetWindowRect(tasks->Window(i), &r) && PtInRect(&kMonitor, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}))
                return true;
        }
        return false;
    };
    bool moved = false;
    for (const DWORD start = GetTickCount(); !moved && GetTickCount() - start < 8000; Sleep(50)) moved = onTheMonitor();
    EXPECT_TRUE(moved) << "the dragged task went to the touch monitor";
    Shot(L"1005_dropped", bar);
    tasks.reset();  // the monitor dark again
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

    // Left alone, the float button fades out and folds away after three seconds.
    recorder = std::make_unique<CScreenRecorder>(screen);
    ASSERT_TRUE(program.WaitForLineAfter(mark, "menu state 1000", 6000)) << Trace(program);
    const CScreenCapture hidden = CScreenCapture::Settled(screen);
    recorder->Stop();
    EXPECT_TRUE(hidden.Save(L"1000_hidden"));
    EXPECT_LT(hidden.ShareNotOf(button, kBackground), 0.05);
    std::vector<const CScreenCapture*> fadingOut;
    const std::vector<CScreenCapture> hiding = recorder->Frames();
    for (const CScreenCapture& frame : hiding) {
        const double l = Light(frame, button);
        if (l > 0.1 * lit && l < 0.8 * lit) fadingOut.push_back(&frame);
    }
    EXPECT_FALSE(fadingOut.empty()) << "no frame of the disc fading out among " << hiding.size();
    SaveFrames(fadingOut, L"1001_fading_out", 2);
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
