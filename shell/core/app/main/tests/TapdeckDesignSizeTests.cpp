// Tapdeck.exe on a touch monitor of 1920x1080, the size its design units are written
// for: every rectangle is its design value (the HD scale is 1.0), the pictures of the
// HD set are drawn pixel for pixel and those of the standard set at 1080 / 600 = 1.8.
// Screenshots under build/<preset>/screens/hd/.
#include <gtest/gtest.h>

#include "RegistryValues.h"
#include "SkinPicture.h"
#include "TouchInterfaceFixture.h"
#include "TouchInterfaceLooks.h"

namespace {

class TapdeckAtDesignSize : public TapdeckTouchInterface {
protected:
    TapdeckAtDesignSize() : TapdeckTouchInterface(kDesignSizeMonitor) {}

    // The part of a skin picture drawn at origin (monitor pixels) that the screen shows
    // pixel for pixel.
    static double ShownAtOwnSize(const CScreenCapture& shot, const wchar_t* picture, POINT origin, const RECT& part) {
        const CSkinPicture skin(picture);
        EXPECT_TRUE(skin.Loaded()) << "no skin picture";
        return skin.ShareShownAtOwnSize(shot, origin, part);
    }
};

TEST_F(TapdeckAtDesignSize, MenusPagesAndPicturesAtTheirDesignSize) {
    CRegistryValues installed;  // what the installer writes: the information page shows it
    installed.SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OSTREL\\Tapdeck", L"Ver", L"1.00");
    installed.SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OSTREL\\Tapdeck", L"Bld", L"0001");
    StartProgram();
    ASSERT_TRUE(program.HasLine("runs on monitor \\\\.\\DISPLAY5")) << Trace(program);
    RECT button = {};
    ShotOfTheFloatButton(L"hd\\1001_float_button", &button, 0.2);
    ASSERT_GT(button.right, 0);

    // The main menu's bar at its design rectangle; the tab strip and the row's shadow
    // (HD set) drawn at their own size where nothing lies over them.
    OpenMainMenu();
    RECT menu = OpenBar();
    EXPECT_EQ(RectText(menu), "232,490-1688,993");
    CScreenCapture shot = Shot(L"hd\\1002_main_menu", menu);
    const POINT bar = {menu.left, menu.top};
    EXPECT_GT(ShownAtOwnSize(shot, L"ImgHD\\Settings\\BarUI\\TabMenu_violet_04.png", bar, {420, 0, 1100, 124}), 0.98);
    EXPECT_GT(ShownAtOwnSize(shot, L"ImgHD\\Settings\\BarUI\\Bar_Shadow.png", {bar.x, bar.y + 124}, {0, 0, 1456, 46}),
              0.98);

    // A setting bar: the setting center.
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    const RECT settings = OpenBar();
    EXPECT_EQ(RectText(settings), RectText(menu));
    Shot(L"hd\\1010_setting_center", settings);

    // The information page: its panel (954 x 666) in the middle, with the version.
    if (!ScrollRow(settings)) return;
    ASSERT_TRUE(TapForState(Tile(settings, 4), 1107)) << Trace(program);
    ASSERT_GT(FindLayer(1920, 1080).right, 0);
    const RECT panel = {483, 207, 1437, 873};
    looks::ExpectWholeTitle(Shot(L"hd\\1107_info_page", panel), panel, L"Information");
    ASSERT_TRUE(TapForState({960, 540}, 1010)) << Trace(program);
    TapBackground();

    // The remote page: its background (HD set) at its own size above its keys.
    OpenMainMenu();
    menu = OpenBar();
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 2), 1009)) << Trace(program);
    const RECT remote = FindLayerOfSize(1624, 716);
    EXPECT_EQ(RectText(remote), "148,359-1772,1075");
    shot = Shot(L"hd\\1009_remote_control", remote);
    EXPECT_GT(ShownAtOwnSize(shot, L"ImgHD\\RemoteControl\\BG.png", {remote.left, remote.top}, {0, 0, 1300, 100}),
              0.98);

    // The touch pad, through the remote page's touch-pad tab; its surface likewise.
    ASSERT_TRUE(TapForState({remote.left + 1453, remote.top + 70}, 1008)) << Trace(program);
    const RECT pad = FindLayerOfSize(1180, 980);
    EXPECT_EQ(RectText(pad), "370,95-1550,1075");
    shot = Shot(L"hd\\1008_touch_pad", pad);
    EXPECT_GT(ShownAtOwnSize(shot, L"ImgHD\\TouchPad\\TouchPad_BG.png", {pad.left, pad.top}, {0, 0, 860, 760}),
              0.98);
    ASSERT_TRUE(TapForState({960, 40}, 1001)) << Trace(program);

    // The calibration page: its first target, a picture of the standard set, drawn at
    // 1.8 times its size around the target point (10 % across and down).
    OpenMainMenu();
    menu = OpenBar();
    if (!ScrollRow(menu)) return;
    ASSERT_TRUE(TapForState(Tile(menu, 3), 1010)) << Trace(program);
    ASSERT_TRUE(TapFor(Tile(OpenBar(), 0), "calibration: target 0")) << Trace(program);
    // The page traces its target before the bar has gone and the page is on the screen.
    const RECT targetArea = {0, 0, 400, 300};
    const RECT own = CSkinPicture(L"Img\\Calibration\\DVCPS.png").VisibleBounds();
    ScreenShows(
        [&](const CScreenCapture& s) {
            const RECT drawn = s.DrawnBounds(targetArea, kBackground);
            const LONG width = drawn.right - drawn.left;
            return width > 0 && width < (own.right - own.left) * 2;
        },
        kLayerShownMs);
    shot = Shot(L"hd\\1101_calibration", {Small(262 + 143), Small(50 + 197), Small(262 + 357), Small(50 + 303)});
    const RECT target = shot.DrawnBounds(targetArea, kBackground);
    EXPECT_NEAR(target.right - target.left, (own.right - own.left) * 1.8, 3);
    EXPECT_NEAR(target.bottom - target.top, (own.bottom - own.top) * 1.8, 3);
    EXPECT_NEAR((target.left + target.right) / 2, 192, 3);
    EXPECT_NEAR((target.top + target.bottom) / 2, 108, 3);
    Quit();
}

}  // namespace
