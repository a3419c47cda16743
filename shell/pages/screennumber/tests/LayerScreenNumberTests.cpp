/*
 * Creates real layers, draws them into memory surfaces and measures the pixels that come out.
 * DrawnInk reduces a surface to the box around its visible pixels and its brightest pixel, which
 * lets the tests judge size, clipping and colour without a reference picture. The last test
 * compares a layer that draws its own number with one given a picture from the worker, byte for
 * byte.
 */
#include <gtest/gtest.h>

#include "GuiObjectFakes.h"
#include "ToolkitTestSupport.h"
#include "screennumber/LayerScreenNumber.h"
#include "screennumber/ScreenNumberPictures.h"

namespace {

class LayerScreenNumberTest : public GdiplusTest {
protected:
    // The layer's content as a compositor would draw it.
    static RECT DrawnInk(CLayerScreenNumber& layer, SurfaceDrawTarget& target, DWORD* brightest = nullptr) {
        layer.Draw(&target);
        // Starts inside out, left and top at the far edges and right and bottom at 0, so the first
        // counted pixel sets all four sides.
        RECT ink = {target.surface.Width(), target.surface.Height(), 0, 0};
        DWORD best = 0;
        for (int y = 0; y < target.surface.Height(); ++y)
            for (int x = 0; x < target.surface.Width(); ++x) {
                const DWORD p = target.surface.PixelAt(x, y);
                // Pixels with alpha of 64 or less are not ink, so the faintest part of the glow
                // does not widen the box.
                if (AlphaOf(p) > 0x40) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
                // The four channels are summed, so only opaque white reaches the highest sum, 4 x
                // 255 = 1020. A blank surface leaves the result at 0.
                if (AlphaOf(p) + RedOf(p) + GreenOf(p) + BlueOf(p) > AlphaOf(best) + RedOf(best) + GreenOf(best) + BlueOf(best))
                    best = p;
            }
        if (brightest) *brightest = best;
        // A counted pixel makes right at least 1, so 0 means that no ink was found; the inside-out
        // start is then replaced by an empty rectangle.
        return ink.right ? ink : RECT{0, 0, 0, 0};
    }
};

// Worked for a screen 800 by 480 that starts at x 1024: left is 1024 + 560 = 1584, top is 96, the
// side is half of 480, and the font is 40 percent of 480, or 192.
TEST_F(LayerScreenNumberTest, SitsOnItsScreenAndShowsTheNumberInWhite) {
    const RECT second = {1024, 0, 1824, 480};
    CLayerScreenNumber layer(second, 2, L"Tahoma");
    ASSERT_TRUE(layer.Create());
    RECT window;
    layer.GetWindowRect(&window);
    EXPECT_EQ(window, (RECT{1584, 96, 1824, 336}));
    EXPECT_FLOAT_EQ(layer.GetFontSize(), 192.0f);

    SurfaceDrawTarget target(240, 240);
    DWORD brightest = 0;
    const RECT ink = DrawnInk(layer, target, &brightest);
    EXPECT_FALSE(IsRectEmpty(&ink));
    EXPECT_EQ(brightest, 0xFFFFFFFFu);  // opaque white letters; the glow is faint
    EXPECT_GT(ink.bottom - ink.top, 100);  // a digit about as tall as the font
    EXPECT_TRUE(layer.Redraw(FALSE, TRUE, 0));
    layer.DestroyWindow();
}

// All three layers have the same 240 pixel square and the same font size of 192; only the number
// of digits differs.
TEST_F(LayerScreenNumberTest, MoreDigitsShareTheSquareAndAreClipped) {
    const RECT screen = {0, 0, 800, 480};
    CLayerScreenNumber one(screen, 1, L"Tahoma");
    CLayerScreenNumber twelve(screen, 12, L"Tahoma");
    CLayerScreenNumber many(screen, 123456, L"Tahoma");
    ASSERT_TRUE(one.Create() && twelve.Create() && many.Create());

    // One surface for each layer, so no ink of one number is measured with another.
    SurfaceDrawTarget a(240, 240), b(240, 240), c(240, 240);
    const RECT inkOne = DrawnInk(one, a);
    const RECT inkTwelve = DrawnInk(twelve, b);
    const RECT inkMany = DrawnInk(many, c);
    EXPECT_GT(inkTwelve.right - inkTwelve.left, inkOne.right - inkOne.left);
    // Not shrunk to fit: the first digits keep their size and the rest is cut off.
    EXPECT_GE(inkMany.right - inkMany.left, inkTwelve.right - inkTwelve.left);
    EXPECT_NEAR(inkMany.bottom - inkMany.top, inkTwelve.bottom - inkTwelve.top, 2);  // round digits overshoot
    for (CLayerScreenNumber* layer : {&one, &twelve, &many}) layer->DestroyWindow();
}

// Rendering gives a blank bitmap for such a face. It counts as rendered, so the redraw uses it
// again and must still succeed.
TEST_F(LayerScreenNumberTest, UnknownFaceDrawsNothingAndDoesNotFail) {
    CLayerScreenNumber layer({0, 0, 800, 480}, 3, L"No Such Face Anywhere");
    ASSERT_TRUE(layer.Create());
    SurfaceDrawTarget target(240, 240);
    DrawnInk(layer, target);
    EXPECT_TRUE(layer.Redraw(FALSE, TRUE, 0));
    layer.DestroyWindow();
}

// The pictures drawn ahead are what the layers would draw themselves, and only for
// the screens, numbers and face they were drawn for.
TEST_F(LayerScreenNumberTest, NumbersDrawnAheadAreWhatTheLayerDrawsAndOnlyForTheirScreens) {
    const RECT first = {0, 0, 800, 480}, second = {1024, 0, 1824, 480};
    const std::vector<CScreenNumberPictures::Screen> screens = {{first, 1}, {second, 2}};
    auto ahead = CScreenNumberPictures::Begin(screens, L"Tahoma");
    // The unsigned difference stays right even if the tick count wraps to 0 during the wait. The
    // limit of a minute turns a stuck worker into a failure instead of a hang.
    for (const DWORD start = GetTickCount(); !ahead->Finished(); Sleep(10))
        ASSERT_LT(GetTickCount() - start, 60000u) << "the worker never finished";
    EXPECT_TRUE(ahead->IsFor(screens, L"Tahoma"));
    EXPECT_FALSE(ahead->IsFor(screens, L"DejaVu Sans"));
    // A list that is only the beginning of the worker's does not match either.
    EXPECT_FALSE(ahead->IsFor({{first, 1}}, L"Tahoma"));

    std::shared_ptr<Gdiplus::Bitmap> drawn = ahead->Find(second, 2, L"Tahoma");
    ASSERT_TRUE(drawn);
    // Premultiplied on the worker: the layer's surface blends it without converting it.
    EXPECT_EQ(Gdiplus::PixelFormat(PixelFormat32bppPARGB), drawn->GetPixelFormat());
    CLayerScreenNumber own(second, 2, L"Tahoma");
    // Given a picture, this layer never renders, so the comparison sets the worker's drawing
    // against the layer's own.
    CLayerScreenNumber given(second, 2, L"Tahoma", drawn);
    ASSERT_TRUE(own.Create() && given.Create());
    SurfaceDrawTarget a(240, 240), b(240, 240);
    EXPECT_EQ(DrawnInk(own, a), DrawnInk(given, b));
    // All 230400 bytes are compared, which also covers the faint glow that the ink box leaves out.
    EXPECT_EQ(0, memcmp(a.surface.Bits(), b.surface.Bits(), 240 * 240 * 4));
    own.DestroyWindow();
    given.DestroyWindow();

    EXPECT_TRUE(ahead->Find(first, 1, L"Tahoma"));
    // Each remaining lookup differs in one thing, the number, the face or the rectangle, and each
    // alone is enough to find nothing.
    EXPECT_FALSE(ahead->Find(first, 2, L"Tahoma"));
    EXPECT_FALSE(ahead->Find(second, 2, L"DejaVu Sans"));
    EXPECT_FALSE(ahead->Find({0, 0, 640, 480}, 1, L"Tahoma"));
}

}  // namespace
