// The test fixture of Tapdeck.exe on a simulated touch monitor (model 102 on
// \\.\DISPLAY2 unless a test picks another kind).
#pragma once

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "MainThreadWatch.h"
#include "ReportArrivals.h"
#include "RerunVerdict.h"
#include "SchedulingProbe.h"
#include "SimulatedMonitor.h"
#include "TouchEvidence.h"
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
        probe.Start();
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

    using Samples = CTouchEvidence::Samples;
    using Cut = CTouchEvidence::Cut;
    using Excuse = CTouchEvidence::Excuse;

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
    // "load", which ExcuseOf gives only while the program still runs and answers),
    // that the test cannot play again itself (what the cut touch did cannot be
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
    // The same for a touch played again because the float button had folded away
    // before it came ("load"), once the program is still there to take it: a program
    // that ended or hangs fails the test here, with why, and the answer is false.
    static bool CountFoldRetry(CTapdeckProcess& program, const std::string& what, const std::string& folded) {
        const std::string gone = program.WhyNotAnswering();
        if (!gone.empty()) {
            ADD_FAILURE() << "the " << what << " would be played again (" << folded
                          << "), but the program can be given no touch again: " << gone << "\n"
                          << Trace(program);
            return false;
        }
        CountTouchRetry("load", what, folded);
        return true;
    }
    // How often this test program played a touch again.
    static int& HarnessRetries() {
        static int retries = 0;
        return retries;
    }
    // The program answers a touch it was given by then, however loaded the machine.
    static constexpr DWORD kTouchAnsweredMs = 15000;
    // A touch the harness lost is played again at most this often.
    static constexpr int kMostTouchRetries = 3;

    // Taps a raw controller point until the program's trace shows text (from the line
    // mark on). A tap the harness lost, or that the program's touch road cut or dropped
    // while the machine starved it, is played again; one the program lost fails.
    bool TapUntil(CTapdeckProcess& program, int x, int y, const std::string& text) {
        const size_t mark = program.LineCount();
        for (int attempt = 0;; ++attempt) {
            const size_t tapped = program.LineCount();
            Samples tap = evidence.NextTouch();
            Tap(x, y);
            evidence.Ended(tap);
            const std::string what = "tap at raw " + std::to_string(x) + "," + std::to_string(y);
            if (program.WaitForLineAfter(mark, text, kTouchAnsweredMs)) {
                // Answered; yet a tap the program cut in two is tapped twice, which the
                // answer may hide: it is judged as a lost one is, once it has ended.
                WaitTouchHandled(program, tapped);
                const Cut cut = evidence.TouchRoadCutOf(program, tapped);
                if (cut.Empty()) return true;
                const Excuse excuse = evidence.ExcuseOf({tap}, cut, evidence.LiftMs());
                if (excuse.cause) {
                    // The program tapped as often as it cut the tap: told and counted as
                    // a tap played again.
                    CountTouchRetry(excuse.cause, what + " (answered, but " + cut.text + ")", excuse.reason);
                    return true;
                }
                ADD_FAILURE() << "the " << what << " was answered, but " << excuse.reason << ": the program cut it"
                              << TouchDetails(tap, program, tapped);
                return false;
            }
            const Excuse excuse =
                evidence.ExcuseOf({tap}, evidence.TouchRoadCutOf(program, tapped), evidence.LiftMs());
            if (excuse.cause && attempt < kMostTouchRetries) {
                CountTouchRetry(excuse.cause, what, excuse.reason);
                continue;
            }
            ADD_FAILURE() << "no \"" << text << "\" after a " << what << ": "
                          << (excuse.cause ? "lost every time (" + excuse.reason + ")"
                                           : excuse.reason + ": the program lost it")
                          << TouchDetails(tap, program, tapped);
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
        return FoldedBefore(program, mark, "the tap");
    }
    // The same before what came next (a tap, a screenshot).
    static std::string FoldedBefore(CTapdeckProcess& program, size_t mark, const std::string& next) {
        const std::vector<std::string> lines = program.Lines();
        size_t fold = lines.size();
        for (size_t i = mark; i < lines.size() && fold == lines.size(); ++i) {
            if (lines[i].find("touch start") != std::string::npos) return "";
            if (lines[i].find("menu state 1000") != std::string::npos) fold = i;
        }
        if (fold == lines.size()) return "";
        // The three seconds run from the last time the button showed, or a touch ended.
        for (size_t i = fold; i-- > 0;) {
            const bool shown = lines[i].find("menu state 1001") != std::string::npos;
            if (!shown && lines[i].find("touch end") == std::string::npos) continue;
            const long from = TraceTimeMs(lines[i]), to = TraceTimeMs(lines[fold]);
            if (from < 0 || to < 0) return "";
            const long alone = (to - from + kDayMs) % kDayMs;
            if (alone + kTraceClockSlackMs < kFoldAfterMs) return "";
            return "the program folded the float button away " + std::to_string(alone) +
                   " ms after it last showed or was touched, before " + next + " came";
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
            if (!CountFoldRetry(program, what, folded)) return false;
        }
    }

    // How late a touch's samples came and the program's trace since the line mark, for
    // failure messages.
    std::string TouchDetails(const Samples& touch, CTapdeckProcess& program, size_t mark) {
        return "\nlateness of its samples (ms):" + evidence.LatenessText(touch) + "\n" + TraceSince(program, mark);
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
        evidence.ReadTraceOf(program);
        ASSERT_TRUE(program.WaitForLine("menu state 1001", kProgramStepMs)) << Trace(program);
    }
    // Closes it as the manager does and waits for its end, which its quit road ends
    // with exit code 0: any other code (a crash's among them, on the way out of a
    // touch or a question) is a fault. Its exit code (-1: it did not end).
    int QuitTapdeck(CTapdeckProcess& program, HWND window) {
        SendMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
        const int code = program.WaitForExit(kProgramStepMs);
        EXPECT_EQ(code, kQuitExitCode) << (code == -1 ? std::string("the program did not end")
                                                       : "the program ended with exit code " +
                                                             CTapdeckProcess::ExitCodeText(static_cast<DWORD>(code)))
                                       << "\n" << Trace(program);
        return code;
    }
    static constexpr int kQuitExitCode = 0;

    CSimulatedTouchMonitor monitor;
    // Reads the controller beside the program; ends before the monitor is unplugged.
    CReportArrivals road;
    // Watches the program's main thread from its start-up report on.
    CMainThreadWatch mainThread;
    // Witnesses how the machine schedules threads of the main thread's priority.
    CSchedulingProbe probe;
    // What the touches' road did, for touches the program did not answer as it should.
    CTouchEvidence evidence{monitor, road, mainThread.HoldUps(), probe.HoldUps()};
    CManagerWindow manager;
};
