#include <gtest/gtest.h>

#include <vector>

#include "SkinFixture.h"
#include "controls/WndlessSmallIndicator.h"
#include "controls/WndlessTextCtrl.h"

namespace {

constexpr int kEnabledImage = 30331, kDisabledImage = 30332;

// Digit d is drawn in the colour 0xFF0000d0 + d, the backgrounds in grey and white.
class IndicatorTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(skin.Write(kEnabledImage, 100, 34, 0xFF808080));
        ASSERT_TRUE(skin.Write(kDisabledImage, 100, 34, 0xFFFFFFFF));
        for (int d = 0; d < 10; ++d)
            ASSERT_TRUE(skin.Write(CWndlessSmallIndicator::kDigitImageBase + d, 20, 32, 0xFF0000D0 + d));
        const RECT r = {0, 0, 100, 34};
        ASSERT_TRUE(indicator.Create(&host, 4, &manager, &r));
        indicator.SetScale(1.0, 1.0, 1.0);
        host.Take(kDefaultControlNotifyMessage);
    }
    ~IndicatorTest() override { manager.RemoveAll(); }

    // The colour at the centre of the background and of the three digit cells.
    std::vector<DWORD> Shown() {
        SurfaceDC surface(100, 34);
        indicator.Paint(surface.dc(), TRUE);
        return {surface.At(10, 17), surface.At(47, 17), surface.At(68, 17), surface.At(89, 17)};
    }
    static DWORD Digit(int d) { return 0xFF0000D0 + d; }

    SkinFolder skin;
    PostedHost host;
    CWindowlessControlFocusManager manager;
    CWndlessSmallIndicator indicator{kEnabledImage, kDisabledImage};
};

TEST_F(IndicatorTest, ValueIsShownAsThreeDigitPictures) {
    struct Case {
        int value;
        std::vector<int> digits;
    } cases[] = {
        {57, {0, 5, 7}},
        {100, {1, 0, 0}},
        {1234, {0, 3, 4}},  // 12 hundreds has no picture: shown as 0
        {-5, {0, 0, 0}},    // negative digits show 0 too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        indicator.SetValue(c.value);
        EXPECT_EQ(c.value, indicator.GetValue());
        EXPECT_EQ((std::vector<DWORD>{0xFF808080, Digit(c.digits[0]), Digit(c.digits[1]), Digit(c.digits[2])}),
                  Shown());
        EXPECT_EQ(std::vector<WPARAM>{4}, host.Take(kDefaultControlNotifyMessage));
    }
    indicator.SetValue(1234);
    EXPECT_EQ(12, indicator.GetDigit(0));  // kept as split, only drawn as 0
}

TEST_F(IndicatorTest, DisabledShowsOnlyItsDisabledPictureAndNotifies) {
    indicator.SetValue(57);
    indicator.EnableControl(FALSE);
    EXPECT_EQ((std::vector<DWORD>(4, 0xFFFFFFFF)), Shown());
    EXPECT_EQ((std::vector<WPARAM>{4, 4}), host.Take(kDefaultControlNotifyMessage));
    // Without a message the indicator invalidates itself instead.
    indicator.SetNotifyMessage(0);
    indicator.SetValue(3);
    EXPECT_TRUE(host.Take(kDefaultControlNotifyMessage).empty());
}

class TextCtrlTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        const RECT r = {10, 10, 210, 50};
        ASSERT_TRUE(label.Create(&host, 1005, &manager, &r));
        label.SetScale(1.0, 1.0, 1.0);
    }
    ~TextCtrlTest() override { manager.RemoveAll(); }
    RECT Ink(int width = 220, int height = 60) {
        SurfaceDC surface(width, height);
        label.Paint(surface.dc(), TRUE);
        return surface.InkBounds();
    }

    SkinFolder skin;
    PostedHost host;
    CWindowlessControlFocusManager manager;
    CWndlessTextCtrl label;
};

TEST_F(TextCtrlTest, NewTextMakesTheNextFontWhiteAndIsRenderedLazily) {
    CFontCache* fonts = CFontCache::Instance();
    fonts->GetFont(1004);
    label.SetText(L"Title");
    EXPECT_EQ(0u, fonts->GetEntryCount());  // cleared
    EXPECT_EQ(RGB(255, 255, 255), fonts->m_colorOverride);
    EXPECT_EQ(nullptr, label.GetTextRecord());  // nothing rendered before drawing

    const RECT ink = Ink();
    ASSERT_FALSE(IsRectEmpty(&ink));
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 210);
    EXPECT_NEAR(ink.left - 10, 210 - ink.right, 4);  // centred
    EXPECT_GT(ink.left - 10, 20);
    CTextRenderRecord* record = label.GetTextRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(kTextRenderFitted, record->GetKind());
    EXPECT_EQ(kNoColorOverride, fonts->m_colorOverride);  // taken by the label's font

    // The same text again leaves the cache alone and keeps the picture.
    fonts->GetFont(1004);
    label.SetText(L"Title");
    EXPECT_EQ(2u, fonts->GetEntryCount());
    Ink();
    EXPECT_EQ(record, label.GetTextRecord());
}

// The information page's title box (208 x 55 design units of a 1080-high screen) on
// monitors of several heights, the font cache scaled as the shell scales it (height /
// 600): the text takes the same share of its box at every height, 1080 included,
// where the layout scale is exactly 1.0.
TEST_F(TextCtrlTest, TheFontFollowsTheLayoutScaleAtEveryMonitorHeight) {
    label.SetText(L"Title");
    double designInkHeight[4] = {};
    const int heights[4] = {1440, 480, 600, 1080};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(heights[i]);
        const double s = heights[i] / 1080.0;
        CFontCache::Instance()->SetScale(heights[i] / 600.0);
        label.MoveControl(10, 10, static_cast<int>(208 * s + 0.5), static_cast<int>(55 * s + 0.5), FALSE);
        label.SetScale(s, 1.0, 1.0);
        const RECT ink = Ink(static_cast<int>(208 * s) + 20, static_cast<int>(55 * s) + 20);
        ASSERT_FALSE(IsRectEmpty(&ink));
        EXPECT_LE(ink.bottom, 10 + static_cast<int>(55 * s + 0.5));
        designInkHeight[i] = (ink.bottom - ink.top) / s;
        EXPECT_NEAR(designInkHeight[0], designInkHeight[i], 3.5);
    }
}

TEST_F(TextCtrlTest, RenderModeChoosesTheRecordKindAndLayoutRebuilds) {
    label.SetText(L"A label much too long for its forty-pixel box");
    label.m_nRenderMode = 3;
    Ink();
    ASSERT_TRUE(label.GetTextRecord());
    EXPECT_EQ(kTextRenderSqueezed, label.GetTextRecord()->GetKind());
    const RECT squeezed = Ink();
    EXPECT_GE(squeezed.left, 10);
    EXPECT_LE(squeezed.right, 210);

    CTextRenderRecord* kept = label.GetTextRecord();
    label.m_nRenderMode = 7;  // unknown: the last rendering stays
    label.UpdateLayout();
    EXPECT_EQ(squeezed, Ink());
    EXPECT_EQ(kept, label.GetTextRecord());

    label.m_nFontStyle = 1012;  // no such style: nothing to draw
    label.m_nRenderMode = 0;
    label.UpdateLayout();
    const RECT none = Ink();
    EXPECT_TRUE(IsRectEmpty(&none));
}

}  // namespace
