/*
 * Renders text through the three kinds of CTextRenderRecord and judges the pictures by their size
 * and by where the ink lies, not by comparing them with stored images. Many boxes are sized from a
 * measurement of the same text, so the expectations follow the font's real metrics instead of
 * fixed pixel counts. The fixture supplies a red 20-unit style and a DC to measure with. The last
 * test, on copying a style, runs without the fixture and therefore opens its own GDI+ session.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ToolkitTestSupport.h"
#include "textrender/TextRenderRecord.h"

namespace {

constexpr wchar_t kFace[] = L"DejaVu Sans";

class TextRenderTest : public GdiplusTest {
protected:
    // The base set-up has to come first, since SetFont makes a GDI+ font. Every test gets a fresh
    // fixture object, so a test may change the style without affecting the next one.
    void SetUp() override {
        GdiplusTest::SetUp();
        style.SetFont(kFace, 20.0f, FALSE, FALSE, FALSE, FALSE);
        style.m_crText = RGB(255, 0, 0);
        ASSERT_TRUE(measureDC.CreateCompatibleDC(nullptr));
    }
    void Measure(LPCWSTR text, int* width, int* height) { MeasureTextSize(&style, &measureDC, text, width, height); }
    // Null while the record has no image, so a test can assert on it. The pointer is borrowed:
    // nothing here frees it.
    static Gdiplus::Bitmap* Picture(const CTextRenderRecord& record) {
        return record.GetImage() ? record.GetImage()->GetImage() : nullptr;
    }

    CGdipTextHelper2 style;
    CDC measureDC;
};

TEST_F(TextRenderTest, RenderingTheSameTextAndSizeAgainKeepsThePicture) {
    CTextRenderRecord record(kTextRenderFitted);
    ASSERT_TRUE(record.RenderFitted(L"ACE", &style, 0, 120, 30));
    CGdipImgHelper* image = record.GetImage();
    Gdiplus::Bitmap* bitmap = Picture(record);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(120u, bitmap->GetWidth());
    EXPECT_EQ(30u, bitmap->GetHeight());
    EXPECT_TRUE(record.RenderFitted(L"ACE", nullptr, 0, 120, 30));  // unchanged: not even the style is needed
    EXPECT_EQ(image, record.GetImage());
    EXPECT_EQ(bitmap, Picture(record));
    // Taken before the next call, because a new rendering may replace the bitmap this pointer
    // refers to.
    const RECT upper = BitmapInkBounds(bitmap, 100);
    EXPECT_TRUE(record.RenderFitted(L"ace", &style, 0, 120, 30));  // the case counts: rendered anew
    // Small letters such as a and c start lower than capitals, so a larger top proves that the new
    // text was really drawn.
    EXPECT_GT(BitmapInkBounds(Picture(record), 100).top, upper.top);
    EXPECT_TRUE(record.RenderFitted(L"ace", &style, 0, 100, 30));  // so does the size
    EXPECT_EQ(100u, Picture(record)->GetWidth());
}

TEST_F(TextRenderTest, EachRecordRendersOnlyItsOwnKindAndNeedsAStyle) {
    CTextRenderRecord fitted(kTextRenderFitted), squeezed(kTextRenderSqueezed), slanted(kTextRenderSlantedCaption);
    EXPECT_FALSE(fitted.RenderSqueezed(&style, L"x", 0, 50, 20));
    EXPECT_FALSE(squeezed.RenderFitted(L"x", &style, 0, 50, 20));
    EXPECT_FALSE(slanted.RenderFitted(L"x", &style, 0, 50, 20));
    EXPECT_FALSE(fitted.RenderSlantedCaption(&style, L"x", 20, 50, 40, 1.0));
    EXPECT_FALSE(fitted.RenderFitted(L"x", &style, 0, 0, 0));
    EXPECT_FALSE(fitted.RenderFitted(nullptr, &style, 0, 50, 20));
    EXPECT_FALSE(fitted.RenderFitted(L"x", nullptr, 0, 50, 20));
    // The same request twice: had the record remembered the failed one as its current content,
    // this call would match it and succeed without a style, as a repeated good request does.
    EXPECT_FALSE(fitted.RenderFitted(L"x", nullptr, 0, 50, 20));  // a failure is not taken for a rendering
    EXPECT_EQ(nullptr, fitted.GetImage());
}

TEST_F(TextRenderTest, FittedTextTallerThanTheBoxIsScaledDownAndRaised) {
    int textWidth = 0, textHeight = 0;
    Measure(L"Tall", &textWidth, &textHeight);
    // Eight pixels too few give -8 / 2 + 0.5 = -3.5, which truncates to the -3 expected below;
    // rounding down would give -4.
    const int boxHeight = textHeight - 8;
    CTextRenderRecord record(kTextRenderFitted);
    ASSERT_TRUE(record.RenderFitted(L"Tall", &style, DT_CENTER, 200, boxHeight));
    EXPECT_EQ(-3, record.GetVerticalOffset());  // (H - th) / 2 + 0.5, toward zero
    EXPECT_EQ(200u, Picture(record)->GetWidth());
    EXPECT_EQ(static_cast<UINT>(boxHeight), Picture(record)->GetHeight());

    CTextRenderRecord roomy(kTextRenderFitted);
    // With ten pixels to spare the same formula would give 5, so the expected 0 shows that only a
    // text taller than its box is shifted.
    ASSERT_TRUE(roomy.RenderFitted(L"Tall", &style, DT_CENTER, 200, textHeight + 10));
    EXPECT_EQ(0, roomy.GetVerticalOffset());
    // Scaled down, the same text is narrower.
    const RECT small = BitmapInkBounds(Picture(record), 100);
    const RECT full = BitmapInkBounds(Picture(roomy), 100);
    EXPECT_LT(small.right - small.left, full.right - full.left);
}

TEST_F(TextRenderTest, FittedRightAlignmentGivesWayToATextTooWide) {
    int textWidth = 0, textHeight = 0;
    Measure(L"Fits", &textWidth, &textHeight);
    CTextRenderRecord fits(kTextRenderFitted);
    ASSERT_TRUE(fits.RenderFitted(L"Fits", &style, DT_RIGHT, 150, 30));
    // If the text measured 40, its ink would have to start beyond 105; left-aligned or centred
    // text would start well before that.
    EXPECT_GT(BitmapInkBounds(Picture(fits), 100).left, 150 - textWidth - 5);

    CTextRenderRecord tooWide(kTextRenderFitted);
    // The text has no blanks, so trimming by words would find no place to cut. Ink beyond 60 in a
    // box of 80 shows that it is cut between characters.
    ASSERT_TRUE(tooWide.RenderFitted(L"Acaptionmuchtoowide", &style, DT_RIGHT, 80, 30));
    const RECT ink = BitmapInkBounds(Picture(tooWide), 100);
    EXPECT_LT(ink.left, 6);       // its start is shown
    EXPECT_GT(ink.right, 80 - 20);  // and it ends at the right edge, trimmed by characters
}

// GDI+ keeps a sixth of the font size free at each end of a line and trims what would
// reach into it. A fitted text whose characters fit its box shows whole even where
// those margins do not fit; a text wider than the box is still cut, within the box.
TEST_F(TextRenderTest, FittedTextIsCutOnlyWhenItsCharactersAreWiderThanTheBox) {
    const wchar_t text[] = L"Information";
    int padded = 0, textHeight = 0;
    Measure(text, &padded, &textHeight);
    // The tiny bitmap only provides a Graphics to measure with; the layout rectangle passed below
    // sets the room for the text, not the bitmap's size.
    Gdiplus::Bitmap scratch(8, 8, PixelFormat32bppARGB);
    Gdiplus::Graphics measuring(&scratch);
    Gdiplus::RectF characters;
    // The typographic format measures without the margins, so this width is that of the characters
    // alone, while padded includes the margins.
    measuring.MeasureString(text, -1, style.m_pFont, Gdiplus::RectF(0, 0, 1000, 100),
                            Gdiplus::StringFormat::GenericTypographic(), &characters);
    // Rounded up, so that a box of advance + 1 surely holds the characters.
    const int advance = static_cast<int>(std::ceil(characters.Width));
    // Without this gap the box of advance + 1 would also hold the margins, and the cases below
    // would no longer test a text that fits only without them.
    ASSERT_LT(advance + 2, padded);  // a box between the two widths exists

    // The reference: a box with 40 pixels to spare gives the ink width of the uncut text.
    CTextRenderRecord roomy(kTextRenderFitted);
    ASSERT_TRUE(roomy.RenderFitted(text, &style, DT_CENTER, padded + 40, 30));
    const RECT all = BitmapInkBounds(Picture(roomy), 100);
    const LONG whole = all.right - all.left;

    // If the characters took 100 pixels, the boxes would be 101, the padded width and 66: the
    // first holds the characters but not the margins, the second both, the third neither.
    struct Case {
        int box;
        UINT flags;
        bool shownWhole;
    } cases[] = {
        {advance + 1, DT_CENTER, true}, {advance + 1, 0, true},  {advance + 1, DT_RIGHT, true},
        {padded, DT_CENTER, true},      {advance * 2 / 3, DT_CENTER, false}, {advance * 2 / 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << " flags " << c.flags);
        CTextRenderRecord record(kTextRenderFitted);
        ASSERT_TRUE(record.RenderFitted(text, &style, c.flags, c.box, 30));
        const RECT ink = BitmapInkBounds(Picture(record), 100);
        EXPECT_GE(ink.left, 0);
        EXPECT_LE(ink.right, c.box);
        // One pixel of difference is allowed because the glyphs may land on another fraction of a
        // pixel in another box. A cut text must lose more than ten, so the two outcomes cannot be
        // confused.
        if (c.shownWhole)
            EXPECT_NEAR(whole, ink.right - ink.left, 1);
        else
            EXPECT_LT(ink.right - ink.left, whole - 10);
    }
}

TEST_F(TextRenderTest, SqueezedTextKeepsItsShadowOnlyWhenItFits) {
    style.m_bShadow = TRUE;
    style.m_crShadow = RGB(0, 0, 255);
    style.m_nShadowOffset = 3;
    style.m_nShadowBlur = 1;
    // The text is red and the shadow blue, so a nearly opaque pixel with much blue and little red
    // can only come from the shadow; a blend of the two at an edge does not count.
    auto hasBlue = [](Gdiplus::Bitmap* bitmap) {
        for (UINT y = 0; y < bitmap->GetHeight(); ++y)
            for (UINT x = 0; x < bitmap->GetWidth(); ++x) {
                const DWORD p = BitmapPixel(bitmap, x, y);
                if (AlphaOf(p) > 200 && BlueOf(p) > 200 && RedOf(p) < 50) return true;
            }
        return false;
    };
    int textWidth = 0, textHeight = 0;
    Measure(L"Squeeze", &textWidth, &textHeight);

    CTextRenderRecord fits(kTextRenderSqueezed);
    ASSERT_TRUE(fits.RenderSqueezed(&style, L"Squeeze", 0, textWidth + 40, 30));
    EXPECT_TRUE(hasBlue(Picture(fits)));
    const RECT natural = BitmapInkBounds(Picture(fits), 100);

    CTextRenderRecord squeezed(kTextRenderSqueezed);
    // Half the measured width is too narrow for the natural text, so the record has to squeeze it
    // and is expected to drop the shadow.
    const int box = textWidth / 2;
    ASSERT_TRUE(squeezed.RenderSqueezed(&style, L"Squeeze", 0, box, 30));
    EXPECT_FALSE(hasBlue(Picture(squeezed)));
    const RECT ink = BitmapInkBounds(Picture(squeezed), 100);
    EXPECT_LT(ink.left, 4);
    EXPECT_LE(ink.right, box);
    EXPECT_LT(ink.right - ink.left, natural.right - natural.left - 10);  // narrower than the natural text
    EXPECT_EQ(0, squeezed.GetVerticalOffset());
}

// The box is fixed at 30 pixels for each face and size. Ink that starts by 3 and ends at 25 or
// later covers at least 22 of them, so a text squeezed too far fails as surely as one that spills
// over.
TEST_F(TextRenderTest, SqueezedTextFillsItsBoxWhateverTheFace) {
    for (LPCWSTR face : {L"Tahoma", L"DejaVu Sans", L"Liberation Sans"}) {
        for (float size : {20.0f, 24.0f}) {
            style.SetFont(face, size, TRUE, FALSE, FALSE, FALSE);
            CTextRenderRecord squeezed(kTextRenderSqueezed);
            ASSERT_TRUE(squeezed.RenderSqueezed(&style, L"Squeeze", 0, 30, 40));
            const RECT ink = BitmapInkBounds(Picture(squeezed), 100);
            EXPECT_LT(ink.left, 4) << face << " " << size;
            EXPECT_GT(ink.right, 24) << face << " " << size;
            EXPECT_LE(ink.right, 30) << face << " " << size;
        }
    }
}

TEST_F(TextRenderTest, SlantedCaptionPutsASingleWordOnTheSecondLine) {
    const int width = 160, height = 60, secondLineY = 34;
    CTextRenderRecord single(kTextRenderSlantedCaption);
    ASSERT_TRUE(single.RenderSlantedCaption(&style, L"Music", secondLineY, width, height, 1.0));
    Gdiplus::Bitmap* picture = Picture(single);
    ASSERT_TRUE(picture);
    // The slant adds height: 160 * tan(7 degrees) is about 19.6, rounded to 20, so the picture is
    // 80 pixels high instead of 60.
    const int rise = static_cast<int>(width * std::tan(7 * 3.14 / 180) + 0.5);
    EXPECT_EQ(static_cast<UINT>(height + rise), picture->GetHeight());
    const RECT ink = BitmapInkBounds(picture, 100);
    EXPECT_GT(ink.top, secondLineY - 5);  // nothing on the first line
    EXPECT_GT(ink.right, width - 30);     // right-aligned

    CTextRenderRecord twoLines(kTextRenderSlantedCaption);
    int oneWord = 0, twoWords = 0, lineHeight = 0;
    MeasureTextExtent(&measureDC, L"Aa", &style, &oneWord, &lineHeight);
    MeasureTextExtent(&measureDC, L"Bb Cc", &style, &twoWords, &lineHeight);
    // The width holds "Bb Cc" with two pixels to spare but not all three words, so "Aa" has to
    // move to the line above.
    ASSERT_TRUE(twoLines.RenderSlantedCaption(&style, L"Aa Bb Cc", secondLineY, twoWords + 2, height, 1.0));
    const RECT both = BitmapInkBounds(Picture(twoLines), 100);
    EXPECT_LT(both.top, secondLineY - 10);  // the first word sits on the first line
}

TEST(TextStyleCopy, TakesFontColourAndShadowButNotTheLayoutSettings) {
    CGdiplusSession gdiplus;
    CGdipTextHelper2 source;
    source.SetFont(kFace, 18.0f, TRUE, FALSE, FALSE, FALSE);
    source.m_crText = RGB(1, 2, 3);
    source.m_nTextAlpha = 200;
    source.m_bShadow = TRUE;
    source.m_nShadowBlur = 3;
    source.m_bAntiAlias = FALSE;
    source.m_fHorizontalScale = 0.5f;
    source.m_fRotation = 10;
    CGdipTextHelper2 copy;
    ASSERT_TRUE(CopyTextStyle(&copy, &source));
    ASSERT_TRUE(copy.m_pFont);
    // The copy needs a font object of its own, so that it does not depend on how long the source
    // lives.
    EXPECT_NE(source.m_pFont, copy.m_pFont);
    EXPECT_FLOAT_EQ(18.0f, copy.m_pFont->GetSize());
    EXPECT_EQ(RGB(1, 2, 3), copy.m_crText);
    EXPECT_EQ(200, copy.m_nTextAlpha);
    EXPECT_FLOAT_EQ(source.m_fAscent, copy.m_fAscent);
    EXPECT_TRUE(copy.m_bShadow);
    EXPECT_EQ(3, copy.m_nShadowBlur);
    // The source was given FALSE, 0.5 and 10 for these three, so the values expected here show
    // that the copy kept its own settings.
    EXPECT_TRUE(copy.m_bAntiAlias);
    EXPECT_EQ(1.0f, copy.m_fHorizontalScale);
    EXPECT_EQ(0.0f, copy.m_fRotation);

    CGdipTextHelper2 fontless;
    // The target already holds a full style, so the failure can only come from the source having
    // no font.
    EXPECT_FALSE(CopyTextStyle(&copy, &fontless));
    EXPECT_FALSE(CopyTextStyle(nullptr, &source));

    CGdipImgHelper image;
    EXPECT_FALSE(CreateTextImage(-1, &image, 10));
    EXPECT_TRUE(CreateTextImage(12, &image, 7));
    EXPECT_EQ(12u, image.GetWidth());
    // Pixel (3, 3) lies inside the 12 by 7 image, and 0 means fully transparent: a new image
    // starts out blank.
    EXPECT_EQ(0u, BitmapPixel(image.GetImage(), 3, 3));
}

}  // namespace
