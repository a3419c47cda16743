// The test fixture of Tapdeck.exe on a simulated touch monitor (model 102 on
// \\.\DISPLAY2 unless a test picks another kind).
#pragma once

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ReportArrivals.h"
#include "MainThreadWatch.h"
#include "RerunVerdict.h"
#include "SimulatedMonitor.h"
#include "profile/XmlProfile.h"

class TapdeckOnSimulatedMonitor : public ::testing::Test {
protected:
    static constexpr RECT kMonitor = CSimulatedTouchMonitor::kMonitor;

    explicit TapdeckOnSimulatedMonitor(const TouchMonitorKind& kind = kModel102Monitor) : monitor(kind) {
        CRerunVerdict::Installed();
    }

    // The primary monitor, which the tests' user chose as the TV screen.
    static constexpr RECT kTvScreen = {0, 0, 1024, 768};

    void SetUp() override {
        PrepareProfile(monitor.Kind());
        std::string error;
        ASSERT_TRUE(monitor.Plug(&error)) << error;
        ASSERT_TRUE(road.Open(monitor.Controller().Path(), monitor.Controller().Identity().inputLength + 1))
            << "the test's own reader of the controller did not open";
    }
    void Tap(int x, int y) { ASSERT_TRUE(monitor.Tap({x, y})); }
    POINT RawOf(int x, int y) const { return monitor.RawOf(x, y); }
    // The samples of a straight stroke between two monitor pixels, one every 8 ms.
    std::vector<POINT> Stroke(POINT from, POINT to, int samples = 16) const {
        std::vector<POINT> raw;
        for (int i = 0; i < samples; ++i)
            raw.push_back(RawOf(from.x + (to.x - from.x) * i / (samples - 1), from.y + (to.y - from.y) * i / (samples - 1)));
        return raw;
    }
    void Swipe(POINT from, POINT to, int samples = 16) { ASSERT_TRUE(monitor.Touch(Stroke(from, to, samples))); }

    // The controller's reports first..end-1: the samples of one touch, and when the
    // first was queued (performance counter).
    struct Samples {
        uint32_t first, end;
        LONGLONG queued;
    };
    // The samples of the next touch start with the controller's next report.
    Samples NextTouch() {
        const uint32_t next = monitor.Controller().InputQueued();
        return {next, next, CMainThreadWatch::Now()};
    }
    // ... and end with the last report queued so far.
    void Ended(Samples& touch) { touch.end = monitor.Controller().InputQueued(); }

    // The pause between samples the touch library takes for a lifted finger: it polls
    // every 8 ms; three empty polls the filters swallow, then the tracker ends the touch
    // on five more, on twenty times as many for the models whose releases come in bursts.
    uint32_t LiftMs() const {
        const int endFactor = monitor.Kind().model == 108 || monitor.Kind().model == 109 ? 20 : 1;
        return (3 + 5 * endFactor) * kReportMs;
    }
    // How long a sample must be held back to make a pause of pauseMs in what the program
    // polls: it comes a period after the one before, and the polls' phase adds up to
    // one more.
    static uint32_t HeldBackMs(uint32_t pauseMs) { return pauseMs - 2 * kReportMs; }

    // Touches the program did not answer, judged by the pace the simulated controller
    // kept while it played their samples. A real controller reports every 8 ms; on a
    // loaded machine the simulation's driver may hand a sample over so late that the
    // program takes the pause for a finger that left (pauseMs: a lift, or the longer
    // pause a page allows). Then the harness lost the touch, and the answer says why;
    // empty when every sample came within that pause: the controller kept its pace.
    std::string HarnessLossOf(const std::vector<Samples>& touches, uint32_t pauseMs) {
        for (const Samples& touch : touches) {
            const std::vector<uint32_t> late = monitor.Controller().InputLateness(touch.first, touch.end);
            if (late.size() != touch.end - touch.first) return "the controller did not deliver all its samples";
            // The first sample's delay is no pause within the touch.
            for (size_t i = 1; i < late.size(); ++i)
                if (late[i] >= HeldBackMs(pauseMs))
                    return "a sample came " + std::to_string(late[i]) + " ms late, a pause of " +
                           std::to_string(pauseMs) + " ms the program takes for a finger that left";
        }
        return "";
    }
    // When the controller had handed over a touch's last sample, at the latest: each
    // sample comes a period after the one before, plus its lateness (which the
    // controller keeps in whole milliseconds, rounded down).
    LONGLONG HandedOverBy(const Samples& touch) {
        uint32_t ms = 0;
        for (const uint32_t late : monitor.Controller().InputLateness(touch.first, touch.end)) ms += kReportMs + late + 1;
        return touch.queued + CMainThreadWatch::MsToCounts(ms);
    }
    // The longest time the program's main thread was held up (mainThread) from a moment
    // between the touches' first sample and their last on, in ms, and when it began, in
    // ms after the touch was queued.
    struct HoldUpInTouch {
        double ms = 0, intoTouchMs = 0;
    };
    HoldUpInTouch LongestHoldUp(const std::vector<Samples>& touches) {
        HoldUpInTouch longest;
        for (const Samples& touch : touches) {
            const LONGLONG firstDue = touch.queued + CMainThreadWatch::MsToCounts(kReportMs);
            const CMainThreadWatch::HoldUp h = mainThread.LongestFrom(firstDue, HandedOverBy(touch));
            const double ms = CMainThreadWatch::CountsToMs(h.to - h.from);
            if (h.Found() && ms > longest.ms) longest = {ms, CMainThreadWatch::CountsToMs(h.from - touch.queued)};
        }
        return longest;
    }
    // The longest pause between two samples of a touch as the test's own reader of the
    // controller (road) got them, and how many of them reached it.
    struct RoadPause {
        double ms = 0;
        size_t before = 0;  // the sample that came after it
        size_t reached = 0, samples = 0;
    };
    RoadPause LongestRoadPause(const Samples& touch) {
        const std::vector<devicesim::Bytes> samples = monitor.Controller().InputReports(touch.first, touch.end);
        RoadPause pause;
        pause.samples = samples.size();
        LONGLONG previous = 0;
        for (const CReportArrivals::Arrival& arrival : road.Since(touch.queued)) {
            if (pause.reached == samples.size()) break;
            if (arrival.bytes != samples[pause.reached]) continue;  // not the touch's (an answer)
            const double ms = CMainThreadWatch::CountsToMs(arrival.at - previous);
            if (pause.reached > 0 && ms > pause.ms) {
                pause.ms = ms;
                pause.before = pause.reached;
            }
            previous = arrival.at;
            ++pause.reached;
        }
        return pause;
    }
    // Evidence, measured while the touches played, that the machine held up the
    // program's touch road for as long as makes a pause of pauseMs: the test's own reader
    // of the controller got no sample for that long less a period (the polls' phase), or
    // the program's main thread, where the touch library takes each sample, was held up
    // HeldBackMs(pauseMs) from a moment while the controller handed the samples over on.
    // Empty without it.
    std::string StarvationOf(const std::vector<Samples>& touches, uint32_t pauseMs) {
        for (const Samples& touch : touches) {
            const RoadPause pause = LongestRoadPause(touch);
            if (pause.ms + kReportMs >= pauseMs)
                return "the test's own reader of the controller got sample " + std::to_string(pause.before) + " of " +
                       std::to_string(pause.samples) + " " + Ms(pause.ms) + " ms after the one before (a pause of " +
                       std::to_string(pauseMs) + " ms needs " + std::to_string(pauseMs - kReportMs) + ")";
        }
        const HoldUpInTouch h = LongestHoldUp(touches);
        if (h.ms < HeldBackMs(pauseMs)) return "";
        return "the program's main thread, where its touch library takes each sample, answered a message only " + Ms(h.ms) +
               " ms after it was sent, " + Ms(h.intoTouchMs) + " ms after the touch was queued (a pause of " +
               std::to_string(pauseMs) + " ms needs " + std::to_string(HeldBackMs(pauseMs)) + ")";
    }
    // What the test measured of the touches' road, for failure messages.
    std::string RoadText(const std::vector<Samples>& touches) {
        std::string text;
        for (const Samples& touch : touches) {
            const RoadPause pause = LongestRoadPause(touch);
            text += (text.empty() ? "" : "; ") + std::to_string(pause.reached) + " of " + std::to_string(pause.samples) +
                    " samples reached the test's reader, the longest pause " + Ms(pause.ms) + " ms";
        }
        const double longest = LongestHoldUp(touches).ms;
        return text + "; the program's main thread's longest hold-up: " +
               (longest > 0 ? Ms(longest) + " ms" : "none of " + Ms(CMainThreadWatch::kKeptMs) + " ms or more");
    }
    static std::string Ms(double ms) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.0f", ms);
        return text;
    }
    // What the program's trace shows of a touch it was given, since the trace's line
    // mark: empty when it traced one touch, else that it traced none or cut it into
    // several (a touch cut into pieces of three samples or fewer leaves no touch at all:
    // the touch library takes the first three samples of every touch for a landing).
    static std::string TouchRoadCutOf(CTapdeckProcess& program, size_t mark) {
        int starts = 0;
        for (const std::string& line : program.LinesFrom(mark)) starts += line.find("touch start") != std::string::npos;
        if (starts == 1) return "";
        return starts == 0 ? std::string("the program traced no touch for it")
                           : "the program cut it into " + std::to_string(starts) + " touches";
    }
    // Why a touch or a round of touches did not get its answer, and whether that
    // excuses playing it again. The harness lost it ("harness": the controller's own
    // lateness); or the program cut or lost it (cut, what its trace shows) while this
    // machine starved its touch road, as it would on a user's overloaded computer
    // ("load": StarvationOf). Otherwise the program lost it: no cause.
    struct Excuse {
        const char* cause = nullptr;
        std::string reason;
    };
    Excuse ExcuseOf(const std::vector<Samples>& touches, const std::string& cut, uint32_t pauseMs) {
        const std::string loss = HarnessLossOf(touches, pauseMs);
        if (!loss.empty()) return {"harness", loss};
        const std::string kept = "the controller kept its pace";
        if (cut.empty()) return {nullptr, kept + " and the program traced the one touch it was given"};
        const std::string starved = StarvationOf(touches, pauseMs);
        if (!starved.empty())
            return {"load", cut + " while " + kept + " and the machine starved its touch road: " + starved + " (" +
                                RoadText(touches) + ")"};
        return {nullptr, cut + " although " + kept + " and the machine did not hold its touch road up for a pause of " +
                             std::to_string(pauseMs) + " ms (" + RoadText(touches) + ")"};
    }
    // Every sample played and every touch the program began since the trace's line
    // mark ended (a loaded machine may cut one held finger into several touches). A
    // finger that goes down again before the program has handled its lift lands in
    // the same touch: a real finger is off the glass longer than a lift takes.
    bool TouchHandled(CTapdeckProcess& program, size_t mark) {
        if (!monitor.Controller().WaitInputDelivered(0)) return false;
        int begun = 0, ended = 0;
        for (const std::string& line : program.LinesFrom(mark)) {
            begun += line.find("touch start") != std::string::npos;
            ended += line.find("touch end") != std::string::npos;
        }
        return begun > 0 && ended >= begun;
    }
    bool WaitTouchHandled(CTapdeckProcess& program, size_t mark) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < kTouchAnsweredMs; Sleep(10))
            if (TouchHandled(program, mark)) return true;
        return false;
    }
    // A touch the program's touch road cut while the machine starved it (excuse.cause
    // "load"), that the test cannot play again itself (what the cut touch did cannot be
    // undone by a touch): the test fails here, fatally, and its caller ends it. Once it
    // has ended, tools/wine-test.sh runs it again (printed and counted) when this was
    // its only failure; with any other, before or after, it fails (CRerunVerdict).
    void FailAndRunAgain(const std::string& what, const Excuse& excuse, const std::string& details) {
        CRerunVerdict::Installed().Cut(what, excuse.reason);
        GTEST_FAIL() << what << ": " << excuse.reason << details;
    }
    // Prints and counts a touch played again because the harness lost it ("harness"),
    // because the program's touch road cut it while the machine starved it ("load"), or
    // because the float button had folded away before the tap came ("load").
    static void CountTouchRetry(const char* cause, const std::string& what, const std::string& reason) {
        ++HarnessRetries();
        std::printf("%s: %s played again (retry %d of this program): %s\n", cause, what.c_str(), HarnessRetries(),
                    reason.c_str());
        std::fflush(stdout);
    }
    static void CountHarnessRetry(const std::string& what, const std::string& reason) {
        CountTouchRetry("harness", what, reason);
    }
    // How often this test program played a touch again.
    static int& HarnessRetries() {
        static int retries = 0;
        return retries;
    }
    // The program answers a touch it was given by then, however loaded the machine.
    static constexpr DWORD kTouchAnsweredMs = 15000;
    // A controller's report period.
    static constexpr uint32_t kReportMs = 8;
    // A touch the harness lost is played again at most this often.
    static constexpr int kMostTouchRetries = 3;

    // Taps a raw controller point until the program's trace shows text (from the line
    // mark on). A tap the harness lost, or that the program's touch road cut or dropped
    // while the machine starved it, is played again; one the program lost fails.
    bool TapUntil(CTapdeckProcess& program, int x, int y, const std::string& text) {
        const size_t mark = program.LineCount();
        for (int attempt = 0;; ++attempt) {
            const size_t tapped = program.LineCount();
            Samples tap = NextTouch();
            Tap(x, y);
            Ended(tap);
            const std::string what = "tap at raw " + std::to_string(x) + "," + std::to_string(y);
            if (program.WaitForLineAfter(mark, text, kTouchAnsweredMs)) {
                // Answered; yet a tap the program cut in two is tapped twice, which the
                // answer may hide: it is judged as a lost one is, once it has ended.
                WaitTouchHandled(program, tapped);
                const std::string cut = TouchRoadCutOf(program, tapped);
                if (cut.empty()) return true;
                const Excuse excuse = ExcuseOf({tap}, cut, LiftMs());
                if (excuse.cause) return true;
                ADD_FAILURE() << "the " << what << " was answered, but " << excuse.reason
                              << ": the program cut it\nlateness of its samples (ms):" << LatenessText(tap) << "\n"
                              << TraceSince(program, tapped);
                return false;
            }
            const Excuse excuse = ExcuseOf({tap}, TouchRoadCutOf(program, tapped), LiftMs());
            if (excuse.cause && attempt < kMostTouchRetries) {
                CountTouchRetry(excuse.cause, what, excuse.reason);
                continue;
            }
            ADD_FAILURE() << "no \"" << text << "\" after a " << what << ": "
                          << (excuse.cause ? "lost every time (" + excuse.reason + ")"
                                           : excuse.reason + ": the program lost it")
                          << "\nlateness of its samples (ms):" << LatenessText(tap) << "\n" << TraceSince(program, tapped);
            return false;
        }
    }

    // Whether the program folded the float button away (menu state 1000) after the
    // trace's line mark and before the touch that follows began, as it does once the
    // button was left alone for three seconds: a tap that came later found it gone. The
    // answer says when, by the trace's times; empty when no fold came first, or when it
    // came sooner than three seconds after the button last showed or a touch on it
    // ended (a program that folds it early is at fault, never a reason to tap again).
    static std::string FoldedBeforeTheTap(CTapdeckProcess& program, size_t mark) {
        const std::vector<std::string> lines = program.Lines();
        size_t fold = lines.size();
        for (size_t i = mark; i < lines.size() && fold == lines.size(); ++i) {
            if (lines[i].find("touch start") != std::string::npos) return "";
            if (lines[i].find("menu state 1000") != std::string::npos) fold = i;
        }
        if (fold == lines.size()) return "";
        // The three seconds run from the last time the button showed, or a touch ended.
        for (size_t i = fold; i-- > 0;) {
            if (lines[i].find("menu state 1001") == std::string::npos && lines[i].find("touch end") == std::string::npos)
                continue;
            const long from = TraceTimeMs(lines[i]), to = TraceTimeMs(lines[fold]);
            if (from < 0 || to < 0) return "";
            const long alone = (to - from + kDayMs) % kDayMs;
            if (alone + kTraceClockSlackMs < kFoldAfterMs) return "";
            return "the program folded the float button away " + std::to_string(alone) +
                   " ms after it last showed or was touched, before the tap came";
        }
        return "";
    }
    // The time of day a trace line was written ("tapdeck: hh:mm:ss.mmm ..."), in ms;
    // -1 for a line without one.
    static long TraceTimeMs(const std::string& line) {
        unsigned h = 0, m = 0, s = 0, ms = 0;
        if (std::sscanf(line.c_str(), "tapdeck: %2u:%2u:%2u.%3u", &h, &m, &s, &ms) != 4) return -1;
        return ((static_cast<long>(h) * 60 + m) * 60 + s) * 1000 + ms;
    }
    static constexpr long kDayMs = 24L * 60 * 60 * 1000;
    // The float button folds away after it was left alone this long.
    static constexpr long kFoldAfterMs = 3000;
    // The trace's clock and the program's timers may differ by this much.
    static constexpr long kTraceClockSlackMs = 20;

    // Taps a raw point where no layer is while the float button shows (menu state
    // 1001), where a touch drives the mouse. Left alone, the button folds away after
    // three seconds, which a test on a loaded machine may take to get here: when the
    // program folded it before the tap came (FoldedBeforeTheTap), the tap brought the
    // button back, and the point is tapped again, printed and counted. True once a tap
    // landed in menu state 1001.
    bool TapWhileTheButtonShows(CTapdeckProcess& program, int x, int y) {
        const std::string what = "tap at raw " + std::to_string(x) + "," + std::to_string(y);
        for (int attempt = 0;; ++attempt) {
            const size_t mark = program.LineCount();
            if (!TapUntil(program, x, y, "gesture 10 on hit 1 in menu state")) return false;
            if (program.WaitForLineAfter(mark, "gesture 10 on hit 1 in menu state 1001", 0)) return true;
            const std::string folded = FoldedBeforeTheTap(program, mark);
            if (folded.empty() || attempt >= kMostTouchRetries) {
                ADD_FAILURE() << "the " << what << " did not land while the float button showed"
                              << (folded.empty() ? "" : " (every time: " + folded + ")") << "\n"
                              << TraceSince(program, mark);
                return false;
            }
            CountTouchRetry("load", what, folded);
        }
    }

    // How late each sample of a touch came, for failure messages.
    std::string LatenessText(const Samples& touch) {
        std::string text;
        for (const uint32_t late : monitor.Controller().InputLateness(touch.first, touch.end))
            text += " " + std::to_string(late);
        return text;
    }
    static std::string TraceSince(CTapdeckProcess& program, size_t mark) {
        std::string text;
        for (const std::string& line : program.LinesFrom(mark)) text += line + "\n";
        return text;
    }

    // The folder of the device profiles, and the profile of a kind of monitor (named
    // after its adapter's serial).
    static std::wstring ProfileFolder() {
        wchar_t folder[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
        return std::wstring(folder) + L"\\OSTREL\\Tapdeck";
    }
    static std::wstring ProfilePath(const TouchMonitorKind& kind) {
        std::wstring name;
        for (const char* c = kind.serial; *c; ++c) name += static_cast<wchar_t>(tolower(*c));
        return ProfileFolder() + L"\\" + name + L".xml";
    }
    // The device profile of a user who chose the primary monitor as the TV screen and,
    // for a kind that says so, calibrated the monitor to the kind's coefficients, and
    // nothing else: what an earlier test left (a language or a float button's place
    // it chose, maybe by a touch that went astray) never reaches the next one. A fresh
    // prefix has no profile folder before the program's first run.
    static void PrepareProfile(const TouchMonitorKind& kind) {
        SHCreateDirectoryExW(nullptr, ProfileFolder().c_str(), nullptr);
        DeleteFileW(ProfilePath(kind).c_str());
        CXmlProfile profile;
        profile.Load(ProfilePath(kind).c_str());
        profile.WriteInt(L"TvScreen", L"left", kTvScreen.left);
        profile.WriteInt(L"TvScreen", L"top", kTvScreen.top);
        profile.WriteInt(L"TvScreen", L"right", kTvScreen.right);
        profile.WriteInt(L"TvScreen", L"bottom", kTvScreen.bottom);
        if (kind.calibrated) StoreCalibration(kind, profile);
        ASSERT_TRUE(profile.Save()) << "the device profile was not written";
    }
    static void StoreCalibration(const TouchMonitorKind& kind, CXmlProfile& profile) {
        const double values[6] = {kind.a, kind.b, kind.c, kind.d, kind.e, kind.f};
        const wchar_t* const keys[6] = {L"CalA", L"CalB", L"CalC", L"CalD", L"CalE", L"CalF"};
        for (const wchar_t* section : {L"Calibration", L"CalibrationFlip"}) {
            profile.WriteInt(section, L"Cal3PtDone", 1);
            for (int i = 0; i < 6; ++i) {
                wchar_t text[32];
                swprintf(text, 32, L"%f", values[i]);
                profile.WriteString(section, keys[i], text);
            }
        }
    }

    // Starts the program as the manager does for the monitor's model and waits for its
    // float button; *window: the program's window.
    void StartTapdeck(CTapdeckProcess& program, HWND* window) {
        manager.codes.clear();  // a program started before has reported already
        ASSERT_TRUE(program.Start(manager.CommandLine(monitor.Kind().model)));
        *window = manager.WaitForCode(TD_AGENT_DONE_INIT, 60000);
        ASSERT_NE(*window, nullptr) << "no start-up report";
        mainThread.Watch(*window);
        ASSERT_TRUE(program.WaitForLine("menu state 1001", kProgramStepMs)) << Trace(program);
    }
    // Closes it as the manager does and waits for its end.
    void QuitTapdeck(CTapdeckProcess& program, HWND window) {
        SendMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
        EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace(program);
    }

    CSimulatedTouchMonitor monitor;
    // Reads the controller beside the program; ends before the monitor is unplugged.
    CReportArrivals road;
    // Watches the program's main thread from its start-up report on.
    CMainThreadWatch mainThread;
    CManagerWindow manager;
};
