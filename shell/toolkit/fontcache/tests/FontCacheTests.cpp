/*
 * Checks the font cache through the public fields of the text helpers it returns: sizes, style
 * attributes, the one-shot colour override, and when a helper is kept, remade or replaced. Most
 * cases use a fresh cache from the fixture, while the last one works on the process-wide instance.
 */
#include "fontcache/FontCache.h"

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace {

class FontCacheTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // Sets a known face before each test; the scale stays at its default 1.0 unless a test
        // changes it.
        cache.SetFaceName(L"DejaVu Sans");
    }
    CFontCache cache;
};

TEST_F(FontCacheTest, FontsAreScaledAndKeptPerStyle) {
    cache.SetScale(1.8);
    CGdipTextHelper2* first = cache.GetFont(1001, FALSE, 1.0, 0);
    ASSERT_TRUE(first);
    // Base size 40 x factor 1.0 x scale 1.8 = 72.
    EXPECT_FLOAT_EQ(72.0f, first->m_fSize);
    EXPECT_EQ(CString(L"DejaVu Sans"), first->m_strFace);
    // The helper pointer alone can't show whether the font was remade, because a remake happens
    // inside the same helper; the inner font pointer can.
    Gdiplus::Font* font = first->m_pFont;
    EXPECT_EQ(first, cache.GetFont(1001, FALSE, 1.0, 0));
    EXPECT_EQ(font, first->m_pFont);  // not made again
    EXPECT_EQ(1u, cache.GetEntryCount());

    // A new factor makes the font again inside the same helper.
    EXPECT_EQ(first, cache.GetFont(1001, FALSE, 0.5, 0));
    // 40 x 0.5 x 1.8 = 36.
    EXPECT_FLOAT_EQ(36.0f, first->m_fSize);
    // An explicit scale takes the place of the cache's.
    EXPECT_EQ(first, cache.GetFont(1001, FALSE, 1.0, 1.0));
    EXPECT_FLOAT_EQ(40.0f, first->m_fSize);
    EXPECT_EQ(1u, cache.GetEntryCount());
}

// Covers sizes below, at and above the minimum, and styles without one.
TEST_F(FontCacheTest, MinimumSizesHoldForTheSmallStyles) {
    struct Case {
        int id;
        double factor, scale;
        float size;
    } cases[] = {
        {1000, 0.5, 1.0, 7.5f},   // 6 would be below the minimum
        {1000, 1.0, 1.0, 12.0f},
        {1116, 0.25, 1.0, 7.5f},  // 4
        {1004, 0.25, 1.0, 7.5f},  // no minimum: 7.5 by chance of the numbers
        {1002, 0.1, 1.0, 4.0f},   // no minimum
        {1006, 1.0, 2.0, 54.96f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Ids repeat in the list, so recreate makes every row start from a new helper.
        CGdipTextHelper2* helper = cache.GetFont(c.id, TRUE, c.factor, c.scale);
        ASSERT_TRUE(helper);
        EXPECT_FLOAT_EQ(c.size, helper->m_fSize);
    }
}

// The fourth row has a white shadow under black text, so a mix-up of text and shadow colour would
// show.
TEST_F(FontCacheTest, StylesCarryTheirWeightColourAndShadow) {
    struct Case {
        int id;
        BOOL bold;
        COLORREF colour;
        BOOL shadow;
        COLORREF shadowColour;
        int alpha, offset, blur;
    } cases[] = {
        {1003, FALSE, 0x000000, TRUE, 0x000000, 127, 2, 3},
        {1004, FALSE, 0x444444, FALSE, kInverseTextColor, 255, 1, 1},  // the helper's defaults
        {1007, TRUE, 0xFFFFFF, TRUE, 0x000000, 127, 1, 1},
        {1103, FALSE, 0x000000, TRUE, 0xFFFFFF, 127, 1, 1},
        {1113, FALSE, 0x93C6FF, FALSE, kInverseTextColor, 255, 1, 1},
        {1118, TRUE, 0xFFFFFF, FALSE, kInverseTextColor, 255, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // All ids differ and the cache is new, so each call makes a font and none returns an
        // earlier one.
        CGdipTextHelper2* helper = cache.GetFont(c.id);
        ASSERT_TRUE(helper);
        EXPECT_EQ(c.bold, helper->m_bBold);
        EXPECT_FALSE(helper->m_bItalic || helper->m_bUnderline || helper->m_bStrikeout);
        EXPECT_EQ(c.colour, helper->m_crText);
        EXPECT_EQ(255, helper->m_nTextAlpha);
        EXPECT_EQ(c.shadow, helper->m_bShadow);
        EXPECT_EQ(c.shadowColour, helper->m_crShadow);
        EXPECT_EQ(c.alpha, helper->m_nShadowAlpha);
        EXPECT_EQ(c.offset, helper->m_nShadowOffset);
        EXPECT_EQ(c.blur, helper->m_nShadowBlur);
    }
}

TEST_F(FontCacheTest, ColourOverrideAppliesToTheNextFontOnly) {
    cache.m_colorOverride = RGB(255, 255, 255);
    EXPECT_EQ(RGB(255, 255, 255), cache.GetFont(1004)->m_crText);
    EXPECT_EQ(kNoColorOverride, cache.m_colorOverride);
    // Without recreate the cached white helper would come back, as the effective scale is
    // unchanged.
    EXPECT_EQ(0x444444u, cache.GetFont(1004, TRUE)->m_crText);

    // The fixed colours ignore it but still use it up.
    cache.m_colorOverride = RGB(255, 255, 255);
    // 1114 has fixedColor set, so its table colour wins over the pending white.
    EXPECT_EQ(0x0BD089u, cache.GetFont(1114)->m_crText);
    EXPECT_EQ(kNoColorOverride, cache.m_colorOverride);
}

TEST_F(FontCacheTest, RecreateReplacesTheStylesHelper) {
    CGdipTextHelper2* old = cache.GetFont(1052);
    old->m_crText = RGB(1, 2, 3);
    CGdipTextHelper2* fresh = cache.GetFont(1052, TRUE);
    ASSERT_TRUE(fresh);
    // Only the new helper is read from here on: recreate deleted the one old points to.
    EXPECT_EQ(RGB(255, 255, 255), fresh->m_crText);
    EXPECT_EQ(1u, cache.GetEntryCount());
    // A caller's change of a shared helper reaches every later user of the style.
    fresh->SetFont(L"Tahoma", 10.0f, FALSE, FALSE, FALSE, FALSE);
    // This call is a plain hit at the same effective scale, so nothing sets the style's face
    // again.
    EXPECT_EQ(CString(L"Tahoma"), cache.GetFont(1052)->m_strFace);
}

TEST_F(FontCacheTest, ScaleAndFaceChangesClearTheCache) {
    cache.SetScale(1.5);
    CGdipTextHelper2* helper = cache.GetFont(1001);
    cache.GetFont(1002);
    cache.SetScale(1.5);  // the same value keeps the fonts
    EXPECT_EQ(2u, cache.GetEntryCount());
    EXPECT_EQ(helper, cache.GetFont(1001));
    cache.SetScale(2.0);
    EXPECT_EQ(0u, cache.GetEntryCount());
    // The emptied cache makes the font anew: 40 x 2.0 = 80.
    EXPECT_FLOAT_EQ(80.0f, cache.GetFont(1001)->m_fSize);

    cache.SetFaceName(L"Tahoma");  // clears even without a comparison
    EXPECT_EQ(0u, cache.GetEntryCount());
    EXPECT_EQ(CString(L"Tahoma"), cache.GetFont(1001)->m_strFace);
    cache.SetFaceName(nullptr);
    EXPECT_TRUE(cache.GetFaceName().IsEmpty());
}

TEST_F(FontCacheTest, IdsOutsideTheTableGiveNothing) {
    cache.GetFont(1001);
    // These ids lie below the table, in its gaps and above its end.
    for (int id : {999, 1012, 1029, 1100, 1119}) {
        EXPECT_EQ(nullptr, cache.GetFont(id)) << id;
        EXPECT_EQ(nullptr, cache.GetFont(id, TRUE)) << id;
        CGdipTextHelper2 helper;
        EXPECT_FALSE(cache.CreateStyleFont(&helper, id, 1.0, 1.0));
        // CreateStyleFont returns before it touches the helper, so no font was made.
        EXPECT_EQ(nullptr, helper.m_pFont);
    }
    // Only 1001 is stored; the failed requests, with and without recreate, added nothing.
    EXPECT_EQ(1u, cache.GetEntryCount());
}

// Expects the default face and scale, so no earlier test in the process may have changed the
// shared instance.
TEST(FontCacheInstance, IsCreatedOnceAndReplaceable) {
    CFontCache* first = CFontCache::Instance();
    EXPECT_EQ(first, CFontCache::Instance());
    EXPECT_EQ(CString(L"Comic Sans MS"), first->GetFaceName());
    EXPECT_EQ(1.0, first->GetScale());
    auto* replacement = new CFontCache;
    // Deletes the cache first points to, so first must not be used after this.
    CFontCache::SetInstance(replacement);
    EXPECT_EQ(replacement, CFontCache::Instance());
    // Deletes the replacement too; the next Instance call starts with a new default cache.
    CFontCache::SetInstance(nullptr);
}

}  // namespace
