// The test fixture of Tapdeck.exe on a simulated touch monitor (model 102 on
// \\.\DISPLAY2 unless a test picks another kind).
#pragma once

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "SimulatedMonitor.h"
#include "profile/XmlProfile.h"

class TapdeckOnSimulatedMonitor : public ::testing::Test {
protected:
    static constexpr RECT kMonitor = CSimulatedTouchMonitor::kMonitor;

    explicit TapdeckOnSimulatedMonitor(const TouchMonitorKind& kind = kModel102Monitor) : monitor(kind) {}

    // The primary monitor, which the tests' user chose as the TV screen.
    static constexpr RECT kTvScreen = {0, 0, 1024, 768};

    void SetUp() override {
        PrepareProfile(monitor.Kind());
        std::string error;
        ASSERT_TRUE(monitor.Plug(&error)) << error;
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

    // The controller's reports first..end-1: the samples of one touch.
    struct Samples {
        uint32_t first, end;
    };
    // The samples of the next touch start with the controller's next report.
    Samples NextTouch() {
        const uint32_t next = monitor.Controller().InputQueued();
        return {next, next};
    }
    // ... and end with the last report queued so far.
    void Ended(Samples& touch) { touch.end = monitor.Controller().InputQueued(); }

    // Touches the program did not answer, judged by the pace the simulated controller
    // kept while it played their samples. A real controller reports every 8 ms; on a
    // loaded machine the simulation's driver may hand a sample over so late that the
    // touch library takes the pause for a lifted finger (it polls every 8 ms; three empty
    // polls the filters swallow, then the tracker ends the touch on five more, on twenty
    // times as many for the models whose releases come in bursts). Then the harness lost
    // the touch, and the answer says why. When every sample came within that pause (less
    // a poll, for the polls' phase) the answer is empty: the program lost a touch a real
    // controller would have given it.
    std::string HarnessLossOf(const std::vector<Samples>& touches) {
        const int endFactor = monitor.Kind().model == 108 || monitor.Kind().model == 109 ? 20 : 1;
        const uint32_t liftMs = (3 + 5 * endFactor) * kReportMs;
        for (const Samples& touch : touches) {
            const std::vector<uint32_t> late = monitor.Controller().InputLateness(touch.first, touch.end);
            if (late.size() != touch.end - touch.first) return "the controller did not deliver all its samples";
            // The first sample's delay is no pause within the touch.
            for (size_t i = 1; i < late.size(); ++i)
                if (kReportMs + late[i] + kReportMs >= liftMs)
                    return "a sample came " + std::to_string(late[i]) + " ms late, a pause the touch library takes for a lift";
        }
        return "";
    }
    // A tap the program cut into several touches since the trace's line mark, or of
    // which it traced none, although the controller kept its pace: on a loaded machine
    // the touch road's own threads fall behind the controller (its poll then finds no
    // new sample for as long as a lift takes, while the sample waits for the starved
    // reader thread), as they would on a user's overloaded computer. The answer says
    // so; empty when the program traced the one touch it was given.
    static std::string TouchRoadCutOf(CTapdeckProcess& program, size_t mark) {
        int starts = 0;
        for (const std::string& line : program.LinesFrom(mark)) starts += line.find("touch start") != std::string::npos;
        if (starts == 1) return "";
        // A touch cut into pieces of three samples or fewer leaves no touch at all: the
        // touch library takes the first three samples of every touch for a landing.
        return (starts == 0 ? std::string("the program traced no touch for it")
                            : "the program cut it into " + std::to_string(starts) + " touches") +
               " while the controller kept its pace: its touch road fell behind on this loaded machine";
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
    // A touch the program's touch road cut on a loaded machine that the test cannot
    // play again itself (what the cut touch did cannot be undone by a touch): the test
    // fails, and tools/wine-test.sh runs it again on this line, printed and counted.
    static void TestRunsAgain(const std::string& what, const std::string& reason) {
        std::printf("load: %s, the test runs again: %s\n", what.c_str(), reason.c_str());
        std::fflush(stdout);
    }
    // Prints and counts a touch played again because the harness lost it ("harness:"),
    // or because the program's touch road fell behind the controller on a loaded
    // machine ("load:").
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
    // mark on). A tap the harness lost is played again; one the program lost fails.
    bool TapUntil(CTapdeckProcess& program, int x, int y, const std::string& text) {
        const size_t mark = program.LineCount();
        for (int attempt = 0;; ++attempt) {
            const size_t tapped = program.LineCount();
            Samples tap = NextTouch();
            Tap(x, y);
            Ended(tap);
            if (program.WaitForLineAfter(mark, text, kTouchAnsweredMs)) return true;
            const std::string what = "tap at raw " + std::to_string(x) + "," + std::to_string(y);
            const std::string loss = HarnessLossOf({tap}), cut = loss.empty() ? TouchRoadCutOf(program, tapped) : "";
            if (attempt < kMostTouchRetries && !(loss + cut).empty()) {
                CountTouchRetry(loss.empty() ? "load" : "harness", what, loss + cut);
                continue;
            }
            ADD_FAILURE() << "no \"" << text << "\" after a " << what << ": "
                          << ((loss + cut).empty() ? "its samples came at the controller's pace, the program lost it"
                                                   : "lost every time (" + loss + cut + ")")
                          << "\nlateness of its samples (ms):" << LatenessText(tap) << "\n" << TraceSince(program, tapped);
            return false;
        }
    }

    // Taps a raw point where no layer is while the float button shows (menu state
    // 1001), where a touch drives the mouse. Left alone, the button folds away after
    // three seconds, which a test on a loaded machine may take to get here: when the
    // program says the tap came in menu state 1000, that tap brought the button back,
    // and the point is tapped again. True once a tap landed in menu state 1001.
    bool TapWhileTheButtonShows(CTapdeckProcess& program, int x, int y) {
        for (int attempt = 0; attempt <= kMostTouchRetries; ++attempt) {
            const size_t mark = program.LineCount();
            if (!TapUntil(program, x, y, "gesture 10 on hit 1 in menu state")) return false;
            if (program.WaitForLineAfter(mark, "gesture 10 on hit 1 in menu state 1001", 0)) return true;
        }
        return false;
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
        ASSERT_TRUE(program.WaitForLine("menu state 1001", kProgramStepMs)) << Trace(program);
    }
    // Closes it as the manager does and waits for its end.
    void QuitTapdeck(CTapdeckProcess& program, HWND window) {
        SendMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
        EXPECT_NE(program.WaitForExit(kProgramStepMs), -1) << Trace(program);
    }

    CSimulatedTouchMonitor monitor;
    CManagerWindow manager;
};
