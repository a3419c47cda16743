// Tapdeck.exe on a wireless model's touch monitor (1024x600), whose battery answers the
// program's requests: the battery's percent reaches the bars' indicators, the
// wireless setting offers the battery gauge, and the gauge shows the percent.
#include <gtest/gtest.h>

#include <cstdio>

#include "TouchInterfaceFixture.h"
#include "devicesim/DeviceKinds.h"

namespace {

// The first bytes of a request the touch library writes to the controller (report id
// 0, then the request's lead) and the controller's reply to it.
devicesim::Bytes Request(uint8_t code) { return {0x00, 0x01, 0x04, code, 0xA5}; }
devicesim::Bytes Reply(uint8_t type, uint8_t low, uint8_t high = 0) {
    return devicesim::SecondGenReport({0xF9, 0x04, type, low, high});
}

class TapdeckWirelessModel : public TapdeckTouchInterface {
protected:
    TapdeckWirelessModel() : TapdeckTouchInterface(kWirelessMonitor) {}
    void SetUp() override {
        TapdeckTouchInterface::SetUp();
        // The battery discharges (status 0) at 3.70 V: a level of 2296 of 4095 (x 6.6 V).
        devicesim::SimDevice& controller = monitor.Device().Controller();
        ASSERT_GE(controller.AddReplyRule({Request(0x06), 0, {Reply(4, 0)}}), 0);
        ASSERT_GE(controller.AddReplyRule({Request(0x05), 0, {Reply(3, 0xF8, 0x08)}}), 0);
    }
    // The battery's percent as the program took it, or -1.
    int BatteryPercent() {
        int percent = -1;
        for (const std::string& line : program.Lines()) {
            const size_t at = line.find("battery ");
            if (at != std::string::npos) std::sscanf(line.c_str() + at, "battery %d%%", &percent);
        }
        return percent;
    }
};

TEST_F(TapdeckWirelessModel, TheBatteryInTheIndicatorsTheWirelessSettingAndTheGauge) {
    StartProgram();
    ASSERT_TRUE(program.HasLine("runs on monitor \\\\.\\DISPLAY4")) << Trace(program);
    ASSERT_TRUE(program.WaitForLine("battery ", kProgramStepMs)) << Trace(program);
    const int percent = BatteryPercent();
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);

    // The bars show the brightness and the battery in their indicators, as white digits.
    OpenMainMenu();
    RECT menu = OpenBar();
    ASSERT_GT(menu.right, 0);
    const CScreenCapture indicators = Shot(L"1002_indicators_with_digits", menu);
    const RECT brightness = {menu.left + Design(72), menu.top + Design(49), menu.left + Design(172),
                             menu.top + Design(83)};
    const RECT battery = {menu.left + Design(188), menu.top + Design(49), menu.left + Design(288), menu.top + Design(83)};
    EXPECT_GT(LightShare(indicators, brightness), 0.05) << "brightness digits";
    EXPECT_GT(LightShare(indicators, battery), 0.05) << "battery digits";

    // The wireless setting, near the end of the settings, offers the battery gauge,
    // its tile showing the charge as segments.
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    if (!ScrollRow(settings)) return;
    // The choices open in the same bar, under their own title, once the tile's press
    // has shown: the screen is watched until it shows them (the bound only ends a wait
    // for a look that never comes), then judged.
    const CScreenCapture listed = Shot();
    const RECT title = TabStrip(settings);
    ASSERT_TRUE(TapFor(Tile(settings, 3), "gesture 10 on hit 5")) << Trace(program);
    ScreenShows([&](const CScreenCapture& s) { return !s.SameAs(listed, title) && FilledSlots(s, settings, scale) == 2; },
                kLayerShownMs);
    const CScreenCapture wireless = Shot(L"1104_wireless_choices", settings);
    EXPECT_FALSE(wireless.SameAs(listed, title)) << "the choices' title";
    const POINT choice = Tile(settings, 1);
    const RECT square = {choice.x - Design(80), choice.y - Design(80), choice.x + Design(80), choice.y + Design(80)};
    EXPECT_EQ(FilledSlots(wireless, settings, scale), 2) << "the back entry and the battery gauge";
    EXPECT_GT(wireless.ShareNotOf(square, wireless.At(choice.x, choice.y - Design(85))), 0.3) << "the choice's tile";

    // The gauge of the battery: its hub's three digits are not 000 (the first is 0,
    // the last is not the same picture).
    ASSERT_TRUE(TapForState(choice, 1105)) << Trace(program);
    const LONG x0 = (width - Small(550)) / 2, y0 = (height - Small(522)) / 2;
    const RECT hub = {x0 + Small(182), y0 + Small(206), x0 + Small(397), y0 + Small(312)};
    const CScreenCapture gauge = Shot(L"1105_battery_gauge_value", {x0, y0, x0 + Small(550), y0 + Small(522)});
    const LONG box = (hub.right - hub.left) / 3;
    const RECT first = {hub.left, hub.top, hub.left + box, hub.bottom};
    bool lastDiffers = false;
    for (LONG y = hub.top; y < hub.bottom && !lastDiffers; ++y)
        for (LONG x = 0; x < box && !lastDiffers; ++x)
            lastDiffers = gauge.At(first.left + x, y) != gauge.At(first.left + 2 * box + x, y);
    if (percent % 10 != 0) EXPECT_TRUE(lastDiffers) << "the gauge shows " << percent;
    ASSERT_TRUE(TapForState({width / 2, height / 2}, 1010)) << Trace(program);
    Quit();
}

}  // namespace
