/*
 * Checks the digit display through a real wheel: which pictures the flip's digits carry, when the
 * flip is remade or dropped, and what reaches the pixels at the edge of the range. The wheels are
 * built at scale 1.0, so the expected rects and sample points are plain design units. Digit
 * pictures are compared as numbers, the base of the kind plus the digit.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "ToolkitTestSupport.h"
#include "wheel/WndlessWheelCtrl.h"

namespace {

const UINT kNotifyMessage = WM_APP + 5260;

class WheelDigits : public GdiplusTest {
protected:
    void TearDown() override { manager.RemoveAll(); }
    // A ring-form wheel of 500 x 500 at (0, 0) in the host.
    std::unique_ptr<CWndlessWheelCtrl> MakeWheel(int kind) {
        auto wheel = std::make_unique<CWndlessWheelCtrl>(kWheelRingForm, kind, FALSE, kNotifyMessage);
        const RECT r = {0, 0, 500, 500};
        wheel->Create(&host, 4, &manager, &r);
        wheel->SetScale(1.0, 1.0, 1.0);
        return wheel;
    }
    // Pictures from left to right, -1 for a missing digit; the list is empty when there is no
    // flip.
    std::vector<int> DigitImages(const CWndlessWheelCtrl& wheel) {
        std::vector<int> images;
        CWndlessNumFlipCtrl* flip = wheel.GetDigits().GetNumberFlip();
        for (int i = 0; flip && i < flip->GetCount(); ++i)
            images.push_back(flip->GetDigit(i) ? flip->GetDigit(i)->GetImage() : -1);
        return images;
    }

    SkinFolder skin;
    PostedHost host;
    CWindowlessControlFocusManager manager;
};

TEST_F(WheelDigits, ClockShowsHoursMinutesAndSeconds) {
    auto wheel = MakeWheel(7);
    wheel->SetRange(1, 1, 0, 0, 86399);
    // 3725 = 1 x 3600 + 2 x 60 + 5, and the clock's digit 0 is picture 10744.
    wheel->SetValue(270, 3725);
    EXPECT_EQ((std::vector<int>{10744, 10745, 10744, 10746, 10744, 10749}), DigitImages(*wheel));  // 01:02:05
    CWndlessNumFlipCtrl* flip = wheel->GetDigits().GetNumberFlip();
    ASSERT_TRUE(flip);
    EXPECT_EQ((RECT{132, 225, 370, 278}), flip->Rect());  // the item rect, in the host
}

TEST_F(WheelDigits, NumbersUseTheirDigitPicturesAndAnotherKindRemakesTheFlip) {
    auto wheel = MakeWheel(3);
    wheel->SetRange(1, 1, 0, 0, 999);
    // Three places for 42 give a leading zero: 10756 + 0, + 4 and + 2.
    wheel->SetValue(270, 42);
    EXPECT_EQ((std::vector<int>{10756, 10760, 10758}), DigitImages(*wheel));
    wheel->SetItemKind(4);
    // Lays the wheel out for the new kind; the value 42 survives and now fills two places.
    wheel->SetItems(TRUE);
    EXPECT_EQ(2, wheel->GetDigits().GetNumberFlip()->GetCount());
    EXPECT_EQ((std::vector<int>{10760, 10758}), DigitImages(*wheel));
    wheel->SetItemKind(10);  // no digits any more
    EXPECT_EQ(nullptr, wheel->GetDigits().GetNumberFlip());
}

TEST_F(WheelDigits, AtTheMarkedEdgeThePlaceholderShowsWithoutSeparator) {
    // Plain colours at the cell's and separator's design sizes, so that one pixel tells which of
    // them was drawn there.
    ASSERT_TRUE(skin.Write(10766, 76, 106, 0xFF00FF00));  // cell background
    ASSERT_TRUE(skin.Write(10796, 20, 20, 0xFFFF0000));   // separator
    auto wheel = MakeWheel(5);
    wheel->SetRange(1, 1, 0, 0, 100);
    wheel->m_nEdgeMode = 2;

    wheel->SetValue(270, 50);
    SurfaceDC inside(500, 500);
    wheel->Draw(inside.dc(), nullptr, nullptr);
    EXPECT_EQ(0xFF00FF00u, inside.At(138, 250));  // cell 0 spread left to 133
    EXPECT_EQ(0xFFFF0000u, inside.At(280, 270));  // the separator after the second cell
    EXPECT_FALSE(wheel->GetDigits().GetNumberFlip()->IsPlaceholderShown());

    wheel->SetValue(270, 100);
    EXPECT_TRUE(wheel->GetDigits().GetNumberFlip()->IsPlaceholderShown());
    // A fresh surface, as the green left at x = 138 by the first drawing would hide the move of
    // the cells.
    SurfaceDC edge(500, 500);
    wheel->Draw(edge.dc(), nullptr, nullptr);
    EXPECT_EQ(0u, edge.At(138, 250));             // cells at the unmoved places from 143
    EXPECT_EQ(0xFF00FF00u, edge.At(145, 250));
    // x = 280 lies in the unmoved second cell, 212..288.
    EXPECT_EQ(0xFF00FF00u, edge.At(280, 270));    // no separator, a cell there
}

}  // namespace
