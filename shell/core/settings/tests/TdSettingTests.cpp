/*
 * Checks the settings store: brightness conversion in both directions, the TV-screen list with its
 * choice, and the defaults of the process-wide object. The screen tests feed a fixed set of
 * monitors through the two-argument SetTvScreens, so they do not depend on the machine; one test
 * reads the real monitors. Apart from the last test, each works on a CTdSetting of its own.
 */
#include <gtest/gtest.h>

#include "settings/TdSetting.h"

namespace {

// RECT has no comparison of its own. Lookup from inside gtest's templates does not reach this
// unnamed namespace, so rectangles are compared with EXPECT_TRUE(a == b), not with EXPECT_EQ.
bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST(TdSetting, BrightnessPercentInStepsOf25) {
    // Values 12 and 13 lie on both sides of a rounding border: 0.48 + 0.5 stays below 1, 0.52 +
    // 0.5 passes it. Values outside the range are not clamped: -50 gives -2 + 0.5 = -1.5, cut to
    // -1, thus -25.
    const struct { int maximum, minimum, value, percent; } cases[] = {
        {100, 0, 60, 50},  // 4 x 0.6 + 0.5 = 2.9
        {1, 0, 1, 100},   {1, 0, 0, 0},     {100, 0, 12, 0},  {100, 0, 13, 25},  {100, 0, 63, 75},
        {20, 10, 15, 50}, {100, 0, 200, 200}, {100, 0, -50, -25},
        {10, 10, 7, 42},  // no range: the percent stays
        {5, 10, 7, 42},
        {2147483647, -2147483647 - 1, 2147483647, 100},
    };
    for (const auto& c : cases) {
        CTdSetting settings;
        // 42 is no multiple of 25, so a percent that was left alone can be told from a computed
        // one.
        settings.m_nBrightnessPercent = 42;
        settings.SetBrightnessRange(c.maximum, c.minimum, 3, c.value);
        EXPECT_EQ(c.percent, settings.m_nBrightnessPercent) << c.minimum << ".." << c.maximum << " value " << c.value;
        EXPECT_EQ(c.maximum, settings.m_nBrightnessMax);
        EXPECT_EQ(c.minimum, settings.m_nBrightnessMin);
        EXPECT_EQ(3, settings.m_nBrightnessStep);
    }
}

TEST(TdSetting, BrightnessDeviceValue) {
    // 75 % of 255 is 191.25, and with 0.5 added it is still cut to 191. The reversed range 1..0 at
    // 100 % gives -1 + 1 + 0.5, cut to 0.
    const struct { int maximum, minimum, percent, value; } cases[] = {
        {100, 0, 50, 50}, {100, 0, 100, 100}, {100, 0, 0, 0}, {20, 10, 25, 13}, {1, 0, 75, 1},
        {1, 0, 25, 0}, {255, 0, 75, 191}, {0, 1, 100, 0},
    };
    for (const auto& c : cases) {
        CTdSetting settings;
        // The fields are set directly because SetBrightnessRange would replace the percent with
        // one computed from a device value.
        settings.m_nBrightnessMax = c.maximum;
        settings.m_nBrightnessMin = c.minimum;
        settings.m_nBrightnessPercent = c.percent;
        EXPECT_EQ(c.value, settings.GetBrightnessDeviceValue()) << c.minimum << ".." << c.maximum << " at " << c.percent;
    }
}

class TvScreens : public testing::Test {
protected:
    void SetUp() override {
        // The lower-case name makes the fixture depend on matching without regard to case.
        touchNames.Add(L"\\\\.\\display2");
        touchNames.Add(L"\\\\.\\DISPLAY3");
        settings.SetTvScreens(&touchNames, monitors);
    }
    // The index counts from 0 in list order, which is the order of the monitors below; it must lie
    // within the list.
    const CTvScreen& At(int index) const { return settings.m_TvScreens.GetAt(settings.m_TvScreens.FindIndex(index)); }

    // The last monitor stands left of the primary one, so its coordinates are negative.
    const std::vector<TvMonitorInfo> monitors = {
        {L"\\\\.\\DISPLAY1", {0, 0, 1024, 768}, true},
        {L"\\\\.\\DISPLAY2", {1024, 0, 1824, 480}, false},
        {L"\\\\.\\DISPLAY3", {1824, 0, 2304, 272}, false},
        {L"\\\\.\\DISPLAY4", {-1920, 0, 0, 1080}, false},
    };
    CStringArray touchNames;
    CTdSetting settings;
};

TEST_F(TvScreens, ListFollowsTheMonitors) {
    ASSERT_EQ(4, settings.m_TvScreens.GetCount());
    const BYTE touch[] = {0, 1, 1, 0}, primary[] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(monitors[i].deviceName, At(i).m_strDeviceName);
        EXPECT_TRUE(monitors[i].rect == At(i).m_rect);
        EXPECT_EQ(touch[i], At(i).m_bTouchMonitor) << i;
        EXPECT_EQ(primary[i], At(i).m_bPrimary) << i;
        EXPECT_EQ(0, At(i).m_bChosen);
    }
    EXPECT_EQ(2, settings.CountFreeTvScreens());
    EXPECT_TRUE(RECT{} == settings.GetTvScreenRect());

    settings.SetTvScreens(nullptr, {});
    EXPECT_EQ(4, settings.m_TvScreens.GetCount()) << "a null name list changes nothing";
}

TEST_F(TvScreens, ChoosingAScreen) {
    EXPECT_TRUE(settings.SelectTvScreen(L"\\\\.\\display4"));
    EXPECT_TRUE((RECT{-1920, 0, 0, 1080}) == settings.GetTvScreenRect());
    EXPECT_TRUE(settings.SelectTvScreen(L"\\\\.\\DISPLAY1"));
    // Choosing the first screen must take the mark from the one chosen before.
    EXPECT_EQ(0, At(3).m_bChosen);
    EXPECT_TRUE((RECT{0, 0, 1024, 768}) == settings.GetTvScreenRect());

    // A touch monitor's name, or an unknown one, chooses nothing and clears the
    // other screens; touch-monitor records keep their flag.
    settings.m_TvScreens.GetAt(settings.m_TvScreens.FindIndex(1)).m_bChosen = 1;
    for (const wchar_t* name : {L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY9"}) {
        // Each round chooses a free screen first, so the failed choice after it has a mark to
        // clear.
        settings.SelectTvScreen(L"\\\\.\\DISPLAY1");
        EXPECT_FALSE(settings.SelectTvScreen(name));
        EXPECT_EQ(0, At(0).m_bChosen);
        EXPECT_EQ(1, At(1).m_bChosen);
    }
    // A null name returns before the walk, so no mark changes at all.
    EXPECT_FALSE(settings.SelectTvScreen(nullptr));
    EXPECT_EQ(1, At(1).m_bChosen);
}

TEST_F(TvScreens, OnlyTouchMonitorsLeaveNoFreeScreen) {
    CStringArray all;
    for (const TvMonitorInfo& monitor : monitors) all.Add(monitor.deviceName);
    settings.SetTvScreens(&all, monitors);
    EXPECT_EQ(0, settings.CountFreeTvScreens());
    // The name matches a record, but touch monitors are skipped before names are compared.
    EXPECT_FALSE(settings.SelectTvScreen(L"\\\\.\\DISPLAY1"));
    EXPECT_TRUE(RECT{} == settings.GetTvScreenRect());
}

// The test display: \\.\DISPLAY1 (primary, 1024 x 768) and four more to its right.
TEST(TdSettingMonitors, TheRealMonitorsBecomeTvScreens) {
    CStringArray touch;
    touch.Add(L"\\\\.\\DISPLAY2");
    CTdSetting settings;
    // This overload asks Windows for the monitors, so the counts and the rectangle hold only on a
    // machine with the display layout described above.
    settings.SetTvScreens(&touch);
    ASSERT_EQ(5, settings.m_TvScreens.GetCount());
    EXPECT_EQ(4, settings.CountFreeTvScreens());
    EXPECT_TRUE(settings.SelectTvScreen(L"\\\\.\\DISPLAY1"));
    EXPECT_TRUE((RECT{0, 0, 1024, 768}) == settings.GetTvScreenRect());
}

TEST(TdSetting, OneProcessWideStoreWithItsDefaults) {
    // This object lives until the process ends. A test that changed it earlier in the same run
    // would break the defaults expected here.
    CTdSetting* settings = CTdSetting::Instance();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(settings, CTdSetting::Instance());
    EXPECT_EQ(100, settings->m_nBrightnessPercent);
    EXPECT_TRUE(settings->m_bBrightnessSupported);
    EXPECT_EQ(0, settings->m_nBrightnessMin);
    EXPECT_EQ(1, settings->m_nBrightnessMax);
    EXPECT_EQ(2, settings->m_nQuickLaunchAutoRun);
    EXPECT_FALSE(settings->m_bWirelessFeatureSupported);
    EXPECT_FALSE(settings->m_bNoFreeTvScreen);
    EXPECT_EQ(0, settings->m_TvScreens.GetCount());
}

}  // namespace
