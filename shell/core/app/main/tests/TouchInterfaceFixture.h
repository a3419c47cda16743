// The touch interface of Tapdeck.exe on a simulated touch monitor, reached as a user
// reaches it: taps on the float button, the bars' entries, the pages' tabs and
// buttons; the layers the program shows, and screenshots of the monitor.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ScreenCapture.h"
#include "SimulatedMonitorFixture.h"
#include "ipc/TapdeckIpc.h"

// "left,top-right,bottom", for failure messages.
inline std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The share of a capture's rectangle that is light (brightness above 180 of 255): white
// digits and captions on the interface's dark surfaces.
inline double LightShare(const CScreenCapture& shot, const RECT& r) {
    int light = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            const uint32_t c = shot.At(x, y);
            light += (((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10 > 180;
        }
    return static_cast<double>(light) / ((r.right - r.left) * (r.bottom - r.top));
}

// The number of a bar row's five slots that hold a tile: a slot whose square differs
// from the row's own colour (read at the same height in the bar's margin right of
// the row) for the most part.
inline int FilledSlots(const CScreenCapture& shot, const RECT& bar, double scale) {
    const auto design = [&](double v) { return static_cast<LONG>(std::lround(v * scale)); };
    int filled = 0;
    for (int i = 0; i < 5; ++i) {
        const LONG cx = bar.left + design(185 + 272 * i), cy = bar.top + design(293);
        int other = 0, all = 0;
        for (LONG y = cy - design(80); y < cy + design(80); ++y) {
            const uint32_t row = shot.At(bar.left + design(1445), y);
            for (LONG x = cx - design(80); x < cx + design(80); ++x, ++all) other += shot.At(x, y) != row;
        }
        filled += other > all / 2;
    }
    return filled;
}

class TapdeckTouchInterface : public TapdeckOnSimulatedMonitor {
protected:
    // The monitor's background where no layer is (the test display's desktop).
    static constexpr uint32_t kBackground = 0x000000;

    explicit TapdeckTouchInterface(const TouchMonitorKind& kind = kModel102Monitor)
        : TapdeckOnSimulatedMonitor(kind),
          screen(kind.rect),
          width(kind.rect.right - kind.rect.left),
          height(kind.rect.bottom - kind.rect.top),
          scale(height / 1080.0) {}

    // A design value (units of a 1920x1080 screen) in monitor pixels.
    LONG Design(double v) const { return static_cast<LONG>(std::lround(v * scale)); }
    // A point of a layer in design units, in monitor pixels.
    POINT DesignPoint(const RECT& layer, double x, double y) const {
        return {layer.left + Design(x), layer.top + Design(y)};
    }
    // A value of the 600-pixel-high design (the folded button, the gauge, the
    // calibration page) in monitor pixels.
    LONG Small(double v) const { return static_cast<LONG>(std::lround(v * height / 600.0)); }

    void StartProgram() { StartTapdeck(program, &window); }
    int Quit() { return QuitTapdeck(program, window); }
    // Taps a monitor pixel until the trace shows text. A tap the harness lost (its
    // simulated controller fell behind its pace) is played again and counted; a tap the
    // program lost fails.
    bool TapFor(POINT pixel, const std::string& text) {
        const POINT raw = RawOf(pixel.x, pixel.y);
        return TapUntil(program, raw.x, raw.y, text);
    }
    bool TapForState(POINT pixel, int state) { return TapFor(pixel, "menu state " + std::to_string(state)); }
    // The visible layer of about this size (monitor pixels), or an empty rectangle. The
    // program may report its new state before the layer's window shows: the layer is
    // waited for (the bound only ends a wait for a layer that never comes).
    RECT FindLayerOfSize(LONG w, LONG h) {
        const RECT found = ShownLayerOfSize(w, h);
        if (found.right > 0) return found;
        std::string shown;
        for (const RECT& r : VisibleLayers(program.ProcessId(), window, screen))
            shown += " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        ADD_FAILURE() << "no layer of " << w << "x" << h << "; shown:" << shown;
        return {};
    }
    // The same without a failure when none shows.
    RECT ShownLayerOfSize(LONG w, LONG h) {
        for (const DWORD start = GetTickCount();; Sleep(20)) {
            for (const RECT& r : VisibleLayers(program.ProcessId(), window, screen)) {
                if (std::abs((r.right - r.left) - w) <= 3 && std::abs((r.bottom - r.top) - h) <= 3) return r;
            }
            if (GetTickCount() - start >= kLayerShownMs) return {};
        }
    }
    // The visible layer of about this size in design units.
    RECT FindLayer(double w, double h) { return FindLayerOfSize(Design(w), Design(h)); }
    // An open bar of one icon row (1456 x 503 design units).
    RECT OpenBar() { return FindLayer(1456, 503); }
    // A bar's top strip, its tabs and its title (124 design units high).
    RECT TabStrip(const RECT& bar) const { return {bar.left, bar.top, bar.right, bar.top + Design(124)}; }
    // The centre of tile i of a bar's first row.
    POINT Tile(const RECT& bar, int i) const { return DesignPoint(bar, 185 + 272 * i, 293); }
    // The same in the second row of a two-row bar.
    POINT LowerTile(const RECT& bar, int i) const { return DesignPoint(bar, 185 + 272 * i, 633); }
    // A drag that reached its aim still tells what the program's touch road made of
    // it: one touch, begun where the finger landed and following it all the way. A drag
    // cut, begun far along (where a user's drag would take the wrong entry, or none) or
    // jumping along its way (where it would drop what it carried elsewhere) is told and
    // counted on evidence that the machine held the road up for every one of those
    // losses, as an answered tap cut in two is; without it the program lost its way (its
    // interface thread busy with its own work as the drag went), and the test fails: false.
    bool DragKeptItsWay(const Samples& drag, size_t mark, const std::vector<POINT>& stroke) {
        WaitTouchHandled(program, mark);
        const std::vector<Cut> losses = CTouchEvidence::StrokeLossesOf(program, mark, stroke);
        if (losses.empty()) return true;
        const Excuse excuse = evidence.ExcuseOf({drag}, losses, evidence.LiftMs());
        if (excuse.cause) {
            CountTouchRetry(excuse.cause, "drag (done, but " + CTouchEvidence::TextOf(losses) + ")", excuse.reason);
            return true;
        }
        ADD_FAILURE() << "the drag was done, but " << excuse.reason << ": the program lost its way"
                      << TouchDetails(drag, program, mark);
        return false;
    }
    // Drags a bar's row from its fifth tile to its first until it shows its last
    // entries: until a stroke leaves it as it was (the row stops at its end). How far a
    // stroke carries the row depends on the pace of its samples, which a loaded machine
    // changes: the strokes are counted only against a row that never stops. A stroke
    // the program traced as anything but one touch begun where the finger landed fails, unless the harness lost it or
    // the machine held the touch road up (ExcuseOf): then it is played again, counted.
    // False when a stroke was taken for a tap: the test has failed and must end (its
    // caller returns), as the tap opened an entry, which no stroke can undo.
    bool ScrollRow(const RECT& bar) {
        CScreenCapture before = Shot();
        int retries = 0;
        for (int stroke = 0;; ++stroke) {
            const size_t mark = program.LineCount();
            const std::vector<POINT> swipe = Stroke(Tile(bar, 4), Tile(bar, 0));
            Samples samples = evidence.NextTouch();
            EXPECT_TRUE(monitor.Touch(swipe)) << "the stroke was not played";
            evidence.Ended(samples);
            LARGE_INTEGER played = {};
            QueryPerformanceCounter(&played);  // every sample was handed over by then
            // A stroke the program cut into touches may end in a tap, which opens an
            // entry, the new menu state traced only once the entry's bar is made: the
            // gestures are judged as the program traced them once it has ended a touch
            // after the controller handed over the stroke's last sample (the touch's
            // counter is the same clock's), and every touch it began.
            for (const DWORD start = GetTickCount();
                 !(TouchEndedAfter(mark, played.QuadPart) && TouchHandled(mark)) &&
                 GetTickCount() - start < kTouchHandledMs;)
                Sleep(20);
            const std::vector<std::string> traced = program.LinesFrom(mark);
            size_t lastEnd = 0;
            for (size_t i = 0; i < traced.size(); ++i)
                if (traced[i].find("touch end") != std::string::npos) lastEnd = mark + i;
            program.WaitForLineAfter(lastEnd, "gesture", kTouchAnsweredMs);  // traced after its touch's end
            // Let go, the row glides on and comes to rest aligned to its slots, as the
            // program traces; a tap on a row still gliding would only stop it. (Judged
            // by the screen alone, a program held up long enough looks at rest.)
            EXPECT_TRUE(program.WaitForLineAfter(lastEnd, " at rest", kAnimationDrawnMs))
                << "the row never came to rest\n" << TraceSince(program, mark);
            const bool tapped = program.WaitForLineAfter(mark, "gesture 10 ", 0);
            // One touch begun far along the stroke lost where the finger landed, even
            // when the row moved on all the same; so did one that jumped along it.
            std::vector<Cut> losses = CTouchEvidence::StrokeLossesOf(program, mark, swipe);
            // One touch taken for a tap lost the stroke's way: the samples that led away
            // from where it landed never reached the program while the touch lasted.
            if (tapped && evidence.TouchRoadCutOf(program, mark).Empty()) losses = {CTouchEvidence::TakenForTap(swipe)};
            if (tapped || !losses.empty()) {
                const std::string what =
                    tapped ? "a stroke along the row was taken for a tap" : "a stroke along the row";
                const Excuse excuse = evidence.ExcuseOf({samples}, losses, evidence.LiftMs());
                const std::string details = TouchDetails(samples, program, mark);
                // Cut or lost without opening an entry: the row is where the touches
                // that came left it, and the stroke is played again from there.
                if (!tapped && excuse.cause && retries < kMostTouchRetries) {
                    ++retries;
                    CountTouchRetry(excuse.cause, what, excuse.reason);
                    before = Shot();
                    continue;
                }
                // The tap has opened an entry: when the machine starved the touch road,
                // the whole test may run again.
                if (tapped && excuse.cause && std::string(excuse.cause) == "load") {
                    FailAndRunAgain(what, excuse, details);
                } else {
                    ADD_FAILURE() << what << ": "
                                  << (!excuse.cause ? excuse.reason + ": the program lost the stroke"
                                      : tapped      ? excuse.reason
                                                    : "lost every time (" + excuse.reason + ")")
                                  << details;
                }
                return false;
            }
            CScreenCapture after = Shot();
            if (stroke > 0 && after.SameAs(before, bar)) return true;  // the row stood at its end
            if (stroke == 8) {
                ADD_FAILURE() << "the row never stood at its end";
                return true;
            }
            before = std::move(after);
        }
    }
    // Whether the program traced the end of a touch, since the trace's line mark, that
    // it detected at or after a performance-counter time.
    bool TouchEndedAfter(size_t mark, LONGLONG counter) {
        for (const std::string& line : program.LinesFrom(mark)) {
            const size_t at = line.find("(counter ");
            if (line.find("touch end") != std::string::npos && at != std::string::npos &&
                std::strtoll(line.c_str() + at + 9, nullptr, 10) >= counter)
                return true;
        }
        return false;
    }
    // The monitor once its layers have settled.
    CScreenCapture Shot() const { return CScreenCapture::Settled(screen); }
    // A screenshot of the settled monitor saved under name; area (monitor pixels) must
    // be mostly drawn.
    CScreenCapture Shot(const std::wstring& name, const RECT& area, double least = 0.6) {
        CScreenCapture shot = CScreenCapture::Settled(screen);
        EXPECT_TRUE(shot.Save(name));
        EXPECT_GT(shot.ShareNotOf(area, kBackground), least)
            << "too little drawn where the layer is in " << std::string(name.begin(), name.end());
        return shot;
    }
    // The float button's screenshot (saved under name), which must be drawn on more than
    // least of its rectangle. Left alone, the button folds away three seconds after it
    // showed, which a loaded machine may take to get to the shot: when the program
    // folded it before the shot (FoldedBefore), a tap where nothing is brings it back
    // and it is shot again, printed and counted. *button: where it shows.
    CScreenCapture ShotOfTheFloatButton(const std::wstring& name, RECT* button, double least) {
        const std::string named(name.begin(), name.end());
        for (int attempt = 0;; ++attempt) {
            const size_t shown = LastLineWith("menu state 1001");
            *button = ShownLayerOfSize(Small(kFloatButtonW), Small(kFloatButtonH));
            CScreenCapture shot = CScreenCapture::Settled(screen);
            const double drawn = button->right > 0 ? shot.ShareNotOf(*button, kBackground) : 0;
            const std::string folded = drawn > least ? "" : FoldedBefore(program, shown, "the screenshot");
            if (folded.empty() || attempt >= kMostTouchRetries) {
                EXPECT_TRUE(shot.Save(name));
                EXPECT_GT(button->right, 0) << "no float button";
                EXPECT_GT(drawn, least) << "too little drawn where the float button is in " << named
                                        << (folded.empty() ? "" : " (every time: " + folded + ")");
                return shot;
            }
            if (!CountFoldRetry(program, "screenshot " + named, folded)) return shot;
            if (MenuState() == 1000 && !TapForState({width / 2, Design(60)}, 1001)) {
                ADD_FAILURE() << "the float button did not come back\n" << Trace(program);
                return shot;
            }
        }
    }
    // The index of the program's last trace line that contains text (0: none).
    size_t LastLineWith(const std::string& text) {
        const std::vector<std::string> lines = program.Lines();
        for (size_t i = lines.size(); i-- > 0;)
            if (lines[i].find(text) != std::string::npos) return i;
        return 0;
    }
    // Waits until a capture of the monitor satisfies shown; false when timeoutMs ran out.
    bool ScreenShows(const std::function<bool(const CScreenCapture&)>& shown, DWORD timeoutMs) const {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20))
            if (shown(CScreenCapture(screen))) return true;
        return false;
    }
    // A finger held on a monitor pixel for about 700 ms: true when the screen showed a
    // look that satisfies shown meanwhile, which is then saved under name. The screen
    // is watched until the program has handled the touch to its lift (on a loaded
    // machine the samples and their handling lag the 720 ms they take to play). The
    // finger has lifted, and the program has ended the touch, when this returns: a touch
    // that lands again before the program has seen the lift is the same touch.
    bool Held(POINT pixel, const std::function<bool(const CScreenCapture&)>& shown, const std::wstring& name) {
        const POINT raw = RawOf(pixel.x, pixel.y);
        const size_t mark = program.LineCount();
        EXPECT_TRUE(monitor.StartTouch(std::vector<POINT>(90, raw)));
        bool seen = false, handled = false;
        for (const DWORD start = GetTickCount(); !seen && !handled && GetTickCount() - start < kTouchHandledMs;
             Sleep(10)) {
            handled = TouchHandled(mark);  // before the frame: that frame still counts
            const CScreenCapture frame(screen);
            if (shown(frame)) seen = frame.Save(name);
        }
        EXPECT_TRUE(monitor.WaitTouchPlayed());
        EXPECT_TRUE(WaitTouchHandled(program, mark)) << "the held touch never ended\n" << Trace(program);
        return seen;
    }
    bool TouchHandled(size_t mark) { return TapdeckOnSimulatedMonitor::TouchHandled(program, mark); }
    // The folded button's layer (120 x 102 units of the 600-pixel design).
    RECT FloatButton() { return FindLayerOfSize(Small(kFloatButtonW), Small(kFloatButtonH)); }
    static constexpr double kFloatButtonW = 120, kFloatButtonH = 102;
    // The float button's frames the program says it drew since the trace's line mark,
    // in order; a frame its window did not take counts as -1.
    std::vector<int> FloatButtonFrames(size_t mark) {
        std::vector<int> frames;
        for (const std::string& line : program.LinesFrom(mark)) {
            const size_t at = line.find("float button frame ");
            int frame = 0;
            if (at == std::string::npos || std::sscanf(line.c_str() + at, "float button frame %d", &frame) != 1) continue;
            frames.push_back(line.find("not shown", at) == std::string::npos ? frame : -1);
        }
        return frames;
    }
    // Waits until the program has drawn the frames of run one after the other since
    // mark: a whole animation, which a recording of the screen may not catch frame by
    // frame on a slow machine. False when the bound ran out first.
    bool WaitForFloatButtonRun(size_t mark, const std::vector<int>& run) {
        for (const DWORD start = GetTickCount();; Sleep(20)) {
            const std::vector<int> frames = FloatButtonFrames(mark);
            if (std::search(frames.begin(), frames.end(), run.begin(), run.end()) != frames.end()) return true;
            if (GetTickCount() - start >= kAnimationDrawnMs) return false;
        }
    }
    // The frames since mark, for failure messages.
    std::string FloatButtonFramesText(size_t mark) {
        std::string text;
        for (const int frame : FloatButtonFrames(mark)) text += " " + std::to_string(frame);
        return text.empty() ? " none" : text;
    }
    // An animation's frames from first to last, then the frame it rests at.
    static std::vector<int> Frames(int first, int last, int rest) {
        std::vector<int> run;
        for (int frame = first; frame <= last; ++frame) run.push_back(frame);
        run.push_back(rest);
        return run;
    }
    // The menu state the program traced last (0 before any).
    int MenuState() {
        int state = 0;
        for (const std::string& line : program.Lines()) {
            const size_t at = line.find("menu state ");
            if (at != std::string::npos) state = std::atoi(line.c_str() + at + 11);
        }
        return state;
    }
    // A tap on the float button, which opens the main menu. The button folds away when
    // left alone for three seconds, which a test on a loaded machine may take to reach
    // it: when the program says it folded the button away before the tap's touch began
    // (FoldedBeforeTheTap), the button is brought back (a tap where nothing is) and
    // tapped again, the retry printed and counted.
    void OpenMainMenu() {
        for (int attempt = 0;; ++attempt) {
            if (MenuState() == 1000) ASSERT_TRUE(TapForState({width / 2, Design(60)}, 1001)) << Trace(program);
            const RECT button = FloatButton();
            ASSERT_GT(button.right, 0) << "no float button";
            const size_t mark = program.LineCount();
            ASSERT_TRUE(TapFor({(button.left + button.right) / 2, (button.top + button.bottom) / 2}, "gesture"))
                << Trace(program);
            const std::string folded = FoldedBeforeTheTap(program, mark);
            if (!folded.empty() && attempt < kMostTouchRetries) {
                if (!CountFoldRetry(program, "tap on the float button", folded)) return;
                // The next tap is its own touch once the program has handled this one's
                // lift (a finger down again before that would land in the same touch).
                ASSERT_TRUE(WaitTouchHandled(program, mark)) << Trace(program);
                // Where the button had gone, the tap met the background and brings the
                // button back; on the button still fading away it did nothing, and the
                // next round brings the button back by a tap where nothing is.
                if (!program.WaitForLineAfter(mark, "on hit 2 in menu state 1000", 0))
                    ASSERT_TRUE(program.WaitForLineAfter(mark, "menu state 1001", kTouchAnsweredMs)) << Trace(program);
                continue;
            }
            ASSERT_TRUE(program.WaitForLineAfter(mark, "menu state 1002", kTouchAnsweredMs)) << Trace(program);
            return;
        }
    }
    // Opens the window list from the main menu and taps its entry, which must be the
    // only one (the one task the test shows): the program closes that task.
    void TapTheOnlyEntryOfTheWindowList() {
        OpenMainMenu();
        const RECT menu = OpenBar();
        ASSERT_TRUE(TapForState(Tile(menu, 3), 1006)) << Trace(program);
        const RECT bar = OpenBar();
        ASSERT_GT(bar.right, 0);
        ASSERT_EQ(1, FilledSlots(Shot(), bar, scale)) << "the task's entry alone";
        ASSERT_TRUE(TapFor(Tile(bar, 0), "gesture 10 on hit")) << Trace(program);
    }
    // The main job's way to the touch pad's page: the main menu, dragged to its end, and
    // its touch-pad entry. The page's layer, or an empty rectangle once the way there
    // has failed the test and said why (a caller adds no failure of its own, so that a
    // touch the machine starved stays the test's only failure).
    RECT OpenTouchPadPage() {
        OpenMainMenu();
        const RECT menu = OpenBar();
        if (!ScrollRow(menu)) return {};
        // The row now ends with: text input, cursor to TV, remote control, settings, power.
        if (!TapForState(Tile(menu, 1), 1008)) {
            ADD_FAILURE() << Trace(program);
            return {};
        }
        const RECT pad = FindLayer(1179, 981);
        if (pad.right <= 0) ADD_FAILURE() << "no touch pad's page\n" << Trace(program);
        return pad;
    }
    // Back to the float button by a tap where no layer is.
    void TapBackground() { ASSERT_TRUE(TapForState({width / 2, Design(60)}, 1001)) << Trace(program); }

    // The samples' own 5 s to play (WaitTouchPlayed), then the lift's handling.
    static constexpr DWORD kTouchHandledMs = 8000;
    // A layer the program has decided to show is on the screen by then.
    static constexpr DWORD kLayerShownMs = 10000;
    // An animation of a few hundred milliseconds has been drawn to its end by then.
    static constexpr DWORD kAnimationDrawnMs = 15000;

    const RECT screen;  // the monitor on the virtual screen
    const LONG width, height;
    const double scale;  // of the bars and pages: monitor height / 1080
    CTapdeckProcess program;
    HWND window = nullptr;
};
