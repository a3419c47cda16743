/*
 * Drives CCalibrationFlow with no window: a fake view records the timers, numbers and close
 * requests it is given, and the fake owner supplies a model on in-memory profiles. Time does not
 * pass by itself; a test presses raw points and then fires a pending timer by hand, so periods are
 * compared as numbers and not waited for. The cases cover a full run, rounds that go wrong,
 * samples that cannot be solved, closing, leaving and a missing model. Some tests start the same
 * flow again with a fresh owner for each case.
 */
#include "calibration/CalibrationFlow.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "CalibrationFakes.h"

namespace {

// A started timer is an entry from id to period, so starting it again replaces the period, as
// SetTimer does for the same id.
class FakeViewActions : public ICalibrationViewActions {
public:
    void StartTimer(int id, UINT periodMs) override { timers[id] = periodMs; }
    void StopTimer(int id) override {
        timers.erase(id);
        ++stops;
    }
    void ShowNumber(int value) override { numbers.push_back(value); }
    void Redraw() override { ++redraws; }
    void PassToWheel(int, int, BOOL) override { ++wheelTouches; }
    void AskToClose() override { ++closeRequests; }

    bool Running(int id) const { return timers.count(id) != 0; }
    // 0 stands for a timer not running, so comparing the result with 300 or 70 also proves that
    // the timer is pending.
    UINT Period(int id) const { return Running(id) ? timers.at(id) : 0; }

    std::map<int, UINT> timers;
    std::vector<int> numbers;
    int stops = 0, redraws = 0, wheelTouches = 0, closeRequests = 0;
};

// Each test declares its owner as a local, so the owner is gone before the fixture's flow is
// destroyed; the flow must not use it in a destructor.
class CalibrationFlowTest : public testing::Test {
public:  // the cases' lambdas drive the fixture
    void Open(FakeCalibrationOwner& o) {
        owner = &o;
        flow.Start(owner);
    }
    // The view kills a timer as it fires, then tells the flow.
    void Fire(int id) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(view.Running(id)) << "timer " << id;
        // The entry goes before the flow is told: OnTimer may start the same id again, and erasing
        // it afterwards would drop the new timer.
        view.timers.erase(id);
        flow.OnTimer(id);
    }
    // n touches held on the screen point: down, moves, and up when lift.
    void Press(POINT screen, int n, bool lift = true) {
        // Three touches give the phases 0, 1, 2, or 0, 1, 1 without the lift. A single touch is a
        // down even with lift set, because index 0 is tested first.
        const POINT raw = FakeCalibrationOwner::RawFor(screen);
        for (int i = 0; i < n; ++i) flow.OnTouch(raw.x, raw.y, i == 0 ? 0 : (lift && i == n - 1 ? 2 : 1));
    }
    // Every target pressed with enough samples, moving on as the timers fire.
    void RunAllTargets() {
        // 41 is the fake owner's default sample count, so one press completes a target. Nothing is
        // fired after the last target: the finish timer is left pending for the caller.
        const auto& targets = owner->calibration->m_targets;
        for (size_t t = 0; t < targets.size(); ++t) {
            Press(targets[t], 41);
            if (t + 1 < targets.size()) {
                Fire(kCalTimerNextTarget);
            }
        }
    }

    FakeViewActions view;
    CCalibrationFlow flow{&view};
    FakeCalibrationOwner* owner = nullptr;
};

TEST_F(CalibrationFlowTest, OpeningSetsTheModeAndShowsTheFirstTarget) {
    FakeCalibrationOwner o;
    o.flipped = TRUE;
    Open(o);
    EXPECT_TRUE(o.mode);
    EXPECT_TRUE(flow.IsSampling());
    EXPECT_EQ(0, flow.GetCurrentTarget());
    ASSERT_EQ(3u, flow.GetTargets().size());
    EXPECT_EQ(80, flow.GetTargets()[0].x);
    EXPECT_EQ(48, flow.GetTargets()[0].y);
    // The flip decides which set the samples solve, not where the targets are.
    EXPECT_TRUE(o.calibration->m_bCalibratingFlipped);
    POINT centre = {};
    int image = 0;
    ASSERT_TRUE(flow.GetTargetMark(&centre, &image));
    EXPECT_EQ(80, centre.x);
    EXPECT_EQ(kTargetWaiting, image);
    ASSERT_EQ(1u, o.events.size());
    EXPECT_EQ(CalibrationEvent::kTargetShown, o.events[0].event);
}

TEST_F(CalibrationFlowTest, AWholeRunStoresTheCoefficientsAndClosesAfterSeventyMilliseconds) {
    FakeCalibrationOwner o;
    Open(o);
    Press(o.calibration->m_targets[0], 20, false);
    EXPECT_EQ(300u, view.Period(kCalTimerRoundGap));
    EXPECT_EQ(50, flow.GetNumber());  // 20 of 40
    EXPECT_EQ(0, o.Count(CalibrationEvent::kTargetSampled));
    // The finger stays down past the target's last sample: the page tells once that
    // the target has its samples, so the finger may lift.
    Press(o.calibration->m_targets[0], 30, false);
    EXPECT_EQ(1, o.Count(CalibrationEvent::kTargetSampled));
    EXPECT_EQ(0, o.events.back().target);
    Press(o.calibration->m_targets[0], 2);
    EXPECT_EQ(-1, flow.GetCurrentTarget());
    EXPECT_EQ(100, flow.GetNumber());
    EXPECT_FALSE(view.Running(kCalTimerRoundGap));
    EXPECT_EQ(200u, view.Period(kCalTimerNextTarget));
    Fire(kCalTimerNextTarget);
    EXPECT_EQ(1, flow.GetCurrentTarget());
    EXPECT_EQ(0, flow.GetNumber());
    Press(o.calibration->m_targets[1], 41);
    Fire(kCalTimerNextTarget);
    Press(o.calibration->m_targets[2], 41);
    EXPECT_EQ(200u, view.Period(kCalTimerFinish));
    EXPECT_FALSE(o.Stored());

    // The expected target moves on with each match, so this passes only when targets 0, 1 and 2
    // are told in that order, once each.
    int sampledTarget = 0;
    for (const auto& e : o.events)
        if (e.event == CalibrationEvent::kTargetSampled) EXPECT_EQ(sampledTarget++, e.target);
    EXPECT_EQ(3, sampledTarget);
    Fire(kCalTimerFinish);
    EXPECT_TRUE(o.Stored());
    // The mode ends and the profile is saved together with the store, before the close timer
    // fires.
    EXPECT_FALSE(o.mode);
    EXPECT_EQ(1, o.saves);
    EXPECT_TRUE(flow.IsClosing());
    EXPECT_EQ(70u, view.Period(kCalTimerClose));
    EXPECT_EQ(1, o.Count(CalibrationEvent::kStored));
    // The targets were hit exactly: the new set maps them onto themselves.
    POINT out = {};
    // The raw points come from the inverse of model 102's built-in set, so the solved set must
    // lead back to the same screen points. One pixel of slack covers the rounding of raw points to
    // whole numbers.
    o.calibration->Transform(FALSE, FakeCalibrationOwner::RawFor({720, 240}).x,
                             FakeCalibrationOwner::RawFor({720, 240}).y, &out);
    EXPECT_NEAR(720, out.x, 1);
    EXPECT_NEAR(240, out.y, 1);

    Press(o.calibration->m_targets[0], 3);  // ignored while closing
    EXPECT_EQ(0, view.wheelTouches);
    Fire(kCalTimerClose);
    EXPECT_EQ(1, view.closeRequests);
}

TEST_F(CalibrationFlowTest, EveryWrongRoundStartsAgainAtTheFirstTarget) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the fixture is handed
        // in as an argument.
        void (*spoil)(CalibrationFlowTest&);
    } cases[] = {
        {"a sample outside the target's box",
         [](CalibrationFlowTest& t) { t.Press({400, 240}, 1); }},
        {"the finger lifted for 300 ms mid-round",
         [](CalibrationFlowTest& t) {
             EXPECT_EQ(300u, t.view.Period(kCalTimerRoundGap));
             t.Fire(kCalTimerRoundGap);
             EXPECT_EQ(CTouchCalibration::stepUnstable, t.owner->calibration->m_nStepResult);
             EXPECT_EQ(50u, t.view.Period(kCalTimerRestart));
             t.Fire(kCalTimerRestart);
         }},
        {"a touch after the round went unstable",
         [](CalibrationFlowTest& t) {
             t.Fire(kCalTimerRoundGap);
             t.Press(t.owner->calibration->m_targets[1], 1, false);
             // The touch lies on the right target and still cannot save the round; it only moves
             // the pending restart from 50 ms to 200 ms.
             EXPECT_EQ(200u, t.view.Period(kCalTimerRestart));
             t.Fire(kCalTimerRestart);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCalibrationOwner o;
        Open(o);
        // Target 0 is finished first and the round is spoiled at target 1, so a restart at the
        // first target differs from merely repeating the current one.
        Press(o.calibration->m_targets[0], 41);
        Fire(kCalTimerNextTarget);
        Press(o.calibration->m_targets[1], 10, false);
        // The first case fires no timer, so its restart must happen within the touch itself; the
        // other two reach it through the restart timer.
        c.spoil(*this);
        EXPECT_EQ(0, flow.GetCurrentTarget());
        EXPECT_EQ(0, o.calibration->m_nCurrentPoint);
        EXPECT_EQ(CTouchCalibration::stepCollecting, o.calibration->m_nStepResult);
        EXPECT_EQ(0, flow.GetNumber());
        EXPECT_FALSE(flow.IsTouchHeld());
        EXPECT_EQ(1, o.Count(CalibrationEvent::kRestarted));
        EXPECT_FALSE(o.Stored());
        // The cases share one view, so a timer left by this one must not count for the next.
        view.timers.clear();
    }
}

TEST_F(CalibrationFlowTest, DegenerateSamplesAreNeverStored) {
    // A model of no group refuses no sample, so only the solve can stop them.
    const struct {
        const char* name;
        // Raw controller values, fed without RawFor. Solving the coefficients needs three points
        // off one line; in the first case the steps (1500, 1500) and (3000, 3000) give 1500 * 3000
        // - 1500 * 3000 = 0.
        POINT raw[3];
    } cases[] = {
        {"three touches on one line", {{500, 500}, {2000, 2000}, {3500, 3500}}},
        {"a finger that never moved", {{2048, 2048}, {2048, 2048}, {2048, 2048}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With one sample per target, a single down touch finishes each of them.
        FakeCalibrationOwner o(0, 1);
        Open(o);
        for (int t = 0; t < 3; ++t) {
            flow.OnTouch(c.raw[t].x, c.raw[t].y, 0);
            if (t < 2) Fire(kCalTimerNextTarget);
        }
        Fire(kCalTimerFinish);
        EXPECT_FALSE(o.Stored());
        EXPECT_EQ(1, o.Count(CalibrationEvent::kRefused));
        // A refused solve puts the flow back at the first target with the mode still set and no
        // close pending, so the user can try again.
        EXPECT_TRUE(flow.IsSampling());
        EXPECT_FALSE(flow.IsClosing());
        EXPECT_EQ(0, flow.GetCurrentTarget());
        EXPECT_FALSE(view.Running(kCalTimerClose));
        EXPECT_TRUE(o.mode);
        view.timers.clear();
    }
}

TEST_F(CalibrationFlowTest, ClosingMidwayStopsEveryTimerAndStoresNothing) {
    // Closed while a round runs, and while the solve waits for its timer.
    for (const bool allTargetsDone : {false, true}) {
        SCOPED_TRACE(allTargetsDone ? "solve pending" : "sampling");
        FakeCalibrationOwner o;
        Open(o);
        if (allTargetsDone) RunAllTargets();
        else Press(o.calibration->m_targets[0], 5, false);
        ASSERT_FALSE(view.timers.empty());
        // Read before Stop empties the map. The map is ordered by id, so this is the lowest
        // pending one.
        const int pending = view.timers.begin()->first;
        flow.Stop();
        EXPECT_TRUE(view.timers.empty());
        EXPECT_FALSE(o.mode);
        EXPECT_EQ(1, o.saves);
        // Called directly, since Fire insists on a running timer. KillTimer does not remove a
        // WM_TIMER already in the queue, so the flow itself has to ignore it.
        flow.OnTimer(pending);  // a tick already queued
        Press(o.calibration->m_targets[0], 3);
        EXPECT_TRUE(view.timers.empty());
        EXPECT_FALSE(o.Stored());
        EXPECT_EQ(0, view.closeRequests);
    }
}

TEST_F(CalibrationFlowTest, LeavingClosesAfterHalfASecondWithoutStoring) {
    FakeCalibrationOwner o;
    Open(o);
    RunAllTargets();  // even with the solve pending
    flow.Leave();
    // The finish timer would store after 200 ms, well before the 500 ms close, so leaving has to
    // cancel it.
    EXPECT_FALSE(view.Running(kCalTimerFinish));
    EXPECT_EQ(500u, view.Period(kCalTimerClose));
    Fire(kCalTimerClose);
    EXPECT_EQ(1, view.closeRequests);
    EXPECT_FALSE(o.Stored());
    EXPECT_EQ(1, o.Count(CalibrationEvent::kLeft));
}

TEST_F(CalibrationFlowTest, WithoutAModelThePageIgnoresTouches) {
    FakeCalibrationOwner o;
    o.hasModel = false;
    Open(o);
    // The mode is set even without a model; touches then reach neither the samples nor the wheel.
    EXPECT_TRUE(o.mode);
    Press({80, 48}, 3);
    EXPECT_TRUE(view.timers.empty());
    EXPECT_EQ(0, view.wheelTouches);
    EXPECT_FALSE(flow.GetTargetMark(nullptr, nullptr));
}

TEST_F(CalibrationFlowTest, TheTargetPictureFollowsTheRound) {
    FakeCalibrationOwner o;
    Open(o);
    POINT centre = {};
    int image = 0;
    auto mark = [&] {
        // Reset before each call, so a value kept from the last one cannot pass for a new answer.
        centre = {-1, -1};
        image = 0;
        return flow.GetTargetMark(&centre, &image);
    };
    // These 3 samples and the 38 below make up the 41 that finish the target.
    Press(o.calibration->m_targets[0], 3, false);
    ASSERT_TRUE(mark());
    EXPECT_EQ(kTargetSampling, image);
    Press(o.calibration->m_targets[0], 38);  // done, finger lifted: the next target waits
    ASSERT_TRUE(mark());
    EXPECT_EQ(720, centre.x);
    EXPECT_EQ(kTargetWaiting, image);
    Fire(kCalTimerNextTarget);
    ASSERT_TRUE(mark());
    EXPECT_EQ(720, centre.x);
    EXPECT_EQ(kTargetWaiting, image);
    Press(o.calibration->m_targets[1], 41, false);  // done, finger still down
    ASSERT_TRUE(mark());
    // The mark already stands on the next target while the finger is down and the timer is still
    // pending.
    EXPECT_EQ(400, centre.x);
    Fire(kCalTimerNextTarget);
    Press(o.calibration->m_targets[2], 41);
    EXPECT_FALSE(mark());  // all done: no target while the solve waits
}

}  // namespace
