/*
 * These tests check how text is measured, laid out and drawn. The fit plan and the translation of
 * DT_ flags are tested as plain functions, without drawing. The other tests set a font, which
 * fills the metrics, then a colour and alpha, draw onto a memory surface and judge the text by the
 * bounds of its ink, with margins for smoothed edges. The number given to InkBounds sets how
 * strong a pixel must be to count, so faint edge pixels can be left out.
 */
#include "framework/drawing/GdipTextHelper2.h"

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

using wizet::ApplyFormatFlags;
using wizet::CGdipTextHelper2;
using wizet::PlanTextFit;

namespace {

class UpdTextHelperTest : public GdiplusTest {};

// Text no wider than the rectangle is drawn directly. Wider text goes through a bitmap as wide as
// the text, but at most twice the rectangle: for 73 pixels the limit is 146, so 100 stays 100 and
// 250 becomes 146. A rectangle of width 0 has the limit 0, hence a bitmap of width 0.
TEST(UpdTextFitPlan, TextUpToTwiceTooWideIsSqueezedLongerTextIsCut) {
    struct Case {
        int text, rect;
        bool direct;
        int bitmap;
    } cases[] = {
        {73, 73, true, 73},     // exactly fits
        {10, 73, true, 10},
        {100, 73, false, 100},  // squeezed whole
        {146, 73, false, 146},
        {250, 73, false, 146},  // right part cut
        {5, 0, false, 0},       // an empty rectangle shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " into " << c.rect);
        const auto plan = PlanTextFit(c.text, c.rect);
        EXPECT_EQ(c.direct, plan.direct);
        // A direct plan needs no bitmap, so the bitmap column of the direct rows is not compared.
        if (!c.direct) {
            EXPECT_EQ(c.bitmap, plan.bitmapWidth);
        }
    }
}

TEST_F(UpdTextHelperTest, FormatFlagsTranslateToGdiplusLayout) {
    using namespace Gdiplus;
    // No-clip is expected in every row, no-wrap only in those with DT_SINGLELINE.
    const INT noWrapNoClip = StringFormatFlagsNoWrap | StringFormatFlagsNoClip;
    // Rows with two competing flags fix which one wins: DT_CENTER over DT_RIGHT, and
    // DT_END_ELLIPSIS over DT_PATH_ELLIPSIS. Without an ellipsis flag the text is trimmed at a
    // character.
    struct Case {
        UINT flags;
        StringAlignment align, line;
        INT formatFlags;
        StringTrimming trimming;
    } cases[] = {
        {DT_VCENTER | DT_SINGLELINE, StringAlignmentNear, StringAlignmentCenter, noWrapNoClip, StringTrimmingCharacter},
        {DT_CENTER | DT_VCENTER, StringAlignmentCenter, StringAlignmentCenter, StringFormatFlagsNoClip,
         StringTrimmingCharacter},
        {DT_RIGHT | DT_BOTTOM, StringAlignmentFar, StringAlignmentFar, StringFormatFlagsNoClip, StringTrimmingCharacter},
        // one line on the bottom is placed by the layout rectangle, not the alignment
        {DT_BOTTOM | DT_SINGLELINE, StringAlignmentNear, StringAlignmentNear, noWrapNoClip, StringTrimmingCharacter},
        {DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS, StringAlignmentCenter, StringAlignmentNear, StringFormatFlagsNoClip,
         StringTrimmingEllipsisCharacter},
        {DT_PATH_ELLIPSIS, StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoClip,
         StringTrimmingEllipsisPath},
        {DT_END_ELLIPSIS | DT_PATH_ELLIPSIS, StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoClip,
         StringTrimmingEllipsisCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // A new format for each row keeps the settings of one row from reaching the next.
        StringFormat format;
        ApplyFormatFlags(&format, c.flags);
        EXPECT_EQ(c.align, format.GetAlignment());
        EXPECT_EQ(c.line, format.GetLineAlignment());
        EXPECT_EQ(c.formatFlags, format.GetFormatFlags());
        EXPECT_EQ(c.trimming, format.GetTrimming());
    }
}

TEST_F(UpdTextHelperTest, FontMetricsComeFromTheFamilyInPixels) {
    CGdipTextHelper2 text;
    text.SetFont("tahoma", 14.0f, TRUE, FALSE, FALSE, FALSE);
    ASSERT_TRUE(text.HasUsableFont());
    EXPECT_FLOAT_EQ(14.0f, text.m_fFontSize);
    // The em height is the divisor below, so it must be known to be positive first.
    ASSERT_GT(text.m_nEmHeight, 0);
    // The family gives its metrics in design units; design units x font size / em height makes
    // pixels. An ascent as large as the em height would thus be exactly 14 pixels.
    EXPECT_FLOAT_EQ(text.m_nCellAscent * 14.0f / text.m_nEmHeight, text.m_fAscent);
    EXPECT_FLOAT_EQ(text.m_nCellDescent * 14.0f / text.m_nEmHeight, text.m_fDescent);
    EXPECT_FLOAT_EQ(text.m_nLineSpacing * 14.0f / text.m_nEmHeight, text.m_fLineSpacing);
}

TEST_F(UpdTextHelperTest, NoFaceTakesTheDefaultGuiFontAndAnUnknownFaceDrawsNothing) {
    LOGFONTW guiFont = {};
    // The expected face is read from the system at run time, since the stock font can differ
    // between machines.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(guiFont), &guiFont);
    CGdipTextHelper2 text;
    text.SetFont(nullptr, 12.0f, FALSE, FALSE, FALSE, FALSE);
    EXPECT_EQ(CString(guiFont.lfFaceName), text.GetFaceName());

    // The helper held a usable font until now. The unknown face must displace it, or the text
    // below would be drawn in the earlier one.
    text.SetFont("No Such Face Anywhere", 12.0f, FALSE, FALSE, FALSE, FALSE);
    EXPECT_FALSE(text.HasUsableFont());
    SurfaceDC target(100, 30);
    text.DrawText(target.dc(), "Hidden", RECT{0, 0, 100, 30}, DT_VCENTER | DT_SINGLELINE);
    // The fitted way of drawing has to give up without a font just as the plain one does, and both
    // share one surface, so ink from either would fail the check.
    text.DrawTextToBitmap(target.dc(), "Hidden", RECT{0, 0, 10, 30}, DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
}

TEST_F(UpdTextHelperTest, CentredTextKeepsItsColourAndAlphaOnALayeredSurface) {
    CGdipTextHelper2 text;
    text.SetFont("tahoma", 16.0f, TRUE, FALSE, FALSE, FALSE);
    text.m_textColor = RGB(255, 0, 0);
    SurfaceDC target(200, 60);
    text.DrawText(target.dc(), "WWWW", RECT{0, 0, 200, 60}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = target.InkBounds(200);
    ASSERT_LT(ink.left, ink.right);
    // The left margin is ink.left and the right one 200 - ink.right; centred text makes them equal
    // but for rounding and the letters' own side space.
    EXPECT_NEAR(ink.left, 200 - ink.right, 3);   // centred across
    EXPECT_NEAR(ink.top, 60 - ink.bottom, 3);    // and down
    // Smoothed strokes hold many shades of red, so the strongest pixel of the middle row stands
    // for the text colour.
    int reddest = 0;
    for (int x = ink.left; x < ink.right; ++x) reddest = std::max(reddest, RedOf(target.At(x, (ink.top + ink.bottom) / 2)));
    EXPECT_GT(reddest, 200);

    text.m_nTextAlpha = 100;
    SurfaceDC faded(200, 60);
    text.DrawText(faded.dc(), "WWWW", RECT{0, 0, 200, 60}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // With a text alpha of 100 no pixel may reach 101, yet the strokes must still show at 60; the
    // first check alone would also pass if nothing were drawn.
    EXPECT_EQ((RECT{0, 0, 0, 0}), faded.InkBounds(101));
    const RECT faint = faded.InkBounds(60);
    EXPECT_FALSE(IsRectEmpty(&faint));
}

// For DT_BOTTOM with DT_SINGLELINE the format keeps near line alignment, as the flag table above
// expects, so only drawn ink can show that the line really ends up at the bottom.
TEST_F(UpdTextHelperTest, BottomSingleLineSitsOnTheRectangleBottom) {
    CGdipTextHelper2 text;
    text.SetFont("tahoma", 12.0f, FALSE, FALSE, FALSE, FALSE);
    text.m_textColor = RGB(255, 255, 255);
    SurfaceDC target(200, 80);
    text.DrawText(target.dc(), "Tapdeck", RECT{0, 0, 200, 80}, DT_BOTTOM | DT_SINGLELINE);
    const RECT ink = target.InkBounds(100);
    // Text left at the top would start within the first rows; a 12 pixel line on the bottom of 80
    // starts below row 60.
    EXPECT_GT(ink.top, 60);
    EXPECT_LE(ink.bottom, 80);
}

TEST_F(UpdTextHelperTest, FittedTextStaysInsideANarrowRectangle) {
    CGdipTextHelper2 text;
    text.SetFont("tahoma", 14.0f, FALSE, FALSE, FALSE, FALSE);
    text.m_textColor = RGB(255, 255, 255);
    const RECT narrow = {20, 0, 93, 40};  // 73 pixels wide
    // The surface is much wider than the rectangle, so text running past x = 93 would be seen.
    SurfaceDC plain(300, 40);
    text.DrawText(plain.dc(), "Download the update now", narrow, DT_VCENTER | DT_SINGLELINE);
    const RECT plainInk = plain.InkBounds(100);  // the plain text is cut at the right
    EXPECT_LE(plainInk.right, narrow.right + 1);

    SurfaceDC fitted(300, 40);
    text.DrawTextToBitmap(fitted.dc(), "Download the update now", narrow, DT_VCENTER | DT_SINGLELINE);
    const RECT ink = fitted.InkBounds(100);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, narrow.left);
    EXPECT_LE(ink.right, narrow.right);
    // 73 x 3 / 4 is 54 in whole numbers, so the ink must be wider than 54 pixels.
    EXPECT_GT(ink.right - ink.left, 73 * 3 / 4);  // squeezed across the whole width
    // The squeeze works across only: the height stays within one line, which also shows that the
    // text was not wrapped.
    EXPECT_LE(ink.bottom - ink.top, text.m_fLineSpacing + 1);  // at its own height
}

TEST_F(UpdTextHelperTest, WideAndAnsiTextsDrawAlike) {
    CGdipTextHelper2 text;
    // The face is set by the wide call and then used by both text forms, so only the text
    // conversion can make the two drawings differ.
    text.SetFontWide(L"tahoma", 14.0f, FALSE, FALSE, FALSE, FALSE);
    text.m_textColor = RGB(0, 0, 255);
    SurfaceDC ansi(150, 30), wide(150, 30);
    text.DrawText(ansi.dc(), "Finish", RECT{0, 0, 150, 30}, DT_VCENTER | DT_SINGLELINE);
    text.DrawText(wide.dc(), L"Finish", RECT{0, 0, 150, 30}, DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(ansi.InkBounds(), wide.InkBounds());
    const RECT wideInk = wide.InkBounds();
    // Two empty rectangles would be equal as well, so the ink must also be shown to exist.
    EXPECT_FALSE(IsRectEmpty(&wideInk));
}

}  // namespace
