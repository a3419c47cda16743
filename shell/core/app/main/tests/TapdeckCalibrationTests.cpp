// The calibration page of Tapdeck.exe on the simulated touch monitor, with a
// controller that reports every touch shifted and stretched (a mis-calibrated one):
// the user touches the three targets, the new coefficients go into the device
// profile, and touches land where the user pointed, also after a restart. A set of
// targets touched on one line starts again, and a quit in the middle of sampling
// leaves the profile as it was.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CompanionProgram.h"
#include "ScreenCapture.h"
#include "ScreenRecorder.h"
#include "SimulatedMonitorFixture.h"
#include "ipc/LumbraIpc.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"
#include "itemserver/ItemCommands.h"
#include "profile/XmlProfile.h"

namespace {

// The monitor's targets for an 800x480 screen, in the order the page shows them.
const POINT kTargets[3] = {{80, 48}, {720, 240}, {400, 432}};
const wchar_t* const kSections[2] = {L"Calibration", L"CalibrationFlip"};
const wchar_t* const kKeys[7] = {L"Cal3PtDone", L"CalA", L"CalB", L"CalC", L"CalD", L"CalE", L"CalF"};

// The share of the pixels of r that are dark ink (each channel below 0x60).
double DarkShare(const CScreenCapture& shot, const RECT& r) {
    int dark = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            const uint32_t c = shot.At(x, y);
            dark += ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
        }
    return static_cast<double>(dark) / ((r.right - r.left) * (r.bottom - r.top));
}

class TapdeckCalibration : public TapdeckOnSimulatedMonitor {
protected:
    void SetUp() override {
        TapdeckOnSimulatedMonitor::SetUp();
        ForgetCalibration();
        SetMeasureCount(kDefaultMeasureCount);
    }
    void TearDown() override {
        if (program && !program->HasEnded()) Quit();
        program.reset();
        // The other tests on this monitor tap through the model's built-in set.
        ForgetCalibration();
        SetMeasureCount(kDefaultMeasureCount);
        TapdeckOnSimulatedMonitor::TearDown();
    }

    // The device profile of the simulated monitor.
    static std::wstring ProfilePath() { return TapdeckOnSimulatedMonitor::ProfilePath(kModel102Monitor); }
    static void ForgetCalibration() {
        CXmlProfile profile;
        profile.Load(ProfilePath().c_str());
        for (const wchar_t* section : kSections) profile.WriteString(section, nullptr, nullptr);
        profile.Save();
    }
    // The samples a target takes, in the common profile the program reads at its start.
    static void SetMeasureCount(int count) {
        CXmlProfile common;
        const std::wstring path = ProfileFolder() + L"\\CommonSetting.xml";
        common.Load(path.c_str());
        common.WriteInt(L"Calibration", L"MeasureCount3", count);
        common.Save();
    }
    static std::vector<CString> CalibrationKeys() {
        CXmlProfile profile;
        profile.Load(ProfilePath().c_str());
        std::vector<CString> values;
        for (const wchar_t* section : kSections)
            for (const wchar_t* key : kKeys) values.push_back(profile.GetString(section, key, L"(none)"));
        return values;
    }

    // Where the controller reports a touch at a monitor pixel: 4% too far from the
    // middle and shifted by (120, -90) raw units.
    POINT Miscalibrated(POINT pixel) const {
        const POINT raw = RawOf(pixel.x, pixel.y);
        return {std::lround(2048 + 1.04 * (raw.x - 2048) + 120), std::lround(2048 + 1.04 * (raw.y - 2048) - 90)};
    }
    // A finger held on a pixel for reports x 8 ms.
    void Hold(POINT pixel, int reports) {
        ASSERT_TRUE(monitor.Tap(Miscalibrated(pixel), reports));
    }

    void Start() {
        program = std::make_unique<CTapdeckProcess>();
        StartTapdeck(*program, &window);
        ASSERT_TRUE(program->WaitForLine("adapter pmrsim0001", kProgramStepMs)) << Trace(*program);
    }
    void Quit() { QuitTapdeck(*program, window); }
    // What the calibration setting of the menu sends the dialog.
    void OpenCalibration() {
        const size_t before = program->Lines().size();
        PostMessageW(window, WM_INT_LAUNCH_MENU, 1101, 0);
        ASSERT_TRUE(program->WaitForLineAfter(before, "calibration: target 0", kProgramStepMs)) << Trace(*program);
    }
    // Touches the three targets until the page stores its result. A round broken
    // while the harness lost its touches (its controller fell behind its pace), or while
    // the machine starved the program's touch road, for as long as the page takes for a
    // finger that left, is played again and counted; a round the program broke
    // otherwise, or a touch the page did not answer at all, fails.
    // look(t, false) runs before the finger goes on target t, look(t, true) while it is
    // there. What a look finds wrong counts only for a round that went through: in a
    // round played again the page had started again under the finger.
    bool CalibrateAllTargets(const std::function<void(int, bool)>& look = nullptr) {
        for (int round = 0;; ++round) {
            std::vector<Samples> touches;
            ::testing::TestPartResultArray looked;
            const auto lookAt = [&](int t, bool held) {
                if (!look) return;
                ::testing::ScopedFakeTestPartResultReporter keep(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &looked);
                look(t, held);
            };
            int restartedAt = -1;
            for (int t = 0; t < 3 && restartedAt < 0; ++t) {
                const size_t before = program->LineCount();
                lookAt(t, false);
                touches.push_back(evidence.NextTouch());
                // The finger stays on the target until the page says it has the
                // target's samples, as a user's does: under load the link's late polls
                // merge reports, and a touch of a fixed length could end short.
                HoldFingerOn(Miscalibrated(kTargets[t]));
                lookAt(t, true);
                const std::string sampled = "calibration: target " + std::to_string(t) + " has its samples";
                for (const DWORD start = GetTickCount(); GetTickCount() - start < kTouchAnsweredMs; Sleep(5)) {
                    if (program->WaitForLineAfter(before, sampled, 0) ||
                        program->WaitForLineAfter(before, "calibration: restarted", 0))
                        break;
                    KeepFingerDown();
                }
                m_finger.reset();
                evidence.Ended(touches.back());
                EXPECT_TRUE(monitor.WaitTouchPlayed());
                // The page tells of the next target (or the stored result), or that it
                // started again.
                const std::string next = t < 2 ? "calibration: target " + std::to_string(t + 1) : "coefficients stored";
                bool answered = false;
                for (const DWORD start = GetTickCount(); !answered && GetTickCount() - start < kTouchAnsweredMs; Sleep(20)) {
                    if (program->WaitForLineAfter(before, "calibration: restarted", 0)) restartedAt = t;
                    answered = restartedAt >= 0 || program->WaitForLineAfter(before, next, 0);
                }
                if (!answered) {
                    ADD_FAILURE() << "the page answered the finger on target " << t
                                  << " with neither the next step nor a new start"
                                  << TouchDetails(touches.back(), *program, before);
                    return false;
                }
            }
            if (restartedAt < 0) {
                for (int i = 0; i < looked.size(); ++i) {
                    const ::testing::TestPartResult& found = looked.GetTestPartResult(i);
                    ADD_FAILURE_AT(found.file_name() ? found.file_name() : __FILE__, found.line_number())
                        << found.message();
                }
                return true;
            }
            // The page starts again when no sample came for its pause (a finger that
            // left), by its own clock. In raw mode the program traces no touches that
            // would tell a cut from a fault: only the harness's lateness or the
            // machine's starvation of the touch road (its poll among it), as long as
            // that pause, excuses the round; never the program's main thread held up,
            // which takes every sample's notification in its turn, later, and the
            // page's pause starts again with each. Only a pause within the touch of the
            // target where it started again can have done so: the touches before it
            // were answered.
            const Excuse excuse = evidence.ExcuseOf(
                {touches[static_cast<size_t>(restartedAt)]},
                CTouchEvidence::Restarted("the page started again at target " + std::to_string(restartedAt)),
                kFingerLeftMs);
            if (!excuse.cause || round >= kMostTouchRetries) {
                ADD_FAILURE() << "a calibration round broke "
                              << (excuse.cause ? "every time (" + excuse.reason + ")"
                                               : "(" + excuse.reason + "): the program broke it")
                              << "\nlateness of its samples (ms):" << evidence.LatenessText(touches.back());
                return false;
            }
            CountTouchRetry(excuse.cause, "calibration round", excuse.reason);
        }
    }
    // A finger put on a raw point: the controller reports it every 8 ms for as long as
    // KeepFingerDown is called often enough (each call keeps half a second of samples
    // queued ahead), and lifts once that queue has played after the last call.
    void HoldFingerOn(POINT raw) {
        m_finger = std::make_unique<HeldFinger>(HeldFinger{raw});
        KeepFingerDown();
    }
    // What is still to play is counted from what the controller handed over, not from its
    // record of each report, which keeps only the newest 256.
    void KeepFingerDown() {
        if (!m_finger) return;
        if (monitor.InputQueued() - monitor.InputHandedOverCount() < kSamplesAhead / 2)
            EXPECT_TRUE(monitor.StartTouch(std::vector<POINT>(kSamplesAhead, m_finger->raw)));
    }

    // Where the dialog put a touch at the pixel: the position of its next touch start.
    // A touch lost while the program still answers, on evidence of the harness or the
    // machine before its fourth sample, is played again and counted. The finger has
    // lifted when this returns: the program has handled the touch to its end.
    POINT Landing(POINT pixel) {
        for (int attempt = 0;; ++attempt) {
            const size_t before = program->LineCount();
            Samples touch = evidence.NextTouch();
            Hold(pixel, 12);
            evidence.Ended(touch);
            if (program->WaitForLineAfter(before, "touch start", kTouchAnsweredMs)) {
                EXPECT_TRUE(WaitTouchHandled(*program, before)) << "the touch never ended\n" << Trace(*program);
                const auto lines = program->LinesFrom(before);
                for (const std::string& line : lines) {
                    const size_t at = line.find("touch start at raw ");
                    long rx = 0, ry = 0, x = 0, y = 0;
                    if (at != std::string::npos &&
                        std::sscanf(line.c_str() + at, "touch start at raw %ld,%ld -> %ld,%ld", &rx, &ry, &x, &y) == 4)
                        return {x, y};
                }
            }
            const Excuse excuse =
                evidence.ExcuseOf({touch}, CTouchEvidence::TouchRoadCutOf(*program, before), evidence.LiftMs());
            if (!excuse.cause || attempt >= kMostTouchRetries) {
                ADD_FAILURE() << "no touch start for a touch at " << pixel.x << "," << pixel.y << ": "
                              << (excuse.cause ? "lost every time (" + excuse.reason + ")"
                                               : excuse.reason + ": the program lost it")
                              << "\nlateness of its samples (ms):" << evidence.LatenessText(touch);
                return {-1000, -1000};
            }
            CountTouchRetry(excuse.cause, "touch at " + std::to_string(pixel.x) + "," + std::to_string(pixel.y),
                            excuse.reason);
        }
    }

    // A look or a window the program has decided to show is there by then.
    static constexpr DWORD kDrawnMs = 15000;
    // The page starts its round again when no sample came for this long: the finger left.
    static constexpr uint32_t kFingerLeftMs = 300;
    static constexpr int kDefaultMeasureCount = 40;
    // Targets that take this many samples keep their sampling look on the screen for
    // over three seconds at the controller's pace: time for a loaded machine to read the
    // screen on every target, the finger held down all that time.
    static constexpr int kLookedMeasureCount = 400;

    static constexpr size_t kSamplesAhead = 64;
    struct HeldFinger {
        POINT raw;
    };
    std::unique_ptr<HeldFinger> m_finger;

    std::unique_ptr<CTapdeckProcess> program;
    HWND window = nullptr;
};

TEST_F(TapdeckCalibration, TheFingerCalibratesTheMonitorAndTheResultOutlivesTheProgram) {
    SetMeasureCount(kLookedMeasureCount);
    Start();
    // Before: the controller's error shows.
    const POINT probe = {560, 300};
    const POINT before = Landing(probe);
    EXPECT_GT(std::abs(before.x - probe.x) + std::abs(before.y - probe.y), 10) << Trace(*program);

    // As from the settings bar: no bar left on the screen (the folded button hides, its
    // last frame the empty one).
    ASSERT_TRUE(program->WaitForLine("menu state 1000", kProgramStepMs)) << Trace(*program);
    ASSERT_TRUE(program->WaitForLine("float button frame 23", kDrawnMs)) << Trace(*program);
    OpenCalibration();
    // Each target while the finger collects its samples: the target's look changes
    // and the progress digits count. The second and third targets wait in turn.
    std::unique_ptr<CScreenRecorder> closing;
    std::unique_ptr<CScreenCapture> waiting;
    size_t touched = 0;  // the trace's line count when the finger went on the target
    // A target's look may go unread on the page's word alone (its samples came in one
    // burst); a page held up for every target would then pass unseen: one must be read.
    int looksRead = 0;
    ASSERT_TRUE(CalibrateAllTargets([&](int t, bool held) {
        const RECT target = {kTargets[t].x - 40, kTargets[t].y - 40, kTargets[t].x + 40, kTargets[t].y + 40};
        const RECT digits = {330, 205, 490, 275};
        if (!held) {
            // The target waits for the finger.
            for (const DWORD start = GetTickCount(); GetTickCount() - start < kDrawnMs; Sleep(10)) {
                waiting = std::make_unique<CScreenCapture>(kMonitor);
                if (waiting->ShareNotOf(target, 0) > 0.05) break;
            }
            EXPECT_GT(waiting->ShareNotOf(target, 0), 0.05) << "target " << t;
            if (t > 0) EXPECT_TRUE(waiting->Save(L"calibration_target_" + std::to_wstring(t + 1)));
            touched = program->LineCount();
            return;
        }
        // The page tells when it has painted the target taking its samples; from then
        // until it tells that the target has them all (the finger stays down till
        // then), the screen shows that look with the digits counted on. A screenshot
        // may come before the paint reached the screen, or before the digits' first
        // flip: it is taken again. Samples that reach a held-up page in one burst
        // complete the target before any paint: the page then says it never drew it.
        const std::string drawn = "calibration: target " + std::to_string(t) + " drawn sampling";
        const std::string sampled = "calibration: target " + std::to_string(t) + " has its samples";
        for (const DWORD start = GetTickCount(); !program->WaitForLineAfter(touched, drawn, 0) &&
                                                 !program->WaitForLineAfter(touched, sampled, 0) &&
                                                 GetTickCount() - start < kDrawnMs;
             Sleep(5))
            KeepFingerDown();
        std::unique_ptr<CScreenCapture> sampling;
        int readInTime = 0;  // screenshots taken while the page was bound to show the look
        const bool wasDrawn = program->WaitForLineAfter(touched, drawn, 0);
        while (wasDrawn && !sampling && !program->WaitForLineAfter(touched, sampled, 0)) {
            KeepFingerDown();
            auto frame = std::make_unique<CScreenCapture>(kMonitor);
            if (program->WaitForLineAfter(touched, sampled, 0)) break;
            ++readInTime;
            if (!frame->SameAs(*waiting, target) && frame->ShareNotOf(target, 0) >= 0.05 &&
                !frame->SameAs(*waiting, digits))
                sampling = std::move(frame);
        }
        if (sampling) {
            ++looksRead;
            EXPECT_TRUE(sampling->Save(L"calibration_target_" + std::to_wstring(t + 1) + L"_sampling"));
        } else if (!wasDrawn) {
            EXPECT_TRUE(program->WaitForLineAfter(touched, sampled, 0))
                << "target " << t << " neither drew its sampling nor took its samples\n" << Trace(*program);
            std::printf("target %d: its samples came in one burst, never drawn being taken\n", t);
        } else {
            // A machine too slow to read the screen once while the target took its
            // samples proves nothing either way: said, not judged.
            EXPECT_EQ(0, readInTime) << "the screen never showed target " << t
                                     << " taking its samples with its progress counted, though the page drew it";
            if (!readInTime) std::printf("target %d: no screenshot finished while it took its samples\n", t);
        }
        // After the last target the page shows its wheel a moment before it closes.
        // Recorded from the last sample on: the digits have stopped counting then, so
        // a slow machine's longer count cannot fill the recording before the wheel.
        if (t == 2) {
            for (const DWORD start = GetTickCount();
                 !program->WaitForLineAfter(touched, sampled, 0) && GetTickCount() - start < kDrawnMs; Sleep(5))
                KeepFingerDown();
            m_finger.reset();
            EXPECT_TRUE(monitor.WaitTouchPlayed());
            closing = std::make_unique<CScreenRecorder>(kMonitor);
        }
    })) << Trace(*program);
    EXPECT_GT(looksRead, 0) << "no target was seen on the screen taking its samples\n" << Trace(*program);
    // The page closes itself and the dialog hides. It shows its wheel a moment before
    // (the page's own test sees it drawn): a recording keeps it when it caught it.
    for (const DWORD start = GetTickCount(); IsWindowVisible(window) && GetTickCount() - start < kDrawnMs;) Sleep(20);
    EXPECT_FALSE(IsWindowVisible(window));
    ASSERT_TRUE(closing);
    closing->Stop();
    const CScreenCapture* wheel = closing->First([](const CScreenCapture& frame) {
        // The ring's left side, black while the targets and digits show.
        return frame.ShareNotOf({215, 200, 260, 280}, 0) > 0.2 && frame.ShareNotOf({60, 28, 100, 68}, 0) == 0;
    });
    if (wheel) {
        EXPECT_TRUE(wheel->Save(L"calibration_wheel"));
    }
    CXmlProfile stored;
    ASSERT_TRUE(stored.Load(ProfilePath().c_str()));
    EXPECT_EQ(1, stored.GetInt(L"Calibration", L"Cal3PtDone", 0));
    EXPECT_EQ(1, stored.GetInt(L"CalibrationFlip", L"Cal3PtDone", 0));

    // The next touch already lands where the finger is.
    const POINT probes[] = {{560, 300}, {150, 400}};
    for (const POINT& p : probes) {
        const POINT landed = Landing(p);
        EXPECT_LE(std::abs(landed.x - p.x), 2) << p.x << "," << p.y << "\n" << Trace(*program);
        EXPECT_LE(std::abs(landed.y - p.y), 2) << p.x << "," << p.y;
    }
    Quit();

    // And after a restart of the program.
    Start();
    const POINT landed = Landing(probe);
    EXPECT_LE(std::abs(landed.x - probe.x), 2) << Trace(*program);
    EXPECT_LE(std::abs(landed.y - probe.y), 2);
}

TEST_F(TapdeckCalibration, TargetsOnOneLineStartAgainAndAQuitMidwayStoresNothing) {
    Start();
    // As from the settings bar: no bar left on the screen (the folded button hides).
    ASSERT_TRUE(program->WaitForLine("menu state 1000", kProgramStepMs)) << Trace(*program);
    OpenCalibration();
    // The page's first frames: the first target, and the digits that flip to 000.
    const auto firstLook = [](const CScreenCapture& s) {
        for (const LONG left : {333, 388, 443})
            if (DarkShare(s, RECT{left, 210, left + 40, 236}) <= 0.1 || DarkShare(s, RECT{left, 242, left + 40, 266}) <= 0.1)
                return false;
        return s.ShareNotOf(RECT{60, 28, 100, 68}, 0) > 0.05;
    };
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kDrawnMs; Sleep(20))
        if (firstLook(CScreenCapture(kMonitor))) break;
    CScreenCapture shot(kMonitor);
    EXPECT_TRUE(shot.Save(L"calibration_first_target"));
    // The first target on a black page, the progress 000 in the middle; the other
    // targets wait unseen.
    EXPECT_GT(shot.ShareNotOf(RECT{60, 28, 100, 68}, 0), 0.05);
    EXPECT_GT(shot.ShareNotOf(RECT{330, 205, 490, 275}, 0), 0.5);
    EXPECT_EQ(0.0, shot.ShareNotOf(RECT{690, 210, 750, 270}, 0));
    EXPECT_EQ(0.0, shot.ShareNotOf(RECT{600, 20, 780, 120}, 0));
    // Each digit has finished its flip to 0: its ink fills the upper half of its cell
    // as well as the lower.
    for (const LONG left : {333, 388, 443}) {
        EXPECT_GT(DarkShare(shot, RECT{left, 210, left + 40, 236}), 0.1) << left;
        EXPECT_GT(DarkShare(shot, RECT{left, 242, left + 40, 266}), 0.1) << left;
    }

    // The second touch on the first target's line misses the second target's box.
    size_t before = program->Lines().size();
    HoldFingerOn(Miscalibrated(kTargets[0]));
    for (const DWORD start = GetTickCount();
         !program->WaitForLineAfter(before, "calibration: target 0 has its samples", 0) &&
         GetTickCount() - start < kProgramStepMs;
         Sleep(5))
        KeepFingerDown();
    m_finger.reset();
    ASSERT_TRUE(program->WaitForLineAfter(before, "calibration: target 1", kProgramStepMs)) << Trace(*program);
    before = program->Lines().size();
    Hold({kTargets[1].x, kTargets[0].y}, 12);
    ASSERT_TRUE(program->WaitForLineAfter(before, "calibration: restarted at target 0", kProgramStepMs)) << Trace(*program);

    // A companion that takes the screen mid-round closes the page: once it lets go,
    // touches are the dialog's own again.
    Hold(kTargets[0], 20);
    CCompanionProgram companion;
    ASSERT_NE(companion.Window(), nullptr);
    CNamedSharedBlock claim;
    ASSERT_TRUE(claim.Open(kLumbraIpcBlockName, sizeof(LUMBRA_IPC_BLOCK)));
    WriteFixedText(claim.As<LUMBRA_IPC_BLOCK>()->displayName, L"\\\\.\\DISPLAY2");
    SendMessageW(window, LumbraIpcMessage(), LUMBRA_CLAIM_DISPLAY, companion.Self());
    for (const DWORD start = GetTickCount(); IsWindowVisible(window) && GetTickCount() - start < kDrawnMs;) Sleep(20);
    EXPECT_FALSE(IsWindowVisible(window));
    SendMessageW(window, LumbraIpcMessage(), LUMBRA_RELEASE_DISPLAY, companion.Self());
    EXPECT_NE(-1000, Landing({400, 240}).x) << Trace(*program);

    // Quit while a target collects its samples.
    OpenCalibration();
    const std::vector<CString> keys = CalibrationKeys();
    Hold(kTargets[0], 20);
    Quit();
    EXPECT_TRUE(program->HasLine("ended;"));
    EXPECT_FALSE(program->HasLine("coefficients stored"));
    EXPECT_EQ(keys, CalibrationKeys());
}

}  // namespace
