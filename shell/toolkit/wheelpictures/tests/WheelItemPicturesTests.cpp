#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ToolkitTestSupport.h"
#include "wheel/WndlessWheelCtrl.h"

namespace {

const UINT kNotifyMessage = WM_APP + 5260;

// A host that answers the wheel's item queries from tables and draws image items as
// solid squares of the colour the image id names.
class ItemHost : public CWnd {
public:
    ItemHost() { CreateMessageOnly(); }
    // The window goes while the tables and the WindowProc override still exist, so a message sent
    // during destruction still finds a complete object.
    ~ItemHost() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_WHEEL_NOTIFY) {
            const int code = HIWORD(wParam);
            // Codes come in pairs, the even one for the current item and the odd one for the next:
            // 2 and 3 for texts, 4 and 5 for colours, 6 and 7 for thicknesses, 8 and 9 for images.
            if (code == 2 || code == 3) {
                auto it = texts.find(code);
                // The caller's buffer must hold 260 characters. A code missing from the table
                // leaves the buffer as the caller prepared it.
                if (it != texts.end()) wcscpy_s(reinterpret_cast<wchar_t*>(lParam), 260, it->second);
            } else if (code >= 4 && code <= 9) {
                auto it = numbers.find(code);
                if (it != numbers.end()) *reinterpret_cast<int*>(lParam) = it->second;
            }
            // Counts unanswered queries too, so a test can tell that the wheel asked even where
            // the table holds nothing.
            ++queries;
            return 0;
        }
        // The low word carries the image id and the high word the picture width. Id 1 paints red
        // and any other id blue; the 1000-pixel square is larger than the picture, so it covers
        // all of it.
        if (message == WM_WHEEL_DRAWITEM) {
            drawWidth = HIWORD(wParam);
            auto g = CSurfaceGraphics::FromDC(reinterpret_cast<HDC>(lParam));
            Gdiplus::SolidBrush brush(Gdiplus::Color(LOWORD(wParam) == 1 ? 0xFFFF0000 : 0xFF0000FF));
            g->Get().FillRectangle(&brush, 0, 0, 1000, 1000);
            return 0;
        }
        if (message == kNotifyMessage) notifications.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Dispatches whatever is queued for this thread's windows and returns once the queue is empty,
    // without waiting for more.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    std::map<int, LPCWSTR> texts;
    std::map<int, int> numbers;
    std::vector<WPARAM> notifications;
    int queries = 0;
    int drawWidth = 0;
};

// The host and the focus manager are fixture members, so they outlive the wheel, which each test
// holds in a local pointer that is freed when the test body ends.
class WheelPictures : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        auto* fonts = new CFontCache;
        fonts->SetFaceName(L"DejaVu Sans");
        CFontCache::SetInstance(fonts);
    }
    void TearDown() override {
        manager.RemoveAll();
        CFontCache::SetInstance(nullptr);
    }
    // A dial-form wheel at (0, 0): centre (290, 260), hub radius 133.
    std::unique_ptr<CWndlessWheelCtrl> MakeWheel(int kind, CWnd* hostWnd) {
        auto wheel = std::make_unique<CWndlessWheelCtrl>(kWheelDialForm, kind, FALSE, kNotifyMessage);
        const RECT r = {0, 0, 580, 560};
        wheel->Create(hostWnd, 3, &manager, &r);
        // At scale 1.0 design units equal pixels, so the coordinates expected in the tests can be
        // worked out by hand.
        wheel->SetScale(1.0, 1.0, 1.0);
        wheel->SetRange(4.5, 1, 0, 20, 500);
        return wheel;
    }
    ItemHost host;
    CWindowlessControlFocusManager manager;
};

TEST_F(WheelPictures, ColourItemIsAnOpaqueDiscInsetByATenthOnASoftShadow) {
    // A COLORREF keeps red in its low byte, so 0x000000FF is red and reads back as the ARGB pixel
    // 0xFFFF0000. The answer -1 stands for no colour: it still gets a name, COLOR_FFFFFFFF, but no
    // picture.
    host.numbers = {{4, 0x000000FF}, {5, -1}};
    auto wheel = MakeWheel(10, &host);
    // Building the wheel may already have posted notifications; they are drained and dropped so
    // that the list holds only what follows.
    host.Pump();
    host.notifications.clear();
    wheel->SetItems(TRUE);
    EXPECT_EQ(CString(L"COLOR_000000FF"), wheel->GetPictures().NeighbourName(0));
    EXPECT_EQ(CString(L"COLOR_FFFFFFFF"), wheel->GetPictures().NeighbourName(1));
    Gdiplus::Bitmap* disc = wheel->GetPictures().FindItemImage(L"COLOR_000000FF");
    ASSERT_TRUE(disc);
    EXPECT_EQ(150u, disc->GetWidth());
    EXPECT_EQ(0xFFFF0000u, BitmapPixel(disc, 75, 75));   // red, opaque
    EXPECT_EQ(0xFFFF0000u, BitmapPixel(disc, 17, 75));   // just inside the 15-pixel inset
    const DWORD shadow = BitmapPixel(disc, 6, 75);
    EXPECT_GT(AlphaOf(shadow), 0);
    EXPECT_LT(AlphaOf(shadow), 255);
    EXPECT_EQ(0, AlphaOf(BitmapPixel(disc, 2, 2)));    // outside the ellipse
    EXPECT_EQ(1u, wheel->GetPictures().GetPictureCount());  // no picture for "none"

    const int queries = host.queries;
    wheel->SetItems(FALSE);  // the same colour again: asked, not rendered again
    // One query for each of the two neighbours. The count is compared before pumping, which works
    // because queries are sent and not posted.
    EXPECT_EQ(queries + 2, host.queries);
    EXPECT_EQ(1u, wheel->GetPictures().GetPictureCount());
    host.Pump();
    ASSERT_FALSE(host.notifications.empty());
    // The wParam 0 tells this from NotifyChanged, which posts the control id, 3 for this wheel.
    EXPECT_EQ(0u, host.notifications.back());  // the forced update's notification
}

TEST_F(WheelPictures, ThicknessItemIsADiscOfThatDiameterInTheThicknessColour) {
    host.numbers = {{6, 20}, {7, 0}};
    auto wheel = MakeWheel(11, &host);
    // The colour has to be set before the discs are rendered: the cache name holds only the
    // thickness, so a disc already cached would keep its old colour.
    wheel->ClearItems(RGB(0, 255, 0));
    wheel->SetItems(FALSE);
    // The name carries the thickness in hexadecimal: 20 is 0x14. The disc is centred in the
    // 150-pixel picture, 75 - 10 = 65 to 75 + 10 = 85.
    Gdiplus::Bitmap* disc = wheel->GetPictures().FindItemImage(L"THICK_00000014");
    ASSERT_TRUE(disc);
    EXPECT_EQ(0xFF00FF00u, BitmapPixel(disc, 75, 75));
    EXPECT_EQ(0xFF00FF00u, BitmapPixel(disc, 66, 75));   // the disc spans 65 to 85
    const DWORD shadow = BitmapPixel(disc, 61, 75);       // the shadow spans 58 to 92
    EXPECT_GT(AlphaOf(shadow), 0);
    EXPECT_LT(AlphaOf(shadow), 255);
    EXPECT_EQ(0, AlphaOf(BitmapPixel(disc, 56, 75)));
    EXPECT_EQ(nullptr, wheel->GetPictures().FindItemImage(L"THICK_00000000"));
}

TEST_F(WheelPictures, BetweenTwoItemsBothScrollUpInsideTheHub) {
    host.numbers = {{8, 1}, {9, 2}};
    auto wheel = MakeWheel(12, &host);
    // The value 120 is item 1 moved 20 of 100 steps towards item 2, so both pictures are needed.
    wheel->SetValue(270, 120);
    EXPECT_EQ(150, host.drawWidth);
    EXPECT_TRUE(wheel->GetPictures().FindItemImage(L"IMAGE_00000001"));
    EXPECT_TRUE(wheel->GetPictures().FindItemImage(L"IMAGE_00000002"));

    SurfaceDC surface(580, 560);
    wheel->Draw(surface.dc(), nullptr, nullptr);
    // Pitch 150 / 2 + 133 + 5 = 213, offset 42.6 -> 43: the current item spans
    // y 141..291, the next one 354..504, both clipped to the hub (127..393).
    EXPECT_EQ(0xFFFF0000u, surface.At(290, 145));
    EXPECT_EQ(0xFFFF0000u, surface.At(290, 288));
    // This point lies in the gap between the two pictures, 291 to 354.
    EXPECT_EQ(0u, surface.At(290, 320));
    EXPECT_EQ(0xFF0000FFu, surface.At(290, 358));
    // The next picture would reach down to 504, so only the clip at 260 + 133 = 393 keeps this
    // pixel empty.
    EXPECT_EQ(0u, surface.At(290, 397));  // beyond the hub
    // Inside the hub, yet above the current picture's top at 141, so it is the scroll position and
    // not the clip that leaves it empty.
    EXPECT_EQ(0u, surface.At(290, 137));
}

TEST_F(WheelPictures, TextItemsAreCentredUnlessTooWide) {
    host.texts = {{2, L"Alpha"}, {3, L""}};
    auto wheel = MakeWheel(8, &host);
    wheel->SetValue(270, 200);
    Gdiplus::Bitmap* text = wheel->GetPictures().FindItemImage(L"Alpha");
    ASSERT_TRUE(text);
    EXPECT_EQ(238u, text->GetWidth());  // the item width: 370 - 132
    // The empty next text gets no picture.
    EXPECT_EQ(1u, wheel->GetPictures().GetPictureCount());
    // White letters about the picture's middle.
    int left = 238, right = 0;
    // Only fully opaque white counts, which leaves out the dark glow and the blended letter edges.
    // If no such pixel exists, left stays 238 and right 0, and the assertion after the loop stops
    // the test.
    for (UINT y = 0; y < text->GetHeight(); ++y)
        for (int x = 0; x < 238; ++x)
            if (BitmapPixel(text, x, y) == 0xFFFFFFFFu) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right);
    // The middle of 238 is 119; the tolerance of 6 leaves room for the uneven margins of the first
    // and last letter.
    EXPECT_NEAR(119, (left + right) / 2, 6);

    host.texts = {{2, L"A very long item text that cannot fit"}, {3, L"Next"}};
    // Halfway between two items, so the wheel asks for the new texts and needs both. The long one
    // widens its picture beyond the item width instead of being cut.
    wheel->SetValue(270, 250);
    Gdiplus::Bitmap* wide = wheel->GetPictures().FindItemImage(L"A very long item text that cannot fit");
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->GetWidth(), 238u);
    EXPECT_TRUE(wheel->GetPictures().FindItemImage(L"Next"));
}

TEST_F(WheelPictures, WithoutAHostWindowNothingIsAskedOrRendered) {
    // With no window to ask, the names stay empty even though the update is forced.
    auto wheel = MakeWheel(10, nullptr);
    wheel->SetItems(TRUE);
    EXPECT_EQ(0u, wheel->GetPictures().GetPictureCount());
    EXPECT_TRUE(wheel->GetPictures().NeighbourName(0).IsEmpty());
}

}  // namespace
