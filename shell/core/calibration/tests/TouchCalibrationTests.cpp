/*
 * Checks the touch calibration from stored profile values through to mapped pixels. The fixture
 * keeps two in-memory profiles and builds a fresh CTouchCalibration over them, so what a test
 * writes to a profile, or what Solve stores there, reaches the next object. The first tests cover
 * mapping and the choice of coefficient set, the middle ones walk the three-point procedure
 * through its step results, and the later ones solve, store and reload. Expected points are
 * literal pixel values, so a change to a built-in row or to rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TempFolder.h"
#include "calibration/TouchCalibration.h"

namespace {

// POINT is a plain Windows struct without an operator==. As this one sits in an unnamed namespace,
// argument-dependent lookup from inside gtest does not find it, so the tests compare in place with
// EXPECT_TRUE(a == b) instead of EXPECT_EQ.
bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// Starts from (-1, -1), which none of the expected points equals, so a Transform that leaves the
// output untouched fails the comparison as well. The TRUE result is checked on every call.
POINT Map(const CTouchCalibration& calibration, BOOL flipped, int rx, int ry) {
    POINT out = {-1, -1};
    EXPECT_TRUE(calibration.Transform(flipped, rx, ry, &out));
    return out;
}

// The calibration object holds plain pointers to both profiles. It is declared after them and so
// destroyed before them; keep that order. The profiles live for one whole test and carry their
// values from one Make to the next.
class TouchCalibration : public testing::Test {
protected:
    // Replaces the object but keeps the profiles. SetModel reads the stored sets, so a test has to
    // write its coefficients before it calls Make.
    CTouchCalibration& Make(int model, int width, int height) {
        calibration = std::make_unique<CTouchCalibration>(&device, &common);
        calibration->SetScreenSize(width, height);
        // The result is not checked, because several tests pass model 0, which belongs to no group
        // and gives FALSE.
        calibration->SetModel(model);
        return *calibration;
    }

    // Runs the whole procedure with the given samples per target; the result of the
    // last AddSample.
    int RunProcedure(const std::vector<std::vector<POINT>>& perTarget) {
        calibration->Begin();
        // -1 is no StepResult, so a run without a single sample cannot pass for a finished one.
        int result = -1;
        for (size_t t = 0; t < perTarget.size(); ++t) {
            for (const POINT& sample : perTarget[t]) result = calibration->AddSample(sample.x, sample.y);
            // The last target answers stepAllDone instead, so NextPoint is not called after it and
            // the procedure stays where Solve expects it. After stepRestart the remaining samples
            // are still fed in, and the caller sees the final result.
            if (result == CTouchCalibration::stepTargetDone) {
                EXPECT_TRUE(calibration->NextPoint());
            }
        }
        return result;
    }

    CXmlProfile device;
    CXmlProfile common;
    std::unique_ptr<CTouchCalibration> calibration;
};

TEST_F(TouchCalibration, BuiltInTransformsOfTheModelGroups) {
    // The two model 100 rows show the mirroring at the raw centre: 394 + 406 = 800 and 234 + 246 =
    // 480. In the linear rows raw y runs against screen y: 2048 * 800 / 4096 = 400 across, but 480
    // - 1024 * 480 / 4096 = 360 down.
    const struct { int model, width, height; BOOL flipped; int rx, ry; POINT expected; } cases[] = {
        {100, 800, 480, FALSE, 2048, 2048, {394, 234}},  {100, 800, 480, TRUE, 2048, 2048, {406, 246}},
        {105, 800, 480, FALSE, 500, 3600, {80, 30}},      {110, 800, 480, TRUE, 3900, 300, {782, 476}},
        {101, 480, 272, FALSE, 2048, 2048, {233, 129}},  {104, 480, 272, TRUE, 500, 3600, {53, 31}},
        {106, 1024, 600, FALSE, 3900, 300, {1002, 567}}, {112, 1024, 600, TRUE, 2048, 2048, {506, 309}},
        // No group: linear scaling, the same flipped or not.
        {0, 800, 480, FALSE, 2048, 1024, {400, 360}},    {0, 800, 480, TRUE, 2048, 1024, {400, 360}},
        {113, 1024, 600, FALSE, 4096, 0, {1024, 600}},
    };
    for (const auto& c : cases) {
        Make(c.model, c.width, c.height);
        EXPECT_TRUE(c.expected == Map(*calibration, c.flipped, c.rx, c.ry)) << c.model << (c.flipped ? " flipped" : "");
    }
}

// Covers every code from 100 to 112 and the direct neighbours 99 and 113. A refused code must
// leave the set of the model chosen before it, here 101, in place. The local object hides the
// fixture's pointer of the same name.
TEST_F(TouchCalibration, ModelCodesOutsideTheGroupsHaveNoBuiltInSet) {
    CTouchCalibration calibration(&device, &common);
    for (int model = 100; model <= 112; ++model) EXPECT_TRUE(calibration.SetModel(model, nullptr)) << model;
    calibration.SetModel(101, nullptr);
    const CalibrationCoefficients before = calibration.m_normal;
    for (int model : {0, 99, 113, 200}) EXPECT_FALSE(calibration.SetModel(model, nullptr)) << model;
    EXPECT_EQ(before.A, calibration.m_normal.A) << "the sets stay as they were";
}

// The targets lie at 10 % / 10 %, 90 % / 50 % and 50 % / 90 % of the screen, rounded to the
// nearest pixel: 102.4 becomes 102 and 921.6 becomes 922. A scale is screen size over raw size,
// 1024 / 4096 = 0.25.
TEST_F(TouchCalibration, TargetsAndScales) {
    Make(106, 1024, 600);
    ASSERT_EQ(3, calibration->m_nTargetCount);
    EXPECT_TRUE((POINT{102, 60}) == calibration->m_targets[0]);  // 102.4, 60
    EXPECT_TRUE((POINT{922, 300}) == calibration->m_targets[1]);  // 921.6
    EXPECT_TRUE((POINT{512, 540}) == calibration->m_targets[2]);
    EXPECT_DOUBLE_EQ(0.25, calibration->m_dScaleX);
    EXPECT_DOUBLE_EQ(600.0 / 4096, calibration->m_dScaleY);
}

// Which set serves: the one of the orientation when it is calibrated, else the other
// calibrated one, else the model's built-in transform.
TEST_F(TouchCalibration, CalibratedSetsServeBothOrientations) {
    // Raw (1000, 2000) is used throughout, so the result alone tells which set served. Most
    // expected points lie outside the 800 x 480 screen, which also shows that Transform does not
    // clamp to it.
    const struct { bool normal, flipped; BOOL flippedScreen; POINT expected; } cases[] = {
        {true, true, FALSE, {1000, 2000}},   // normal set: x = rx, y = ry
        {true, true, TRUE, {2000, 4000}},    // flipped set: x = 2 rx, y = 2 ry
        {true, false, TRUE, {1000, 2000}},   // only the normal set: also when flipped
        {false, true, FALSE, {2000, 4000}},  // only the flipped set: also when not flipped
        {false, false, FALSE, {180, 241}},   // built-in row of model 100
    };
    for (const auto& c : cases) {
        // Both sections are emptied first, since the device profile is shared by all cases and a
        // set from the case before would otherwise still count as calibrated.
        device.WriteString(L"Calibration", nullptr, nullptr);
        device.WriteString(L"CalibrationFlip", nullptr, nullptr);
        if (c.normal) {
            for (const wchar_t* key : {L"CalB", L"CalC", L"CalD", L"CalF"}) device.WriteString(L"Calibration", key, L"0.000000");
            device.WriteString(L"Calibration", L"CalA", L"1.000000");
            device.WriteString(L"Calibration", L"CalE", L"1.000000");
            // Cal3PtDone marks the section as calibrated; a case that leaves it out falls back to
            // the other set or to the built-in row.
            device.WriteInt(L"Calibration", L"Cal3PtDone", 1);
        }
        if (c.flipped) {
            device.WriteString(L"CalibrationFlip", L"CalA", L"2.0");
            device.WriteString(L"CalibrationFlip", L"CalE", L"2");  // missing B, C, D, F read as 0
            device.WriteInt(L"CalibrationFlip", L"Cal3PtDone", 1);
        }
        Make(100, 800, 480);
        EXPECT_TRUE(c.expected == Map(*calibration, c.flippedScreen, 1000, 2000)) << c.normal << c.flipped << c.flippedScreen;
    }
}

// One unusable coefficient rejects the whole set, even with Cal3PtDone at 1 and five valid values
// beside it. 1e999 is written as a number but exceeds the range of a double. The model's built-in
// row then serves, giving (394, 234) as for an uncalibrated device.
TEST_F(TouchCalibration, StoredValuesThatAreNoNumbersAreNotUsed) {
    for (const wchar_t* bad : {L"nan", L"inf", L"-inf", L"1e999"}) {
        device.WriteString(L"Calibration", L"CalA", bad);
        for (const wchar_t* key : {L"CalB", L"CalC", L"CalD", L"CalE", L"CalF"}) device.WriteString(L"Calibration", key, L"1");
        device.WriteInt(L"Calibration", L"Cal3PtDone", 1);
        Make(100, 800, 480);
        EXPECT_FALSE(calibration->m_bNormalCalibrated);
        EXPECT_TRUE((POINT{394, 234}) == Map(*calibration, FALSE, 2048, 2048));
    }
}

TEST_F(TouchCalibration, SamplesPerTargetComeFromTheCommonProfile) {
    // A target is done with the sample that exceeds the configured count, so 3 needs 4 samples and
    // 0 needs 1. A negative count acts like 0, and a missing key like the default of 40.
    const struct { const wchar_t* count; int samplesToFinish; } cases[] = {
        {nullptr, 41}, {L"40", 41}, {L"3", 4}, {L"0", 1}, {L"-5", 1},
    };
    for (const auto& c : cases) {
        common.WriteString(L"Calibration", L"MeasureCount3", c.count);
        Make(0, 800, 480);  // no group: no sample is refused
        calibration->Begin();
        for (int i = 1; i < c.samplesToFinish; ++i) ASSERT_EQ(0, calibration->AddSample(100, 100)) << i;
        EXPECT_EQ(CTouchCalibration::stepTargetDone, calibration->AddSample(100, 100));
        EXPECT_EQ(100, calibration->GetProgress());
        EXPECT_EQ(CTouchCalibration::stepTargetDone, calibration->AddSample(100, 100)) << "held until NextPoint";
    }
}

TEST_F(TouchCalibration, Progress) {
    common.WriteInt(L"Calibration", L"MeasureCount3", 40);
    Make(0, 800, 480);
    EXPECT_EQ(0, calibration->GetProgress()) << "no procedure yet";
    calibration->Begin();
    // The counts are running totals. One sample of 40 is 2.5 % and shows as 3; the 41st, which
    // completes the target, stays at 100.
    const struct { int samples, percent; } steps[] = {{0, 0}, {1, 3}, {10, 25}, {30, 75}, {40, 100}, {41, 100}};
    int added = 0;
    for (const auto& step : steps) {
        while (added < step.samples) calibration->AddSample(5, 5), ++added;
        EXPECT_EQ(step.percent, calibration->GetProgress()) << step.samples;
    }
}

// The box around a target runs from target - W/10 (inside) to target + W/10 (outside),
// judged with the model's built-in row.
TEST_F(TouchCalibration, SamplesOutsideTheTargetBoxRestartTheProcedure) {
    Make(100, 800, 480);
    const POINT target = calibration->m_targets[0];  // (80, 48); the box is x 0..159, y 0..95
    // Finds the first raw x that maps to the wanted pixel by trying all 4096 values, so the test
    // needs no inverse of the built-in row. It gives -1 when no raw x lands there. Raw y stays at
    // 3500 throughout.
    auto rawFor = [&](int wantX) {
        for (int rx = 0; rx < 4096; ++rx)
            if (Map(*calibration, FALSE, rx, 3500).x == wantX) return rx;
        return -1;
    };
    const int y = Map(*calibration, FALSE, rawFor(target.x - 80), 3500).y;
    // With y clear of the box's upper and lower edges, only x can decide whether a sample is
    // accepted.
    ASSERT_TRUE(y > target.y - 48 && y < target.y + 47) << "y well inside";
    // The edges are pixel 0 (80 - 80, accepted), 159 (the last one accepted) and 160 (80 + 80, the
    // first one refused).
    const int leftEdge = rawFor(target.x - 80), rightEdge = rawFor(target.x + 80), lastInside = rawFor(target.x + 79);
    ASSERT_GE(leftEdge, 0);
    ASSERT_GE(rightEdge, 0);

    calibration->Begin();
    EXPECT_EQ(0, calibration->AddSample(leftEdge, 3500));
    EXPECT_EQ(0, calibration->AddSample(lastInside, 3500));
    EXPECT_EQ(CTouchCalibration::stepRestart, calibration->AddSample(rightEdge, 3500));
    EXPECT_EQ(CTouchCalibration::stepRestart, calibration->AddSample(leftEdge, 3500)) << "until Begin";
    // The sample that missed and the one sent after it were not kept; only the two accepted ones
    // remain. The Begin that follows empties the group, so the count below is 1 and not 3.
    EXPECT_EQ(2u, calibration->m_groups[0].samples.size());
    calibration->Begin();
    EXPECT_EQ(0, calibration->AddSample(leftEdge, 3500));
    EXPECT_EQ(1u, calibration->m_groups[0].samples.size());
}

TEST_F(TouchCalibration, ProcedureStates) {
    // With a count of 0 a single sample completes a target, so each AddSample below is one step of
    // the procedure.
    common.WriteInt(L"Calibration", L"MeasureCount3", 0);
    Make(0, 800, 480);
    calibration->Begin();
    EXPECT_FALSE(calibration->Solve()) << "before the last target is done";
    EXPECT_EQ(1, calibration->AddSample(100, 100));
    EXPECT_EQ(0, calibration->m_nCurrentPoint);
    EXPECT_TRUE(calibration->NextPoint());
    EXPECT_EQ(1, calibration->m_nCurrentPoint);
    EXPECT_EQ(0, calibration->GetProgress());
    EXPECT_EQ(1, calibration->AddSample(3000, 2000));
    EXPECT_TRUE(calibration->NextPoint());
    EXPECT_EQ(2, calibration->AddSample(1500, 500));
    EXPECT_FALSE(calibration->NextPoint()) << "after the third target";
    EXPECT_EQ(2, calibration->m_nCurrentPoint);
    // A further sample after the last target changes neither the target nor the result, so the
    // procedure still waits for Solve.
    EXPECT_EQ(2, calibration->AddSample(1, 1));
    EXPECT_TRUE(device.GetString(L"Calibration", L"Cal3PtDone", L"").IsEmpty()) << "Solve not called yet";
    EXPECT_FALSE(calibration->SaveCoefficients()) << "nothing solved to store";
    // Neither the samples nor the refused save may create a section in the device profile.
    EXPECT_EQ(0u, device.GetSectionCount());
}

// Samples made from a known transform give back exactly that transform: the normal
// set directly, the flipped set as its mirror image through the screen's centre.
TEST_F(TouchCalibration, SolveRecoversAnExactTransformAndStoresIt) {
    // x = 0.2 rx - 20, y = -0.125 ry + 500 on 800 x 480, close to model 100's row,
    // so every sample lies in its target's box.
    const CalibrationCoefficients exact = {0.2, 0, -20, 0, -0.125, 500};
    // Each raw point maps exactly onto its target: 0.2 * 500 - 20 = 80 and -0.125 * 3616 + 500 =
    // 48, the first target. The others give (720, 240) and (400, 432).
    const std::vector<POINT> raw = {{500, 3616}, {3700, 2080}, {2100, 544}};  // the targets' raw points
    const POINT jitter[4] = {{3, 2}, {-3, -2}, {1, -4}, {-1, 4}};            // averages exactly to 0
    std::vector<std::vector<POINT>> samples(3);
    for (int t = 0; t < 3; ++t)
        for (const POINT& j : jitter) samples[t].push_back(POINT{raw[t].x + j.x, raw[t].y + j.y});
    // The mirror image is 800 - x(4096 - rx) and 480 - y(4096 - ry). The slopes stay the same and
    // only the offsets change: C = 800 - 819.2 + 20 = 0.8 and F = 480 + 512 - 500 = 492.
    const CalibrationCoefficients mirrored = {0.2, 0, 800 - 4096 * 0.2 + 20, 0, -0.125, 480 + 4096 * 0.125 - 500};

    for (BOOL whileFlipped : {FALSE, TRUE}) {
        SCOPED_TRACE(whileFlipped ? "calibrated while flipped" : "calibrated upright");
        device.WriteString(L"Calibration", nullptr, nullptr);
        device.WriteString(L"CalibrationFlip", nullptr, nullptr);
        // A count of 3 takes four samples per target, just the number of jitter offsets. With
        // fewer the offsets would not cancel and the averages would miss the raw points.
        common.WriteInt(L"Calibration", L"MeasureCount3", 3);
        Make(100, 800, 480);
        // Decides which set is solved directly from the samples; the other one is derived as its
        // mirror image.
        calibration->m_bCalibratingFlipped = whileFlipped;
        ASSERT_EQ(CTouchCalibration::stepAllDone, RunProcedure(samples));
        ASSERT_TRUE(calibration->Solve());

        const CalibrationCoefficients& direct = whileFlipped ? calibration->m_flipped : calibration->m_normal;
        const CalibrationCoefficients& other = whileFlipped ? calibration->m_normal : calibration->m_flipped;
        const double* got = &direct.A;
        const double* gotOther = &other.A;
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR((&exact.A)[i], got[i], 1e-9) << i;
            EXPECT_NEAR((&mirrored.A)[i], gotOther[i], 1e-9) << i;
        }
        EXPECT_STREQ(L"1", device.GetString(L"Calibration", L"Cal3PtDone", L""));
        EXPECT_STREQ(L"1", device.GetString(L"CalibrationFlip", L"Cal3PtDone", L""));
        // Values are stored with six decimals. The normal section holds the direct offset -20
        // after an upright run and the mirrored 0.8 after a flipped one.
        EXPECT_STREQ(whileFlipped ? L"0.800000" : L"-20.000000", device.GetString(L"Calibration", L"CalC", L""));
        EXPECT_STREQ(L"-0.125000", device.GetString(L"CalibrationFlip", L"CalE", L""));
        EXPECT_EQ(CTouchCalibration::stepAllDone, calibration->m_nStepResult) << "Solve leaves the state";

        // Stored and read again by the next start: the targets' raw points land on the targets.
        CTouchCalibration next(&device, &common);
        next.SetScreenSize(800, 480);
        next.SetModel(100);
        const BOOL orientation = whileFlipped;
        for (int t = 0; t < 3; ++t) EXPECT_TRUE(next.m_targets[t] == Map(next, orientation, raw[t].x, raw[t].y)) << t;
    }
}

TEST_F(TouchCalibration, SamplesOnOneLineKeepTheOldCalibration) {
    // The sliver is not exactly on one line: its triangle is 3900 raw units wide but only 2 high.
    // It must be refused as well, because tiny sample errors would swing the solved transform
    // widely.
    const struct { const char* what; std::vector<std::vector<POINT>> samples; } cases[] = {
        {"one spot", {{{1000, 1000}}, {{1000, 1000}}, {{1000, 1000}}}},
        {"one line", {{{100, 100}}, {{2000, 2000}}, {{4000, 4000}}}},
        {"a sliver", {{{100, 100}}, {{4000, 100}}, {{2000, 102}}}},
        {"one row", {{{100, 700}}, {{3000, 700}}, {{2000, 700}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        common.WriteInt(L"Calibration", L"MeasureCount3", 0);
        Make(0, 800, 480);  // no group: no sample is refused
        // Sets up an earlier calibration by hand, after Make, so the checks below can tell whether
        // the failed Solve touched it.
        calibration->m_bNormalCalibrated = TRUE;
        calibration->m_normal = {1, 0, 0, 0, 1, 0};
        ASSERT_EQ(CTouchCalibration::stepAllDone, RunProcedure(c.samples));
        EXPECT_FALSE(calibration->Solve());
        EXPECT_EQ(CTouchCalibration::stepRestart, calibration->m_nStepResult);
        EXPECT_EQ(CTouchCalibration::stepRestart, calibration->AddSample(1, 1));
        EXPECT_EQ(1.0, calibration->m_normal.A);
        EXPECT_TRUE(std::isfinite(calibration->m_normal.C));
        EXPECT_FALSE(calibration->SaveCoefficients());
        EXPECT_EQ(nullptr, device.FindSection(L"Calibration")) << "nothing stored";
    }
}

TEST(TouchCalibrationProfiles, SampleCountsAreWrittenBackToTheCommonProfile) {
    CTempFolder folder;
    CXmlProfile common, device;
    // Load ties the profile to its path, which the constructor needs for saving. The result is not
    // checked, as the file is only written later.
    common.Load(folder / L"CommonSetting.xml");
    common.WriteInt(L"Calibration", L"MeasureCount3", 12);
    CTouchCalibration calibration(&device, &common);
    // The permit variation was never written, so it takes its default of 10, and that default must
    // reach the file too. The count of 12 that was already there must survive.
    EXPECT_EQ(10, calibration.m_nPermitVariation);
    EXPECT_FALSE(common.IsDirty()) << "saved";
    CXmlProfile saved;
    ASSERT_TRUE(saved.Load(folder / L"CommonSetting.xml"));
    EXPECT_STREQ(L"12", saved.GetString(L"Calibration", L"MeasureCount3", L""));
    EXPECT_STREQ(L"10", saved.GetString(L"Calibration", L"MeasurePermitVariation", L""));

    // Without profiles and without SetScreenSize, the member defaults of 800 x 480 and the
    // built-in row apply, so the point matches the one of the first test.
    CTouchCalibration withoutProfiles(nullptr, nullptr);
    withoutProfiles.SetModel(100);
    EXPECT_TRUE((POINT{394, 234}) == Map(withoutProfiles, FALSE, 2048, 2048));
}

}  // namespace
