#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battery/BatteryCurveModel.h"
#include "battery/BatteryCurveTables.h"

namespace {

using Notes = std::vector<std::pair<WPARAM, LPARAM>>;

// The host of the tests: a clock they set, the notifications in order, the timer.
class CFakeHost : public IBatteryCurveHost {
public:
    DWORD Now() override { return now; }
    void Notify(WPARAM code, LPARAM value) override { notes.emplace_back(code, value); }
    void StartRiseTimer(UINT periodMs) override { timerPeriod = periodMs; }
    void StopRiseTimer() override { timerPeriod = 0; }

    Notes Take() { return std::exchange(notes, {}); }

    DWORD now = 5000;
    Notes notes;
    UINT timerPeriod = 0;
};

// Raw readings of some voltages (raw = V / 6.6 x 4095, rounded up).
constexpr int kRaw4V25 = 2637;  // above the charge curve's end (4.2 V)
constexpr int kRaw3V7 = 2296;

class BatteryCurve : public testing::Test {
protected:
    CFakeHost host;
    CBatteryCurveModel curve{host};
};

TEST_F(BatteryCurve, LevelIsTheTrimmedAverageOfTheLastTenReadings) {
    const struct { std::vector<int> readings; int level; } cases[] = {
        {{2000}, 2000},
        {{2000, 2011}, 2005},
        {{2000, 2010, 2031}, 2013},
        {{2000, 2000, 2000, 2010}, 2000},  // (8010 - 2010 - 2000) / 2
        {{2000, 2100, 1900, 2050, 1950}, 2000},
        {{3000, 2500, 2500, 2500, 2500, 2500, 2500, 2500, 2500, 2500, 2100, 2100}, 2450},  // 3000 and a 2500 dropped
    };
    for (const auto& c : cases) {
        curve.Reset();
        curve.SetChargeState(CBatteryCurveModel::stateFull);
        for (int raw : c.readings) EXPECT_NE(CBatteryCurveModel::sampleRejected, curve.AddLevelSample(raw));
        EXPECT_EQ(c.level, curve.GetLevel()) << c.readings.size() << " readings";
        EXPECT_LE(curve.GetSampleCount(), 10);
    }
}

TEST_F(BatteryCurve, VoltageOnTheCurves) {
    const struct { double volts; BOOL discharging; int percent; } cases[] = {
        {4.3, TRUE, 100},  {4.087, TRUE, 100}, {3.834, TRUE, 84}, {3.553, TRUE, 50}, {3.446, TRUE, 22},
        {3.002, TRUE, 0},  {3.0, TRUE, 0},     {2.5, TRUE, 0},
        {3.0, FALSE, 0},   {3.573, FALSE, 0},  {3.606, FALSE, 0}, {3.86, FALSE, 19}, {3.925, FALSE, 40},
        {4.0, FALSE, 58},  {4.2, FALSE, 81},
    };
    for (const auto& c : cases) EXPECT_EQ(c.percent, curve.VoltageToPercent(c.volts, c.discharging)) << c.volts;
    EXPECT_FALSE(curve.IsRising());
    EXPECT_EQ(81, curve.VoltageToPercent(4.25, FALSE));
    EXPECT_TRUE(curve.IsRising()) << "beyond the charge curve the rise starts";
}

TEST_F(BatteryCurve, CurveTablesKeepTheirMeasuredRows) {
    const struct { const BatteryCurveRow* table; int row; uint32_t t; double volts; } rows[] = {
        {kDischargeCurve, 0, 0, 4.087},     {kDischargeCurve, 1, 9, 4.079},    {kDischargeCurve, 100, 989, 3.834},
        {kDischargeCurve, 322, 3187, 3.553}, {kDischargeCurve, 500, 4946, 3.446}, {kDischargeCurve, 642, 6351, 3.002},
        {kDischargeCurve, 643, 6351, 3.0},  {kChargeCurve, 0, 0, 3.573},       {kChargeCurve, 1, 25, 3.606},
        {kChargeCurve, 50, 1232, 3.86},     {kChargeCurve, 104, 2558, 3.925},   {kChargeCurve, 150, 3690, 4.0},
        {kChargeCurve, 208, 5115, 4.2},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.t, r.table[r.row].t) << r.row;
        EXPECT_DOUBLE_EQ(r.volts, r.table[r.row].volts) << r.row;
    }
    for (size_t i = 1; i < std::size(kDischargeCurve); ++i) EXPECT_LE(kDischargeCurve[i - 1].t, kDischargeCurve[i].t);
    for (size_t i = 1; i < std::size(kChargeCurve); ++i) EXPECT_LE(kChargeCurve[i - 1].t, kChargeCurve[i].t);
}

TEST_F(BatteryCurve, PercentStaysWithinOneTo99UnlessFull) {
    const struct { int state; int raw; int percent; } cases[] = {
        {CBatteryCurveModel::stateDischarging, 100, 1},  {CBatteryCurveModel::stateDischarging, 4095, 99},
        {CBatteryCurveModel::stateCharging, 100, 1},     {CBatteryCurveModel::stateFull, 100, 100},
        {CBatteryCurveModel::stateFull, kRaw3V7, 100},
    };
    for (const auto& c : cases) {
        curve.Reset();
        curve.SetChargeState(c.state);
        host.Take();
        EXPECT_EQ(CBatteryCurveModel::samplePosted, curve.AddLevelSample(c.raw));
        EXPECT_EQ((Notes{{1, c.percent}}), host.Take()) << c.state << " " << c.raw;
    }
}

TEST_F(BatteryCurve, ReadingsThatJumpAreRefusedUnlessTheStateChanged) {
    curve.SetChargeState(CBatteryCurveModel::stateDischarging);
    EXPECT_EQ(CBatteryCurveModel::samplePosted, curve.AddLevelSample(3900)) << "the first reading is taken as it is";
    EXPECT_EQ(CBatteryCurveModel::sampleRejected, curve.AddLevelSample(2899));
    EXPECT_EQ(CBatteryCurveModel::sampleRejected, curve.AddLevelSample(4901));
    EXPECT_EQ(1, curve.GetSampleCount());
    EXPECT_NE(CBatteryCurveModel::sampleRejected, curve.AddLevelSample(2900));
    curve.SetChargeState(CBatteryCurveModel::stateCharging);
    EXPECT_EQ(CBatteryCurveModel::samplePosted, curve.AddLevelSample(1000));
    EXPECT_EQ(1, curve.GetSampleCount()) << "readings of the old state are dropped";
}

// Discharging the shown value never rises, charging it never falls.
TEST_F(BatteryCurve, ShownValueFollowsTheChargeState) {
    curve.SetChargeState(CBatteryCurveModel::stateDischarging);
    curve.AddLevelSample(kRaw3V7);
    const int first = curve.GetLastPosted();
    host.Take();
    // A higher reading while discharging: stored, nothing shown.
    EXPECT_EQ(CBatteryCurveModel::sampleNothingNew, curve.AddLevelSample(kRaw3V7 + 200));
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(CBatteryCurveModel::sampleNothingNew, curve.AddLevelSample(kRaw3V7 + 200)) << "higher again";

    // Charging: a lower reading is raised to the level; a reading whose percentage
    // is lower than the shown one shows the shown one again.
    curve.SetChargeState(CBatteryCurveModel::stateCharging);
    EXPECT_EQ((Notes{{0, 1}}), host.Take());
    EXPECT_EQ(CBatteryCurveModel::samplePosted, curve.AddLevelSample(kRaw3V7 - 300));
    EXPECT_EQ((Notes{{1, first}}), host.Take());
    EXPECT_EQ(CBatteryCurveModel::sampleNothingNew, curve.AddLevelSample(kRaw3V7 - 400));
    EXPECT_TRUE(host.Take().empty());

    // Back to discharging with a high charging voltage: the shown value does not rise.
    curve.SetChargeState(CBatteryCurveModel::stateDischarging);
    host.Take();
    curve.AddLevelSample(3900);
    EXPECT_EQ((Notes{{1, first}}), host.Take());
}

TEST_F(BatteryCurve, ChargeStateIsNotifiedOncePerChange) {
    curve.SetChargeState(1);
    curve.SetChargeState(1);
    curve.SetChargeState(2);
    curve.SetChargeState(2);
    EXPECT_EQ((Notes{{0, 1}, {0, 2}}), host.Take());
}

TEST_F(BatteryCurve, BeyondTheChargeCurveTheValueRisesWithTime) {
    curve.SetChargeState(CBatteryCurveModel::stateCharging);
    host.Take();
    EXPECT_EQ(CBatteryCurveModel::samplePosted, curve.AddLevelSample(kRaw4V25));
    EXPECT_EQ((Notes{{1, 81}}), host.Take());
    EXPECT_EQ(60000u, host.timerPeriod);

    const struct { DWORD elapsed; Notes posted; } ticks[] = {
        {60000, {}},          // 81.27: still 81
        {120000, {{1, 82}}},  // 81.55
        {180000, {}},
        {440000, {{1, 83}}},  // 83.0
        {4400000, {{1, 101}}},  // goes past 100; the owner limits what it shows
    };
    for (const auto& tick : ticks) {
        host.now = 5000 + tick.elapsed;
        curve.OnRiseTimer();
        EXPECT_EQ(tick.posted, host.Take()) << tick.elapsed;
    }
    // While it rises, readings are computed but not shown.
    EXPECT_EQ(CBatteryCurveModel::sampleRising, curve.AddLevelSample(kRaw4V25 + 10));
    EXPECT_TRUE(host.Take().empty());

    curve.SetChargeState(CBatteryCurveModel::stateFull);
    EXPECT_EQ(0u, host.timerPeriod);
    EXPECT_FALSE(curve.IsRising());
    EXPECT_EQ((Notes{{0, 2}}), host.Take());
}

// The rise starts from the last percentage when that is higher than 81, so its
// first tick (81 again) differs and shows the higher value once more.
TEST_F(BatteryCurve, RiseStartsFromTheLastPercentWhenHigher) {
    curve.SetChargeState(CBatteryCurveModel::stateDischarging);
    curve.AddLevelSample(2540);  // 4.09 V
    ASSERT_EQ(99, curve.GetLastPercent());
    curve.SetChargeState(CBatteryCurveModel::stateCharging);
    host.Take();
    curve.AddLevelSample(kRaw4V25);
    ASSERT_TRUE(curve.IsRising());
    EXPECT_EQ((Notes{{1, 99}}), host.Take());
    host.now += 1000;
    curve.OnRiseTimer();
    EXPECT_EQ((Notes{{1, 99}}), host.Take());
    host.now += 1000;
    curve.OnRiseTimer();
    EXPECT_TRUE(host.Take().empty());
}

// After a reset the charge state is unknown until the next status reply: level
// replies in between are kept, never refused (a refusal makes the caller ask again
// at once, again and again).
TEST_F(BatteryCurve, NoRequestStormAfterAReset) {
    curve.SetChargeState(CBatteryCurveModel::stateDischarging);
    curve.AddLevelSample(kRaw3V7);
    curve.Reset();
    host.Take();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CBatteryCurveModel::sampleNothingNew, curve.AddLevelSample(kRaw3V7 + (i % 2 ? 2 : -2)));
    EXPECT_TRUE(host.Take().empty()) << "nothing is shown for an unknown state";
    EXPECT_EQ(10, curve.GetSampleCount());

    // The status arrives: the kept readings count with the next one.
    curve.SetChargeState(CBatteryCurveModel::stateDischarging);
    EXPECT_EQ(CBatteryCurveModel::samplePosted, curve.AddLevelSample(kRaw3V7));
    EXPECT_EQ(kRaw3V7, curve.GetLevel());  // the trimmed mean of the kept readings and this one
    EXPECT_EQ(10, curve.GetSampleCount());
}

TEST_F(BatteryCurve, ResetForgetsEverything) {
    curve.SetChargeState(CBatteryCurveModel::stateCharging);
    curve.AddLevelSample(kRaw4V25);
    ASSERT_TRUE(curve.IsRising());
    curve.Reset();
    EXPECT_FALSE(curve.IsRising());
    EXPECT_EQ(0u, host.timerPeriod);
    EXPECT_EQ(CBatteryCurveModel::stateUnknown, curve.GetChargeState());
    EXPECT_EQ(0, curve.GetLevel());
    EXPECT_EQ(0, curve.GetSampleCount());
    EXPECT_EQ(0, curve.GetLastPercent());
    EXPECT_EQ(-1, curve.GetLastPosted());
}

}  // namespace
