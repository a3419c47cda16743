// The touch interface of Tapdeck.exe on the simulated touch monitor, reached as a
// user reaches it: taps on the float button, the bars' entries, the pages' tabs and
// buttons. Each state is shown in a screenshot of the monitor under
// build/<preset>/screens/, named after it, and checked where its layer must be.
#include <gtest/gtest.h>

#include <memory>

#include "HungProgramProcess.h"
#include "LauncherFiles.h"
#include "RegistryValues.h"
#include "ScreenCapture.h"
#include "ScreenRecorder.h"
#include "SimulatedMonitorFixture.h"
#include "TaskWindows.h"
#include "TextInputStandin.h"
#include "TouchInterfaceFixture.h"
#include "TouchInterfaceLooks.h"
#include "WindowThatHangsWhenMoved.h"
#include "ipc/TapdeckIpc.h"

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

// The frames whose rectangle r is lit between a tenth and four fifths of lit: a picture
// fading in or out.
std::vector<const CScreenCapture*> HalfLit(const std::vector<CScreenCapture>& frames, const RECT& r, double lit) {
    std::vector<const CScreenCapture*> found;
    for (const CScreenCapture& frame : frames) {
        const double l = Light(frame, r);
        if (l > 0.1 * lit && l < 0.8 * lit) found.push_back(&frame);
    }
    return found;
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

// The layer windows the program has made ahead: hidden, unowned dialogs of the layer
// template (its caption "Dialog"), waiting for a layer to take them.
std::vector<HWND> LayerWindowsWaiting(DWORD processId) {
    std::vector<HWND> waiting;
    for (HWND window : TopLevelWindowsOfProcess(processId)) {
        wchar_t cls[16] = {}, title[16] = {};
        GetClassNameW(window, cls, 16);
        GetWindowTextW(window, title, 16);
        if (!IsWindowVisible(window) && !GetWindow(window, GW_OWNER) && wcscmp(cls, L"#32770") == 0 &&
            wcscmp(title, L"Dialog") == 0)
            waiting.push_back(window);
    }
    return waiting;
}

TEST_F(TapdeckTouchInterface, FloatButtonMainMenuAndTheTaskBars) {
    // Two programs' windows on the TV screen and one on the touch monitor (minimised,
    // so that the monitor stays dark under the layers).
    auto tasks = std::make_unique<CTaskWindows>(std::vector<CTaskWindows::Task>{
        {L"Notes", {100, 100, 500, 400}}, {L"Sketch", {150, 150, 550, 450}},
        {L"Letters", {kMonitor.left + 100, 100, kMonitor.left + 500, 400}}});
    ShowWindow(tasks->Window(2), SW_SHOWMINNOACTIVE);

    // The float button appears: its disc fades in, frame by frame as the program says
    // it drew them (how each frame looks is the bar layer's own test). The frames a
    // recording of the screen caught are kept as screenshots; a slow machine's
    // recording may catch none.
    auto recorder = std::make_unique<CScreenRecorder>(screen);
    StartProgram();
    EXPECT_TRUE(WaitForFloatButtonRun(0, Frames(1, 9, 0))) << "frames drawn:" << FloatButtonFramesText(0);
    RECT button = {};
    const CScreenCapture rest = ShotOfTheFloatButton(L"1001_float_button", &button, 0.2);  // a round button in its rectangle
    ASSERT_GT(button.right, 0) << "no float button";
    recorder->Stop();
    const double lit = Light(rest, button);
    SaveFrames(HalfLit(recorder->Frames(), button, lit), L"1001_opening");

    // A tap on it closes the button into its case before the main menu opens.
    recorder = std::make_unique<CScreenRecorder>(screen);
    size_t mark = program.LineCount();
    OpenMainMenu();
    EXPECT_TRUE(WaitForFloatButtonRun(mark, Frames(15, 22, 0))) << "frames drawn:" << FloatButtonFramesText(mark);
    const RECT menu = OpenBar();
    ASSERT_GT(menu.right, 0);
    const CScreenCapture mainMenu = Shot(L"1002_main_menu", menu);
    looks::ExpectIndicatorsShown(mainMenu, menu);
    for (int tile = 1; tile < 5; ++tile) looks::ExpectIconStandsOut(mainMenu, menu, tile);

    recorder->Stop();
    std::vector<const CScreenCapture*> closing;
    const std::vector<CScreenCapture> folding = recorder->Frames();
    for (const CScreenCapture& frame : folding)
        if (frame.ShareNotOf(button, kBackground) > rest.ShareNotOf(button, kBackground) + 0.3 &&
            frame.ShareNotOf({menu.left, menu.top, button.left, menu.bottom}, kBackground) == 0)
            closing.push_back(&frame);
    SaveFrames(closing, L"1001_closing");

    // A tapped tile shows its pressed look before its bar opens (the bar layer's own
    // test sees it drawn): a recording keeps it as a screenshot when it caught it. The
    // highlight rings the tile just outside its square, where nothing else changes.
    const POINT tile = Tile(menu, 1);
    const RECT cell = {tile.x - Design(131), tile.y - Design(122), tile.x + Design(131), tile.y + Design(122)};
    const RECT ring = {cell.left + Design(41), cell.top + Design(23) - 3, cell.left + Design(239), cell.top + Design(23)};
    const RECT tabs = TabStrip(menu);
    // The program makes layer windows while it is idle, ahead of the touches that open
    // them: the running tasks' bar and its two rows take three of those waiting.
    std::vector<HWND> waiting;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kProgramStepMs; Sleep(20))
        if ((waiting = LayerWindowsWaiting(program.ProcessId())).size() == 4) break;
    EXPECT_EQ(waiting.size(), 4u) << "layer windows made ahead";
    recorder = std::make_unique<CScreenRecorder>(screen);
    ASSERT_TRUE(TapForState(tile, 1004)) << Trace(program);
    RECT bar = OpenBar();
    ASSERT_GT(bar.right, 0);
    int taken = 0;
    for (HWND window : waiting) taken += IsWindow(window) && GetWindow(window, GW_OWNER) ? 1 : 0;
    EXPECT_EQ(taken, 3) << "the bar and its rows opened on windows made ahead";
    Shot(L"1004_running_tasks", bar);
    recorder->Stop();
    const CScreenCapture* pressed = recorder->First([&](const CScreenCapture& frame) {
        return frame.SameAs(mainMenu, tabs) && !frame.SameAs(mainMenu, ring);
    });
    if (pressed) {
        EXPECT_TRUE(pressed->Save(L"1002_tile_pressed"));
    }
    TapBackground();
    OpenMainMenu();

    // The window list closes the task of a tapped entry; the others slide into its place.
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1006)) << Trace(program);
    bar = OpenBar();
    ASSERT_GT(bar.right, 0);
    Shot(L"1006_window_list", bar);
    const LONG rowY = Tile(bar, 0).y, pitch = Design(272);
    const CScreenCapture listed = Shot();
    const LONG slot = FirstTileEdge(listed, bar.left, bar.right, rowY, Tile(bar, 4).x);
    const int entries = FilledSlots(listed, bar, scale);
    ASSERT_GE(entries, 2) << "the tasks' entries";
    recorder = std::make_unique<CScreenRecorder>(screen);
    ASSERT_TRUE(TapFor(Tile(bar, 0), "gesture 10 on hit")) << Trace(program);
    const auto open = [&] {
        int n = 0;
        for (size_t i = 0; i < 3; ++i) n += IsWindow(tasks->Window(i)) ? 1 : 0;
        return n;
    };
    for (const DWORD start = GetTickCount(); open() == 3 && GetTickCount() - start < 8000;) Sleep(20);
    EXPECT_EQ(open(), 2) << "the tapped entry's window closed";
    // Its entry leaves the row. The others slide into its place (the slide is the icon
    // row's own test): a recording keeps a frame of it when it caught one.
    EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) { return FilledSlots(s, bar, scale) == entries - 1; },
                            kLayerShownMs))
        << "the closed task's entry left the row";
    recorder->Stop();
    const CScreenCapture* sliding = recorder->First([&](const CScreenCapture& frame) {
        const LONG edge = FirstTileEdge(frame, bar.left, bar.right, rowY, Tile(bar, 4).x);
        return edge > slot + 4 && edge < slot + pitch - 4;
    });
    if (sliding) {
        EXPECT_TRUE(sliding->Save(L"1006_removal_slide"));
    }
    EXPECT_EQ(FirstTileEdge(Shot(L"1006_after_removal", bar), bar.left, bar.right, rowY, Tile(bar, 4).x), slot);
    TapBackground();
    OpenMainMenu();

    // Tasks on TV: a task dragged from the TV's row to the monitor's moves to the
    // touch monitor.
    ASSERT_TRUE(TapForState(Tile(menu, 2), 1005)) << Trace(program);
    bar = FindLayer(1456, 924);
    ASSERT_GT(bar.right, 0);
    looks::ExpectTwoRowBarWhole(Shot(L"1005_tasks_on_tv", bar), bar, kBackground);
    const size_t layers = VisibleLayers(program.ProcessId(), window, screen).size();
    std::vector<POINT> stroke = Stroke(Tile(bar, 0), LowerTile(bar, 1), 40);
    stroke.insert(stroke.end(), 60, stroke.back());  // held over the monitor's row
    // The entry follows the finger in a layer of its own until the finger lifts: the
    // layers are watched until the program has handled the lift.
    const size_t dragMark = program.LineCount();
    Samples drag = evidence.NextTouch();
    ASSERT_TRUE(monitor.StartTouch(stroke));
    evidence.Ended(drag);
    bool dragging = false, handled = false;
    for (const DWORD start = GetTickCount(); !dragging && !handled && GetTickCount() - start < kTouchHandledMs;
         Sleep(10)) {
        handled = TouchHandled(dragMark);  // before the layers: that look still counts
        dragging = VisibleLayers(program.ProcessId(), window, screen).size() > layers;
    }
    if (dragging) {
        EXPECT_TRUE(CScreenCapture(screen).Save(L"1005_dragging"));
    }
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
    if (!dragging || !moved) {
        // A drag the program's touch road cut or lost while the machine starved it (or
        // that the harness lost) ran the test again, when that explains every loss; a
        // drag it traced whole, or lost for want of such a cause, is the program's.
        WaitTouchHandled(program, dragMark);
        const std::string what = "the drag of a task from the TV's row to the monitor's";
        const Excuse excuse =
            evidence.ExcuseOf({drag}, CTouchEvidence::StrokeLossesOf(program, dragMark, stroke), evidence.LiftMs());
        const std::string details = TouchDetails(drag, program, dragMark);
        if (excuse.cause) {
            FailAndRunAgain(what, excuse, details);
            return;
        }
        EXPECT_TRUE(dragging) << "no dragged entry in " << what << " (" << excuse.reason << ")" << details;
        EXPECT_TRUE(moved) << "the dragged task went to the touch monitor (" << excuse.reason << ")";
        if (excuse.programGone) return;
    } else if (!DragKeptItsWay(drag, dragMark, stroke)) {
        return;
    }
    Shot(L"1005_dropped", bar);
    tasks.reset();  // the monitor dark again
    TapBackground();

    // Outside the menus a touch drives the mouse: the pointer goes where the finger was.
    const POINT raw = RawOf(200, 400);
    ASSERT_TRUE(TapWhileTheButtonShows(program, raw.x, raw.y)) << Trace(program);
    mark = program.LineCount();
    POINT cursor = {};
    GetCursorPos(&cursor);
    EXPECT_NEAR(cursor.x, kMonitor.left + 200, 8);
    EXPECT_NEAR(cursor.y, 400, 8);

    // Left alone, the float button fades out and folds away after three seconds.
    recorder = std::make_unique<CScreenRecorder>(screen);
    ASSERT_TRUE(program.WaitForLineAfter(mark, "menu state 1000", 6000 + kAnimationDrawnMs)) << Trace(program);
    EXPECT_TRUE(WaitForFloatButtonRun(mark, Frames(9, 15, 23))) << "frames drawn:" << FloatButtonFramesText(mark);
    const CScreenCapture hidden = CScreenCapture::Settled(screen);
    recorder->Stop();
    EXPECT_TRUE(hidden.Save(L"1000_hidden"));
    EXPECT_LT(hidden.ShareNotOf(button, kBackground), 0.05);
    SaveFrames(HalfLit(recorder->Frames(), button, lit), L"1001_fading_out", 2);
    Quit();
}

TEST_F(TapdeckTouchInterface, PagesTheirTabsAndTheRemoteControlBars) {
    StartProgram();
    const RECT pad = OpenTouchPadPage();
    if (pad.right <= 0) return;
    const CScreenCapture padShot = Shot(L"1008_touch_pad", pad);
    looks::ExpectOtherTabsShown(padShot, pad, true);
    POINT cursor = {};
    GetCursorPos(&cursor);  // centred on the TV screen, the primary monitor
    EXPECT_NEAR(cursor.x, 512, 2);
    EXPECT_NEAR(cursor.y, 384, 2);

    // A held mouse button of the pad shows pressed; the other one does not.
    const RECT buttons[2] = {{pad.left + Design(40), pad.top + Design(800), pad.left + Design(560), pad.top + Design(950)},
                             {pad.left + Design(620), pad.top + Design(800), pad.left + Design(1140), pad.top + Design(950)}};
    const wchar_t* const padNames[2] = {L"1008_left_button_pressed", L"1008_right_button_pressed"};
    for (int b = 0; b < 2; ++b) {
        const POINT middle = {(buttons[b].left + buttons[b].right) / 2, (buttons[b].top + buttons[b].bottom) / 2};
        EXPECT_TRUE(Held(middle, [&](const CScreenCapture& frame) {
            return !frame.SameAs(padShot, buttons[b]) && frame.SameAs(padShot, buttons[1 - b]);
        }, padNames[b])) << padNames[b];
        Shot();  // released
    }

    ASSERT_TRUE(TapForState(DesignPoint(pad, 1105, 70), 1009)) << Trace(program);  // its remote tab
    const RECT remote = FindLayer(1621, 716);
    ASSERT_GT(remote.right, 0);
    // A key of the keypad, and a point of its face left of its symbol.
    const auto key = [&](int column, int row) {
        const LONG x = 798 + 154 * column, y = 107 + 144 * row;
        return RECT{remote.left + Design(x + 20), remote.top + Design(y + 20), remote.left + Design(x + 162),
                    remote.top + Design(y + 154)};
    };
    const auto face = [&](const RECT& k) { return POINT{k.left + Design(20), (k.top + k.bottom) / 2}; };
    // The page dims the keys the program in front does not take (Enter, with no TV
    // program here) once it has looked which program that is, at its next foreground
    // check (every 500 ms, then a search of the running programs on a worker): the
    // keypad's look from then on is the one to compare with. The 32-bit program,
    // emulated on two busy cores, took over 5 s for it: the wait is a program step's.
    EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) {
        const POINT enter = face(key(1, 1)), arrow = face(key(2, 1));
        return s.At(enter.x, enter.y) != s.At(arrow.x, arrow.y);
    }, kProgramStepMs)) << "Enter not dimmed";
    const CScreenCapture remoteShot = Shot(L"1009_remote_control", remote);
    looks::ExpectOtherTabsShown(remoteShot, remote, false);

    // A held key of the keypad (Left) shows pressed; its neighbour (Right) does not.
    const RECT left = key(0, 1), right = key(2, 1);
    EXPECT_TRUE(Held({(left.left + left.right) / 2, (left.top + left.bottom) / 2}, [&](const CScreenCapture& frame) {
        return !frame.SameAs(remoteShot, left) && frame.SameAs(remoteShot, right);
    }, L"1009_key_pressed")) << "no pressed key";
    Shot();

    // The launcher, task and power buttons open their bars along the top; a touch
    // outside the bar closes it again.
    const RECT top = {40, Design(61) + 4, 760, Design(61 + 503) - 4};
    const struct {
        double x;
        const wchar_t* name;
    } barButtons[] = {{402, L"1009_launcher_bar"}, {556, L"1009_task_bar"}, {94, L"1009_power_bar"}};
    const RECT strip = {40, 20, 760, remote.top - 4};  // above the page: nothing but the bar
    for (const auto& b : barButtons) {
        ASSERT_TRUE(TapFor(DesignPoint(remote, b.x, 194), "gesture 10 on hit")) << Trace(program);
        EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) { return s.ShareNotOf(strip, kBackground) > 0.5; },
                                kLayerShownMs))
            << "no bar";
        Shot(b.name, top);
        ASSERT_TRUE(TapFor(DesignPoint(remote, 1200, 600), "gesture 10 on hit")) << Trace(program);
        EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) { return s.ShareNotOf(strip, kBackground) < 0.05; },
                                kLayerShownMs))
            << "bar closed";
    }

    // The keyboard tab shows selected while the finger is on it, and opens the
    // text-input page when it lifts.
    const RECT tabs = {remote.left + Design(1309), remote.top + Design(27), remote.left + Design(1597),
                       remote.top + Design(113)};
    const RECT keyboardTab = {tabs.left, tabs.top, remote.left + Design(1406), tabs.bottom};
    const CScreenCapture before = Shot();
    EXPECT_TRUE(Held(DesignPoint(remote, 1357, 70), [&](const CScreenCapture& frame) {
        return !frame.SameAs(before, keyboardTab) && frame.SameAs(before, {keyboardTab.left, tabs.bottom, tabs.right, remote.bottom});
    }, L"1009_tab_pressed")) << "no pressed tab";
    ASSERT_TRUE(program.WaitForLine("menu state 1007", kProgramStepMs)) << Trace(program);
    ASSERT_TRUE(program.WaitForLine("text-input page", kProgramStepMs));
    Shot(L"1007_text_input", {0, 0, 800, 50});
    Quit();
}

TEST_F(TapdeckTouchInterface, SettingCenterItsLevelsAndItsPages) {
    CRegistryValues installed;  // what the installer writes: the information page shows it
    installed.SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OSTREL\\Tapdeck", L"Ver", L"1.00");
    installed.SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OSTREL\\Tapdeck", L"Bld", L"0001");
    StartProgram();
    OpenMainMenu();
    RECT menu = OpenBar();
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    ASSERT_GT(settings.right, 0);
    const CScreenCapture center = Shot(L"1010_setting_center", settings);
    // The bar's title, right of its indicators (the brightness indicator shows the
    // level chosen below).
    const RECT title = {settings.left + Design(450), settings.top, settings.right, settings.top + Design(124)};

    // Brightness: its levels under their own title once the tile's press has shown,
    // then one of them, through the touch library.
    const size_t mark = program.LineCount();
    ASSERT_TRUE(TapFor(Tile(settings, 1), "gesture 10 on hit 5")) << Trace(program);
    EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) { return !s.SameAs(center, title); }, kLayerShownMs))
        << "the levels' title";
    looks::ExpectNoMarkAtTheRowsEnd(Shot(L"1010_brightness_levels", settings), settings, 0x6186FF);
    ASSERT_TRUE(TapFor(Tile(settings, 3), "brightness 50%")) << Trace(program);  // back, 0, 25, 50
    EXPECT_TRUE(program.WaitForLineAfter(mark, "brightness 50%", kProgramStepMs));
    EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) { return looks::IsMarked(s, settings, 3, 0x6186FF); },
                            kLayerShownMs))
        << "the level now in use is marked";
    ASSERT_TRUE(TapFor(Tile(settings, 0), "gesture 10 on hit 5")) << Trace(program);  // back
    EXPECT_TRUE(ScreenShows([&](const CScreenCapture& s) { return s.SameAs(center, title); }, kLayerShownMs))
        << "back to the settings";
    Shot();  // the bar tells the dialog of the level it went back to

    // A gauge opens over the setting center and leaves it there when it closes.
    PostMessageW(window, WM_APP + 1002, 1105, 0);
    ASSERT_TRUE(program.WaitForLine("menu state 1105", kProgramStepMs)) << Trace(program);
    const RECT gauge = {Design(960 - 300), Design(540 - 300), Design(960 + 300), Design(540 + 300)};
    looks::ExpectGaugeCaptionReadable(Shot(L"1105_battery_gauge", gauge));
    ASSERT_TRUE(TapForState({400, 240}, 1010)) << Trace(program);
    Shot(L"1010_setting_center_again", settings);

    // Information, the last entry.
    if (!ScrollRow(settings)) return;
    Shot(L"1010_setting_center_scrolled", settings);
    ASSERT_TRUE(TapForState(Tile(settings, 4), 1107)) << Trace(program);
    // The page covers the monitor with its panel (954 x 666 design units) in the middle.
    ASSERT_GT(FindLayer(1800, 1080).right, 0);
    const RECT panel = {400 - Design(477), 240 - Design(333), 400 + Design(477), 240 + Design(333)};
    const CScreenCapture info = Shot(L"1107_info_page", panel);
    looks::ExpectWholeTitle(info, panel, L"Information");
    // The software version's flip digits, light on the panel, where the empty version
    // leaves dark cells.
    const RECT version = {400 - Design(477) + Design(400), 240 - Design(333) + Design(220),
                          400 - Design(477) + Design(870), 240 - Design(333) + Design(300)};
    EXPECT_GT(LightShare(info, version), 0.05);
    ASSERT_TRUE(TapForState({400, 240}, 1010)) << Trace(program);

    TapBackground();
    OpenMainMenu();
    menu = OpenBar();
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 4), 1011)) << Trace(program);
    const RECT power = OpenBar();
    ASSERT_GT(power.right, 0);
    Shot(L"1011_power", power);
    TapBackground();
    Quit();
}

// The visible window of a process of r's size (2 pixels either way) that lies at r or
// up to 15 pixels from it (the toolkit's windows snap to a work area's edge from
// there), or null.
HWND WindowAt(DWORD processId, const RECT& r) {
    for (HWND window : TopLevelWindowsOfProcess(processId)) {
        RECT w = {};
        if (IsWindowVisible(window) && GetWindowRect(window, &w) && std::abs(w.left - r.left) <= 15 &&
            std::abs(w.top - r.top) <= 15 && std::abs((w.right - w.left) - (r.right - r.left)) <= 2 &&
            std::abs((w.bottom - w.top) - (r.bottom - r.top)) <= 2)
            return window;
    }
    return nullptr;
}

TEST_F(TapdeckTouchInterface, SettingChoicesTheScreenNumbersAndTheLauncherFiles) {
    // The remote-control product's quick-launch program and launcher list.
    const CLauncherFiles files(L"C:\\windows\\system32\\winemine.exe",
                               {{L"Notepad", L"C:\\windows\\notepad.exe"},
                                {L"Minesweeper", L"C:\\windows\\system32\\winemine.exe"},
                                {L"Registry Editor", L"C:\\windows\\regedit.exe"}});
    // Installed in the programs' folder, where the language choices find their flags.
    CRegistryValues installed;
    std::wstring programs = CTapdeckProcess::BesideThisProgram(L"");
    programs.pop_back();  // no trailing backslash
    installed.SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe",
                      L"Path", programs.c_str());
    StartProgram();
    OpenMainMenu();
    RECT menu = OpenBar();
    // The quick-launch entry shows its program's icon and name; the launcher list its
    // programs with theirs (icons load in the background: the shot waits for them).
    const auto iconShown = [&](const CScreenCapture& shot, const RECT& bar, int i) {
        const POINT c = Tile(bar, i);
        const RECT icon = {c.x - Design(90), c.y - Design(100), c.x - Design(10), c.y - Design(20)};
        return shot.ShareNotOf(icon, shot.At(c.x - Design(85), c.y + Design(60))) > 0.1;
    };
    ScreenShows([&](const CScreenCapture& s) { return iconShown(s, menu, 0); }, kLayerShownMs);
    const CScreenCapture quick = Shot(L"1002_quick_launch", menu);
    EXPECT_TRUE(iconShown(quick, menu, 0)) << "no quick-launch icon";
    ASSERT_TRUE(TapForState(Tile(menu, 1), 1004)) << Trace(program);
    RECT bar = OpenBar();
    ScreenShows([&](const CScreenCapture& s) {
        return FilledSlots(s, bar, scale) == 3 && iconShown(s, bar, 0) && iconShown(s, bar, 1) && iconShown(s, bar, 2);
    }, kLayerShownMs);
    const CScreenCapture launcher = Shot(L"1004_launcher_entries", bar);
    EXPECT_EQ(FilledSlots(launcher, bar, scale), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(iconShown(launcher, bar, i)) << "no icon on launcher entry " << i;
    TapBackground();

    OpenMainMenu();
    menu = OpenBar();
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    const CScreenCapture center = Shot();
    const RECT tabs = TabStrip(settings);
    // Settings with choices open them in the same bar, under their own title, after a
    // back entry; the back entry returns to the settings.
    // The choices open once the tile's press has shown, and their pictures load in the
    // background: the screen is watched until it shows them all (the bound only ends a
    // wait for a look that never comes), then judged.
    const auto choices = [&](int tile, const wchar_t* name, int slots, bool pictures) {
        ASSERT_TRUE(TapFor(Tile(settings, tile), "gesture 10 on hit 5")) << Trace(program);
        ScreenShows([&](const CScreenCapture& s) {
            if (s.SameAs(center, tabs) || FilledSlots(s, settings, scale) != slots) return false;
            for (int i = 1; pictures && i < slots; ++i)
                if (!iconShown(s, settings, i)) return false;
            return true;
        }, kLayerShownMs);
        const CScreenCapture shot = Shot(name, settings);
        const std::string what(name, name + wcslen(name));
        EXPECT_FALSE(shot.SameAs(center, tabs)) << "the choices' title";
        EXPECT_EQ(FilledSlots(shot, settings, scale), slots) << what;
        for (int i = 1; pictures && i < slots; ++i) EXPECT_TRUE(iconShown(shot, settings, i)) << what << " " << i;
        const size_t back = program.LineCount();
        ASSERT_TRUE(TapFor(Tile(settings, 0), "gesture 10 on hit 5")) << Trace(program);
        if (!ScreenShows([&](const CScreenCapture& s) { return s.SameAs(center, tabs); }, kLayerShownMs)) {
            Shot(std::wstring(name) + L"_not_back", settings);
            center.Save(std::wstring(name) + L"_not_back_reference");
            ADD_FAILURE() << "back to the settings from " << what << "\n" << TraceSince(program, back);
        }
        Shot();
    };
    choices(3, L"1110_focus_return_choices", 5, true);

    // With more than one free TV screen the display choice lists them, and each shows
    // its number: a square half the screen high, 70 % across and 20 % down.
    ASSERT_TRUE(TapFor(Tile(settings, 4), "gesture 10 on hit 5")) << Trace(program);
    ScreenShows([&](const CScreenCapture& s) { return FilledSlots(s, settings, scale) == 5; }, kLayerShownMs);
    EXPECT_EQ(FilledSlots(Shot(L"1102_display_choices", settings), settings, scale), 5);  // back and 4 screens
    const RECT tvScreens[] = {{0, 0, 1024, 768}, {1824, 0, 2624, 480}, {2624, 0, 3648, 600}, {3648, 0, 5568, 1080}};
    for (const RECT& tv : tvScreens) {
        const LONG w = tv.right - tv.left, h = tv.bottom - tv.top, side = h / 2;
        const RECT number = {tv.left + w * 7 / 10, tv.top + h / 5, tv.left + w * 7 / 10 + side, tv.top + h / 5 + side};
        HWND shown = nullptr;
        for (const DWORD start = GetTickCount(); !shown && GetTickCount() - start < kLayerShownMs; Sleep(20))
            shown = WindowAt(program.ProcessId(), number);
        ASSERT_NE(shown, nullptr) << "no number on " << RectText(tv) << " at " << RectText(number);
        // Its window shows before its digit is drawn.
        RECT at = {};
        GetWindowRect(shown, &at);
        double lit = 0;
        for (const DWORD start = GetTickCount(); lit <= 0.02 && GetTickCount() - start < kLayerShownMs; Sleep(20))
            lit = LightShare(CScreenCapture(at), {0, 0, side, side});
        EXPECT_GT(lit, 0.02) << RectText(tv);
    }
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    EXPECT_TRUE(CScreenCapture({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                top + GetSystemMetrics(SM_CYVIRTUALSCREEN)})
                    .Save(L"1102_screen_numbers"));
    ASSERT_TRUE(TapFor(Tile(settings, 0), "gesture 10 on hit 5")) << Trace(program);
    Shot();

    // A flick sends the row gliding: on its way the tiles lie between their slots. A
    // tile's square is one plain colour at its lower left; the first tile of the
    // colour of the second one (not the focused first) marks where the tiles are.
    const LONG lineY = Tile(settings, 1).y - Design(122) + Design(209), pitch = Design(272);
    const uint32_t plain = center.At(Tile(settings, 1).x - Design(131) + Design(49), lineY);
    const auto firstPlain = [&](const CScreenCapture& frame) {
        for (LONG x = settings.left + Design(23); x < settings.right; ++x)
            if (frame.At(x, lineY) == plain) return x;
        return settings.right;
    };
    const LONG grid = firstPlain(center);
    // (The glide itself is the icon row's own test: a recording keeps a frame of it
    // when it caught one.)
    CScreenRecorder recorder(screen);
    ASSERT_TRUE(monitor.Touch(Stroke(Tile(settings, 4), Tile(settings, 1), 8)));
    Shot();
    recorder.Stop();
    const CScreenCapture* gliding = recorder.First([&](const CScreenCapture& frame) {
        const LONG off = ((firstPlain(frame) - grid) % pitch + pitch) % pitch;
        return frame.SameAs(center, tabs) && off > 4 && off < pitch - 4;
    });
    if (gliding) {
        EXPECT_TRUE(gliding->Save(L"1010_row_gliding"));
    }

    // The settings at the end of the list: language, font and the quick-launch
    // auto-run, whose caption names the quick-launch program.
    if (!ScrollRow(settings)) return;
    Shot(L"1010_quick_launch_setting", settings);
    choices(1, L"1103_language_choices", 5, true);  // flags
    if (!ScrollRow(settings)) return;
    choices(2, L"1111_font_choices", 5, true);  // each name in its face
    if (!ScrollRow(settings)) return;
    choices(3, L"1108_quick_launch_choices", 4, true);  // back and three choices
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
    const size_t first = program.LineCount();
    for (const bool clipboardTaken : {true, false}) {
        OpenMainMenu();
        const size_t mark = program.Lines().size();
        ASSERT_TRUE(TapForState(Tile(OpenBar(), 4), 1007)) << Trace(program);
        ASSERT_TRUE(program.WaitForLineAfter(mark, "text-input page", kProgramStepMs)) << Trace(program);
        // Another program holds the clipboard open: the text cannot be put there.
        if (clipboardTaken) ASSERT_TRUE(OpenClipboard(nullptr));
        const size_t confirmed = program.Lines().size();
        PostMessageW(TextInputPage(program), WM_USER + 1000, 0, 0);  // the keyboard program's confirmation
        ASSERT_TRUE(program.WaitForLineAfter(confirmed, "menu state 1001", kProgramStepMs)) << Trace(program);
        if (clipboardTaken) {
            EXPECT_TRUE(program.WaitForLineAfter(confirmed, "nothing pasted", kProgramStepMs));
            CloseClipboard();
        } else {
            EXPECT_TRUE(program.WaitForLineAfter(confirmed, "text pasted (4 keys)", kProgramStepMs)) << Trace(program);
            ASSERT_TRUE(OpenClipboard(nullptr));
            EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
            CloseClipboard();
        }
    }
    Quit();
    // Once the program has ended its whole trace is read: the first confirmation, whose
    // text never reached the clipboard, sent no keys, however late, and the second one
    // sent its keys once.
    int pasted = 0;
    for (const std::string& line : program.LinesFrom(first)) pasted += line.find("text pasted") != std::string::npos;
    EXPECT_EQ(1, pasted) << "no keys without the text\n" << Trace(program);
}

// Holds the keyboard program's stand-in before it gets ready, until released.
class KeyboardStartHold {
public:
    KeyboardStartHold() : m_event(CreateEventW(nullptr, TRUE, FALSE, kTextInputStandinHoldEvent)) {}
    ~KeyboardStartHold() {
        Release();
        CloseHandle(m_event);
    }
    KeyboardStartHold(const KeyboardStartHold&) = delete;
    KeyboardStartHold& operator=(const KeyboardStartHold&) = delete;
    bool Made() const { return m_event != nullptr; }
    void Release() {
        if (m_event) SetEvent(m_event);
    }

private:
    HANDLE m_event;
};

// The index of the first line from mark that holds text (lines.size(): none).
size_t FirstLineWith(const std::vector<std::string>& lines, size_t mark, const std::string& text) {
    for (size_t i = mark; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

// A keyboard program slow to get ready holds neither the interface nor the touch: the
// program answers meanwhile, and a tap made then waits for the page, as it did when
// the interface itself waited.
TEST_F(TapdeckTouchInterface, TheInterfaceAnswersWhileTheKeyboardProgramStartsAndATapMeanwhileWaitsForThePage) {
    KeyboardStartHold hold;
    ASSERT_TRUE(hold.Made());
    StartProgram();
    OpenMainMenu();
    const size_t mark = program.LineCount();
    ASSERT_TRUE(TapForState(Tile(OpenBar(), 4), 1007)) << Trace(program);
    DWORD_PTR answer = 0;
    EXPECT_NE(0, SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kProgramStepMs, &answer))
        << "no answer while the keyboard program starts";
    EXPECT_EQ(program.LineCount(), FirstLineWith(program.Lines(), mark, "text-input page"))
        << "the page showed before the keyboard program was ready\n" << Trace(program);

    const size_t held = program.LineCount();
    const POINT below = RawOf(width / 2, height - Design(100));
    Tap(below.x, below.y);
    ASSERT_TRUE(program.WaitForLineAfter(held, "a touch's end held", kTouchAnsweredMs)) << Trace(program);
    hold.Release();
    ASSERT_TRUE(program.WaitForLineAfter(held, "text-input page", kProgramStepMs)) << Trace(program);
    ASSERT_TRUE(program.WaitForLineAfter(held, "gesture", kTouchAnsweredMs)) << Trace(program);
    const std::vector<std::string> lines = program.Lines();
    EXPECT_LT(FirstLineWith(lines, held, "text-input page"), FirstLineWith(lines, held, "touch start"))
        << "the tap was taken before the page was there\n" << Trace(program);
    Quit();
}

TEST_F(TapdeckTouchInterface, TheCalibrationEntryOpensTheCalibrationPageOverTheSettings) {
    StartProgram();
    OpenMainMenu();
    const RECT menu = OpenBar();
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    ASSERT_GT(settings.right, 0);

    // Its first entry: the page takes the whole monitor and every touch, no bar above it.
    ASSERT_TRUE(TapFor(Tile(settings, 0), "calibration: target 0")) << Trace(program);
    const RECT digits = {330, 205, 490, 275};
    // The progress digits flip to 000 over the page's first frames.
    ScreenShows([&](const CScreenCapture& s) { return s.ShareNotOf(digits, kBackground) > 0.6; }, kLayerShownMs);
    const CScreenCapture page = Shot(L"1101_calibration", digits);
    EXPECT_GT(page.ShareNotOf(RECT{60, 28, 100, 68}, kBackground), 0.05) << "the first target";
    EXPECT_EQ(0.0, page.ShareNotOf(RECT{90, 300, 700, 420}, kBackground)) << "the settings bar went";
    EXPECT_TRUE(VisibleLayers(program.ProcessId(), window, kMonitor).empty());
    EXPECT_TRUE(IsWindowVisible(window)) << Trace(program);

    // The page closes as it does when it is done: the setting center is back and takes
    // touches again.
    PostMessageW(window, WM_APP + 1011, 0, 0);  // what the page's close request posts
    for (const DWORD start = GetTickCount(); IsWindowVisible(window) && GetTickCount() - start < kLayerShownMs;)
        Sleep(20);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(settings.left, OpenBar().left);
    ASSERT_TRUE(TapFor(Tile(settings, 1), "gesture 10 on hit 5")) << Trace(program);
    Quit();
}

// The question whether to end a task, a top-level dialog of the process with a Yes
// button, once it shows; null when none came.
HWND EndTaskQuestionOf(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    for (const DWORD start = GetTickCount(); !search.found && GetTickCount() - start < kProgramStepMs; Sleep(20)) {
        EnumWindows(
            [](HWND w, LPARAM p) WINAPI -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                wchar_t cls[16] = {};
                GetClassNameW(w, cls, 16);
                if (process != s->processId || wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w) || !GetDlgItem(w, IDYES))
                    return TRUE;
                s->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

// The window list's tap on a task that stopped answering asks whether to end it. The
// manager's close meanwhile closes the question (its answer a no: the task goes on)
// and ends the program.
TEST_F(TapdeckTouchInterface, TheManagersCloseWhileTheEndTaskQuestionStandsEndsTheProgram) {
    const CHungProgram task(L"Stopped answering");
    ASSERT_NE(nullptr, task.window);
    StartProgram();
    TapTheOnlyEntryOfTheWindowList();
    const HWND question = EndTaskQuestionOf(program.ProcessId());
    ASSERT_NE(nullptr, question) << Trace(program);

    Quit();
    EXPECT_FALSE(IsWindow(question));
    EXPECT_FALSE(task.Ended(0)) << "the task was ended without a yes";
}

// A task whose window stops answering just when the window list's close brings it to
// the front (a window of this test) holds up neither the close nor the manager's close
// of the program that comes meanwhile.
TEST_F(TapdeckTouchInterface, ATaskThatStopsAnsweringWhenBroughtToTheFrontHoldsUpNoQuit) {
    CWindowThatHangsWhenMoved task;
    ASSERT_NE(nullptr, task.window);
    StartProgram();
    TapTheOnlyEntryOfTheWindowList();
    ASSERT_TRUE(task.WasAskedToMove()) << Trace(program);
    Quit();
}

}  // namespace
