/*
 * Draws onto small surfaces and reads single pixels back to check the fill and picture helpers,
 * and checks text sizes against loose bounds. The record test does no drawing, so it runs without
 * the GDI+ fixture and counts references instead.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "pseudochild/DialogDrawHelpers.h"

namespace {

class DialogDrawHelpers : public GdiplusTest {};

TEST_F(DialogDrawHelpers, FillRectSolidBlendsWithItsAlpha) {
    SurfaceDC target(20, 20);
    FillRectSolid(target.dc(), RGB(255, 0, 0), 2, 3, 5, 4, 128);
    const DWORD inside = target.At(2, 3);
    EXPECT_NEAR(128, AlphaOf(inside), 1);
    EXPECT_NEAR(128, RedOf(inside), 1);  // premultiplied
    // The fill covers x 2 to 6 and y 3 to 6, so these two pixels are the first ones past its right
    // and bottom edges.
    EXPECT_EQ(0u, target.At(7, 3));
    EXPECT_EQ(0u, target.At(2, 7));
    FillRectSolid(nullptr, RGB(255, 0, 0), 0, 0, 5, 5, 255);
}

TEST_F(DialogDrawHelpers, MeasureTextExtentAddsAMarginAndNeedsADcAndText) {
    SurfaceDC target(10, 10);
    CGdipTextHelper2 helper(L"DejaVu Sans", 20.0f);
    ASSERT_TRUE(helper.m_pFont);
    // Each case lacks one thing: the DC, the characters, the text pointer or the helper. The empty
    // string is the one case that still reaches MeasureString, with a layout of zero width.
    struct Case {
        CDC* dc;
        const wchar_t* text;
        CGdipTextHelper2* helper;
    } empty[] = {{nullptr, L"Text", &helper}, {target.dc(), L"", &helper}, {target.dc(), nullptr, &helper},
                 {target.dc(), L"Text", nullptr}};
    for (const Case& c : empty) {
        // Starting from -1 shows that both results are written even when nothing is measured.
        int cx = -1, cy = -1;
        MeasureTextExtent(c.dc, c.text, c.helper, &cx, &cy);
        EXPECT_EQ(5, cx);
        EXPECT_EQ(3, cy);
    }
    int shortCx = 0, shortCy = 0, longCx = 0, longCy = 0;
    MeasureTextExtent(target.dc(), L"Wi", &helper, &shortCx, &shortCy);
    MeasureTextExtent(target.dc(), L"Wide text", &helper, &longCx, &longCy);
    // The bounds are loose because exact widths depend on the font. The heights must match, as
    // both strings are one line in the same font.
    EXPECT_GT(shortCx, 5 + 10);
    EXPECT_GT(longCx, shortCx + 40);
    EXPECT_GT(shortCy, 3 + 20);
    EXPECT_LT(shortCy, 3 + 40);
    EXPECT_EQ(shortCy, longCy);
}

TEST_F(DialogDrawHelpers, DrawImagePartShowsTheSourceRectangleWithKeyAndAlpha) {
    // Left half red, right half blue.
    CGdipImgHelper image;
    image.SetImage(MakeBitmap(8, 4, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; }));
    struct Case {
        COLORREF key;
        int alpha;
        DWORD expected;
    } cases[] = {
        {kNoColorKey, 255, 0xFF0000FFu},
        {RGB(0, 0, 255), 255, 0u},  // the keyed colour is transparent
        {kNoColorKey, 0, 0u},
    };
    for (const Case& c : cases) {
        image.m_colorKey = c.key;
        image.m_nAlpha = c.alpha;
        // A fresh surface for each case keeps the previous case's pixels from showing through a
        // transparent result.
        SurfaceDC target(10, 10);
        DrawImagePart(target.dc(), &image, 4, 4, 4, 0, 4, 4);  // the right half into 4 x 4
        EXPECT_EQ(c.expected, target.At(1, 1)) << std::hex << c.key << " " << c.alpha;
        // x = 6 lies right of the 4 pixel wide destination.
        EXPECT_EQ(0u, target.At(6, 1));
    }
    SurfaceDC target(10, 10);
    CGdipImgHelper none;
    // A helper without a picture must leave the surface untouched; the call without a DC need only
    // return.
    DrawImagePart(target.dc(), &none, 4, 4, 0, 0, 4, 4);
    DrawImagePart(nullptr, &image, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(0u, target.At(1, 1));
}

// Counts references but never deletes itself, so it can live on the stack. The count starts at 1
// for the test's own reference, and the record's makes it 2.
class CountedItem : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--count); }
    int count = 1;
};

TEST(LayerHostRecord, HoldsOneReferenceOnItsItem) {
    CountedItem item;
    LayerHostRecord record;
    EXPECT_EQ(&record, InitLayerHostRecord(&record, 3, 7, &item, TRUE, 11, 2));
    EXPECT_EQ(2, item.count);
    EXPECT_EQ(&item, record.pItem);
    EXPECT_EQ(3, record.nKind);
    EXPECT_EQ(7, record.nParam);
    EXPECT_TRUE(record.bOwnsItem);
    EXPECT_EQ(11, record.nData);
    EXPECT_EQ(2, record.nSlot);
    InitLayerHostRecord(&record, 0, 0, nullptr, FALSE, 0, 0);
    EXPECT_EQ(nullptr, record.pItem);
}

}  // namespace
