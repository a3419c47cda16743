/*
 * Checks the text style helper by drawing into off-screen surfaces and reading the result back, as
 * the bounds of all ink and as single pixels. The drawing tests mostly use one full block glyph at
 * 40 pixels, styled by RedBlockStyle and drawn by BlockDrawing. A plain drawing is taken first
 * where a test needs a reference, and shadow or scale settings are then judged against its edges.
 * The remaining tests compare format flags, font metrics and measured sizes directly, with
 * tolerances of a few pixels where rounding and the padding of GDI+ play a part.
 */
#include "texthelper/GdipTextHelper2.h"

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace {

// DejaVu Sans is installed for the tests; its full block glyph fills the whole cell
// width, which makes shadows and placement easy to see.
constexpr wchar_t kFace[] = L"DejaVu Sans";
// U+2588 has straight vertical edges, so one pixel beside the glyph is enough to tell text, shadow
// and background apart.
constexpr wchar_t kBlock[] = L"\x2588";

class TextHelperTest : public GdiplusTest {};

TEST_F(TextHelperTest, FormatFlagsMapToAlignmentWrappingAndTrimming) {
    using namespace Gdiplus;
    // The combined rows fix which flag wins when two compete: DT_CENTER over DT_RIGHT, DT_VCENTER
    // over DT_BOTTOM and DT_END_ELLIPSIS over DT_PATH_ELLIPSIS. The last row shows that
    // DT_WORDBREAK and DT_NOPREFIX change nothing, since wrapping is already the default without
    // DT_SINGLELINE.
    struct Case {
        UINT flags;
        StringAlignment alignment, lineAlignment;
        INT formatFlags;
        StringTrimming trimming;
    } cases[] = {
        {0, StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoClip, StringTrimmingCharacter},
        {DT_CENTER | DT_RIGHT, StringAlignmentCenter, StringAlignmentNear, StringFormatFlagsNoClip, StringTrimmingCharacter},
        {DT_RIGHT | DT_VCENTER | DT_BOTTOM, StringAlignmentFar, StringAlignmentCenter, StringFormatFlagsNoClip,
         StringTrimmingCharacter},
        {DT_BOTTOM, StringAlignmentNear, StringAlignmentFar, StringFormatFlagsNoClip, StringTrimmingCharacter},
        // A single bottom line is moved down by the layout box instead.
        {DT_BOTTOM | DT_SINGLELINE, StringAlignmentNear, StringAlignmentNear,
         StringFormatFlagsNoWrap | StringFormatFlagsNoClip, StringTrimmingCharacter},
        {DT_PATH_ELLIPSIS, StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoClip, StringTrimmingEllipsisPath},
        {DT_END_ELLIPSIS | DT_PATH_ELLIPSIS, StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoClip,
         StringTrimmingEllipsisCharacter},
        {DT_WORDBREAK | DT_NOPREFIX, StringAlignmentNear, StringAlignmentNear, StringFormatFlagsNoClip,
         StringTrimmingCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // A new format for each row, so that no alignment or flag set by an earlier row can
        // satisfy a later one.
        StringFormat format(0, LANG_NEUTRAL);
        CGdipTextHelper2::ApplyFormatFlags(&format, c.flags);
        EXPECT_EQ(c.alignment, format.GetAlignment());
        EXPECT_EQ(c.lineAlignment, format.GetLineAlignment());
        EXPECT_EQ(c.formatFlags, format.GetFormatFlags());
        EXPECT_EQ(c.trimming, format.GetTrimming());
    }
}

TEST_F(TextHelperTest, SetFontReadsTheMetricsInPixels) {
    CGdipTextHelper2 helper;
    helper.SetFont(kFace, 20.0f, FALSE, FALSE, FALSE, FALSE);
    ASSERT_TRUE(helper.m_pFont);
    EXPECT_FLOAT_EQ(20.0f, helper.m_fFontSize);
    ASSERT_GT(helper.m_nEmHeight, 0);
    // Design units become pixels through the em size: with 2048 units to the em, an ascent of 1024
    // units is 1024 * 20 / 2048 = 10 pixels.
    EXPECT_FLOAT_EQ(helper.m_nCellAscent * 20.0f / helper.m_nEmHeight, helper.m_fAscent);
    EXPECT_FLOAT_EQ(helper.m_nCellDescent * 20.0f / helper.m_nEmHeight, helper.m_fDescent);
    EXPECT_FLOAT_EQ(helper.m_nLineSpacing * 20.0f / helper.m_nEmHeight, helper.m_fLineSpacing);
    // The equalities above would also hold if the cell values were all 0; this rules that out for
    // the ascent.
    EXPECT_GT(helper.m_fAscent, 10.0f);

    // The two-argument form: bold, white; a null face takes the default GUI face.
    CGdipTextHelper2 defaults(nullptr, 12.0f);
    EXPECT_EQ(CGdipTextHelper2::GetDefaultFaceName(), defaults.m_strFace);
    EXPECT_FALSE(defaults.m_strFace.IsEmpty());
    EXPECT_TRUE(defaults.m_bBold);
    EXPECT_EQ(RGB(255, 255, 255), defaults.m_crText);
    CString face;
    GetDefaultGuiFontFace(face);
    EXPECT_EQ(defaults.m_strFace, face);
}

TEST_F(TextHelperTest, UnknownFaceLeavesNoMetricsAndDrawsNothing) {
    CGdipTextHelper2 helper;
    helper.SetFont(L"No Such Face Anywhere", 20.0f, FALSE, FALSE, FALSE, FALSE);
    EXPECT_EQ(0, helper.m_nEmHeight);
    EXPECT_EQ(0.0f, helper.m_fAscent);
    SurfaceDC target(60, 30);
    helper.m_crText = RGB(255, 0, 0);
    helper.DrawText(target.dc(), L"text", RECT{0, 0, 60, 30}, 0);
    // All zeros is the result expected of a surface without any ink, so a fallback font drawing
    // the text would fail here.
    EXPECT_EQ((RECT{0, 0, 0, 0}), target.InkBounds());
}

// Draws one full block of 40 pixels with the helper and returns the surface.
struct BlockDrawing {
    // Drawing in the constructor lets a test use a temporary and read its bounds in one
    // expression. The helper is used only during construction, so changing it afterwards leaves
    // this picture alone. The default box ends at 110 on a surface of 140, which leaves 30 pixels
    // to the right and below for shadows to show.
    explicit BlockDrawing(CGdipTextHelper2& helper, RECT box = RECT{10, 10, 110, 110}, UINT flags = 0)
        : target(140, 140) {
        helper.DrawText(target.dc(), kBlock, box, flags);
    }
    SurfaceDC target;
};

// Returns its argument so that a setting can be chained onto the call. Only font and text colour
// are touched; shadow, scale and alpha stay as the caller has them.
CGdipTextHelper2* RedBlockStyle(CGdipTextHelper2* helper) {
    helper->SetFont(kFace, 40.0f, FALSE, FALSE, FALSE, FALSE);
    helper->m_crText = RGB(255, 0, 0);
    return helper;
}

TEST_F(TextHelperTest, SingleBottomLineSitsOnTheBottomEdge) {
    CGdipTextHelper2 helper;
    RedBlockStyle(&helper);
    const RECT box = {10, 10, 110, 110};
    const RECT top = BlockDrawing(helper, box, DT_SINGLELINE).target.InkBounds();
    const RECT bottom = BlockDrawing(helper, box, DT_BOTTOM | DT_SINGLELINE).target.InkBounds();
    const RECT right = BlockDrawing(helper, box, DT_RIGHT | DT_SINGLELINE).target.InkBounds();
    // The line has to start near the box top at 10 and not fill the box, or the bottom edge
    // checked next would prove nothing.
    EXPECT_LT(top.top, 25);
    // The block fills the whole cell (ascent + descent), which ends on the bottom edge.
    EXPECT_NEAR(110, bottom.bottom, 1);
    EXPECT_EQ(top.right - top.left, bottom.right - bottom.left);
    // GDI+ keeps a sixth of the em as padding at the line's end.
    EXPECT_NEAR(110 - 40 / 6.0, right.right, 2);
}

// The box is given in device pixels although the text is drawn at half width. To cover 100 to 300
// on the device, the layout has to span 200 to 600 before the scale of 0.5; without that
// compensation the box would land on 50 to 150.
TEST_F(TextHelperTest, HorizontalScaleKeepsTheBoxOnTheDevice) {
    CGdipTextHelper2 helper;
    RedBlockStyle(&helper);
    helper.m_fHorizontalScale = 0.5f;
    SurfaceDC target(320, 60);
    helper.DrawText(target.dc(), kBlock, RECT{100, 0, 300, 60}, DT_SINGLELINE);
    const RECT leftAligned = target.InkBounds();
    // The tolerance is about the line padding after scaling: 40 / 6 is 6.7 pixels, halved to 3.3.
    EXPECT_NEAR(100, leftAligned.left, 3);
    SurfaceDC rightTarget(320, 60);
    helper.DrawText(rightTarget.dc(), kBlock, RECT{100, 0, 300, 60}, DT_RIGHT | DT_SINGLELINE);
    const RECT rightAligned = rightTarget.InkBounds();
    EXPECT_NEAR(300, rightAligned.right, 3);
    // Squeezed to half its width.
    EXPECT_NEAR((leftAligned.right - leftAligned.left), (rightAligned.right - rightAligned.left), 1);
    CGdipTextHelper2 plain;
    RedBlockStyle(&plain);
    const RECT full = BlockDrawing(plain).target.InkBounds();
    EXPECT_NEAR((full.right - full.left) / 2.0, leftAligned.right - leftAligned.left, 2);
}

TEST_F(TextHelperTest, SharpShadowIsOneMoreCopyDownAndRight) {
    CGdipTextHelper2 helper;
    RedBlockStyle(&helper);
    const RECT plain = BlockDrawing(helper).target.InkBounds();
    helper.m_bShadow = TRUE;
    helper.m_crShadow = RGB(0, 0, 255);
    // An offset of 4 moves the copy by whole pixels, so the joint bounds keep the text's left and
    // top and grow by exactly 4 at the right and bottom. A blur of 1 keeps the soft pass out of
    // these bounds.
    helper.m_nShadowOffset = 4;
    helper.m_nShadowBlur = 1;
    BlockDrawing drawn(helper);
    const RECT shadowed = drawn.target.InkBounds();
    EXPECT_EQ(plain.left, shadowed.left);
    EXPECT_EQ(plain.top, shadowed.top);
    EXPECT_EQ(plain.right + 4, shadowed.right);
    EXPECT_EQ(plain.bottom + 4, shadowed.bottom);
    const int midY = (plain.top + plain.bottom) / 2;
    // Pixels read as alpha, red, green, blue from the top byte down, while a COLORREF holds red in
    // its lowest byte: RGB(0, 0, 255) is 0x00FF0000 there and 0xFF0000FF here.
    EXPECT_EQ(0xFF0000FFu, drawn.target.At(plain.right + 1, midY));  // the shadow, beside the text
    EXPECT_EQ(0xFFFF0000u, drawn.target.At(plain.right - 2, midY));  // the text on top of it
}

TEST_F(TextHelperTest, InverseShadowOfWhiteTextIsBlackAndKeepsTheTextColour) {
    CGdipTextHelper2 helper;
    RedBlockStyle(&helper)->m_crText = RGB(255, 255, 255);
    // The shadow colour stays at its default, kInverseTextColor, so each channel of the white text
    // turns from 255 to 0.
    helper.m_bShadow = TRUE;
    helper.m_nShadowAlpha = 255;
    helper.m_nShadowOffset = 3;
    BlockDrawing drawn(helper);
    const RECT ink = drawn.target.InkBounds();
    const int midY = (ink.top + ink.bottom) / 2;
    // With an offset of 3, the last three columns of ink belong to the shadow alone, and the
    // second from the right lies inside them.
    EXPECT_EQ(0xFF000000u, drawn.target.At(ink.right - 2, midY));
    EXPECT_EQ(0xFFFFFFFFu, drawn.target.At(ink.left + 2, midY));
    // RenderString draws in the helper's current colour and alpha, so the shadow passes must leave
    // both as they were for the text and for later calls.
    EXPECT_EQ(RGB(255, 255, 255), helper.m_crText);
    EXPECT_EQ(255, helper.m_nTextAlpha);
}

TEST_F(TextHelperTest, SoftShadowOnlyBlursAroundTheText) {
    CGdipTextHelper2 helper;
    RedBlockStyle(&helper);
    const RECT plain = BlockDrawing(helper).target.InkBounds();
    helper.m_bShadow = TRUE;
    helper.m_crShadow = RGB(0, 0, 255);
    helper.m_nShadowAlpha = 255;
    helper.m_nShadowOffset = 0;  // no sharp pass
    helper.m_nShadowBlur = 2;
    BlockDrawing drawn(helper);
    const RECT soft = drawn.target.InkBounds();
    EXPECT_GT(soft.right, plain.right);  // spreads beyond the text
    const int midY = (plain.top + plain.bottom) / 2;
    // Outside the text only shadow colour, and nowhere a hard full-opacity copy beside it.
    const DWORD beside = drawn.target.At(plain.right, midY);
    EXPECT_GT(AlphaOf(beside), 0);
    EXPECT_EQ(0, RedOf(beside));
    // The blur has to die out: six pixels further on the surface is still fully transparent.
    EXPECT_EQ(0u, drawn.target.At(plain.right + 6, midY));
}

TEST_F(TextHelperTest, MeasureTextSizeFollowsTheText) {
    CGdipTextHelper2 helper;
    RedBlockStyle(&helper);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    int one = 0, three = 0, height = 0, emptyWidth = -1, emptyHeight = -1;
    MeasureTextSize(&helper, &dc, kBlock, &one, &height);
    MeasureTextSize(&helper, &dc, L"\x2588\x2588\x2588", &three, &height);
    // With a glyph advance a and padding p, one block measures a + p and three measure 3a + p. For
    // a = 30 and p = 13 that is 43 and 103, between 86 and 129.
    EXPECT_GT(three, 2 * one);  // GDI+'s line padding is counted once
    EXPECT_LT(three, 3 * one);
    EXPECT_GT(one, 15);
    EXPECT_NEAR(helper.m_fLineSpacing, height, 3);
    MeasureTextSize(&helper, &dc, L"", &emptyWidth, &emptyHeight);
    EXPECT_LE(emptyWidth, 1);
    // Starting from -1 shows that the call without a DC really writes 0.
    int none = -1;
    MeasureTextSize(&helper, nullptr, kBlock, &none, &height);
    EXPECT_EQ(0, none);
}

// A line a little taller than the 1.2 font sizes of the measuring box (Tahoma's, at
// some sizes) is measured as it is drawn, not as an empty box.
TEST_F(TextHelperTest, MeasureTextSizeMeasuresALineWhateverTheFace) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // The measuring box is 24 pixels high at size 20, so a face whose line spacing exceeds 1.2
    // times its size does not fit it. Several faces and sizes are tried because the ratio depends
    // on the face and rounding on the size.
    for (LPCWSTR face : {L"Tahoma", L"DejaVu Sans", L"Liberation Sans"}) {
        for (float size : {16.0f, 20.0f, 24.0f, 30.0f}) {
            CGdipTextHelper2 helper;
            helper.SetFont(face, size, TRUE, FALSE, FALSE, FALSE);
            ASSERT_TRUE(helper.m_pFont) << face;
            int width = 0, height = 0;
            MeasureTextSize(&helper, &dc, L"Battery Level", &width, &height);
            // The 13 characters must come out wider than 80 pixels at size 20, which an empty
            // result cannot reach.
            EXPECT_GT(width, 4 * size) << face << " " << size;
            EXPECT_NEAR(helper.m_fLineSpacing, height, 3) << face << " " << size;
        }
    }
}

}  // namespace
