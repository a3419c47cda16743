/*
 * Checks the flip number through the state of its child digits: position, image, previous image
 * and direction, and at the end through painted pixels. Make builds a control that is laid out and
 * ready for the setters, and Shown turns the images back into digit values. The control's host and
 * the window that receives redraw messages are separate, so posted redraws can be checked on their
 * own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SkinFixture.h"
#include "imagecontrols/WndlessNumFlipCtrl.h"

namespace {

constexpr int kBase = 10756;  // digit 0
constexpr int kPlaceholderFirst = 10797, kPlaceholderOthers = 10798, kMinus = 10799, kPlus = 0, kUnit = 11999;

class NumFlipTest : public GdiplusTest {
protected:
    ~NumFlipTest() override { manager.RemoveAll(); }

    // A number flip of count 10 x 20 digits side by side, at (100, 50) in the host.
    std::unique_ptr<CWndlessNumFlipCtrl> Make(int count) {
        std::vector<RECT> rects;
        for (int i = 0; i < count; ++i) rects.push_back(RECT{10 * i, 0, 10 * i + 10, 20});
        std::unique_ptr<CWndlessNumFlipCtrl> flip(new CWndlessNumFlipCtrl(count, rects.data(), kBase, &redraw));
        flip->SetPlaceholderImages(kPlaceholderFirst, kPlaceholderOthers);
        flip->SetSignImages(kMinus, kPlus);
        flip->SetUnitImage(kUnit);
        // These places lie 30 pixels below the normal ones, so a digit's top edge tells which set
        // of rects is in use.
        const RECT placeholders[3] = {{0, 30, 10, 50}, {10, 30, 20, 50}, {20, 30, 30, 50}};
        flip->SetPlaceholderRects(placeholders);
        const RECT r = {100, 50, 100 + 10 * count, 70};
        EXPECT_TRUE(flip->Create(&host, 77, &manager, &r));
        // The digits have to exist once Make returns, since Shown uses them without a null check.
        flip->SetScale(1.0, 1.0, 1.0);
        return flip;
    }
    // The image id each digit shows, as offsets from digit 0's image.
    static std::vector<int> Shown(const CWndlessNumFlipCtrl& flip) {
        std::vector<int> shown;
        for (int i = 0; i < flip.GetCount(); ++i) shown.push_back(flip.GetDigit(i)->GetImage() - kBase);
        return shown;
    }

    SkinFolder skin;
    PostedHost host, redraw;
    CWindowlessControlFocusManager manager;
};

TEST_F(NumFlipTest, LayoutMakesTheDigitsAtTheirRectsAndMovesThemWithTheControl) {
    auto flip = Make(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(flip->GetDigit(i));
        EXPECT_EQ(3000 + i, flip->GetDigit(i)->GetId());
        EXPECT_EQ((RECT{100 + 10 * i, 50, 110 + 10 * i, 70}), flip->GetDigit(i)->Rect());
    }
    // Index 3 is inside the array but beyond the count, so no digit was made for it.
    EXPECT_EQ(nullptr, flip->GetDigit(3));
    // The control moves by 100 and 10, and digit 1 must follow from (110, 50) to (210, 60).
    flip->MoveControl(200, 60, 30, 20, FALSE);
    EXPECT_EQ((RECT{210, 60, 220, 80}), flip->GetDigit(1)->Rect());
}

TEST_F(NumFlipTest, SettersSplitTheValueIntoDigitPictures) {
    auto clock = Make(6);
    clock->SetTime(12 * 3600 + 34 * 60 + 56, TRUE, FALSE);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), Shown(*clock));
    EXPECT_TRUE(clock->GetDigit(0)->GetDirection());
    EXPECT_FALSE(redraw.Take(WM_FLIP_REDRAW).empty());
    // 39600 seconds is less than the 45296 before it. Digit 1 is checked for the direction because
    // it changes from 2 to 1, while digit 0 keeps its 1 and is skipped.
    clock->SetTime(11 * 3600, TRUE, FALSE);
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0, 0}), Shown(*clock));
    EXPECT_FALSE(clock->GetDigit(1)->GetDirection());  // a smaller time rolls downwards

    // Clears the clock's messages, so that the check after the loop sees only those of the number.
    redraw.Take(WM_FLIP_REDRAW);

    auto number = Make(3);
    struct Case {
        unsigned value;
        // 1234 has 12 hundreds, for which there is no picture, so the first digit shows 0.
        std::vector<int> digits;
    } cases[] = {{57, {0, 5, 7}}, {1234, {0, 3, 4}}, {999, {9, 9, 9}}};
    for (const Case& c : cases) {
        number->SetNumberN(c.value, FALSE, FALSE);
        EXPECT_EQ(c.digits, Shown(*number)) << c.value;
        number->SetNumber(c.value, FALSE);
        EXPECT_EQ(c.digits, Shown(*number)) << c.value;
    }
    EXPECT_TRUE(redraw.Take(WM_FLIP_REDRAW).empty());  // neither posted

    // The sign takes digit 0, which leaves two places: 5 is shown as 0 and 5.
    number->SetSignedNumber(-5, FALSE, FALSE);
    EXPECT_EQ(kMinus, number->GetDigit(0)->GetImage());
    EXPECT_EQ((std::vector<int>{0, 5}), (std::vector<int>{Shown(*number)[1], Shown(*number)[2]}));
    number->SetSignedNumber(-1234, FALSE, FALSE);  // only the last two digits fit
    EXPECT_EQ((std::vector<int>{3, 4}), (std::vector<int>{Shown(*number)[1], Shown(*number)[2]}));
    number->SetSignedNumber(7, FALSE, FALSE);
    EXPECT_EQ(kPlus, number->GetDigit(0)->GetImage());

    number->SetNumberWithUnit(42, FALSE, FALSE);
    EXPECT_EQ(4, Shown(*number)[0]);
    EXPECT_EQ(2, Shown(*number)[1]);
    EXPECT_EQ(kUnit, number->GetDigit(2)->GetImage());
    EXPECT_FALSE(number->GetDigit(2)->IsFlipping());  // the unit is not rolled
    number->SetNumberWithUnit(123, FALSE, FALSE);
    EXPECT_EQ(0, Shown(*number)[0]);  // 12 tens have no picture
}

// Going from 005 to 015 changes only the middle digit. The previous image shows whether a digit
// was set again: -1 means it had no image before the current one.
TEST_F(NumFlipTest, OnlyChangedDigitsRollUnlessForced) {
    auto number = Make(3);
    number->SetNumberN(5, FALSE, FALSE);
    number->SetNumberN(15, FALSE, FALSE);
    EXPECT_EQ(-1, number->GetDigit(0)->GetPreviousImage());  // untouched by the second value
    EXPECT_EQ(kBase, number->GetDigit(1)->GetPreviousImage());
    EXPECT_TRUE(number->GetDigit(1)->GetDirection());
    // With the same value but forced, digit 0 takes its image again, and so its previous image is
    // now the 0.
    number->SetNumberN(15, FALSE, TRUE);
    EXPECT_EQ(kBase, number->GetDigit(0)->GetPreviousImage());
    // Digit 2 goes from 5 to 3, and the smaller number makes it roll downwards.
    number->SetNumberN(3, FALSE, FALSE);
    EXPECT_FALSE(number->GetDigit(2)->GetDirection());
}

TEST_F(NumFlipTest, PlaceholderStandsAtItsOwnRectsUntilTheNextNumber) {
    auto number = Make(3);
    number->SetNumberN(57, FALSE, FALSE);
    number->ShowPlaceholder(FALSE, FALSE, 0);
    EXPECT_TRUE(number->IsPlaceholderShown());
    EXPECT_EQ(kPlaceholderFirst, number->GetDigit(0)->GetImage());
    EXPECT_EQ(kPlaceholderOthers, number->GetDigit(2)->GetImage());
    EXPECT_FALSE(number->GetDigit(0)->GetDirection());
    // The placeholder rect {10, 30, 20, 50} is relative to the control at (100, 50).
    EXPECT_EQ((RECT{110, 80, 120, 100}), number->GetDigit(1)->Rect());

    number->SetSignedNumber(-5, FALSE, FALSE);  // does not leave the placeholder places
    EXPECT_EQ((RECT{110, 80, 120, 100}), number->GetDigit(1)->Rect());
    // The same 57 as before the placeholder: the digits must go back to their places and show
    // their numbers again.
    number->SetNumberN(57, FALSE, FALSE);
    EXPECT_FALSE(number->IsPlaceholderShown());
    EXPECT_EQ((RECT{110, 50, 120, 70}), number->GetDigit(1)->Rect());
    EXPECT_EQ((std::vector<int>{0, 5, 7}), Shown(*number));

    auto two = Make(2);  // too few digits for the placeholder
    two->ShowPlaceholder(FALSE, FALSE, 1);
    EXPECT_FALSE(two->IsPlaceholderShown());
}

TEST_F(NumFlipTest, DrawsItsDigits) {
    for (int d = 0; d < 10; ++d) ASSERT_TRUE(skin.Write(kBase + d, 10, 20, 0xFF000000 + d));
    auto number = Make(3);
    // Gives each digit a starting image, so that the next value has something to roll from; its
    // middle digit stays 0 and does not roll.
    number->SetNumberN(0, FALSE, TRUE);
    number->SetNumberN(907, FALSE, FALSE);
    // Run each roll to its end.
    for (int i = 0; i < 3; ++i)
        for (int tick = 0; tick < 6; ++tick)
            ::SendMessageW(number->GetDigit(i)->GetTimerWindow(), WM_TIMER, CWndlessDialFlipCtrl::kFlipTimer, 0);
    SurfaceDC surface(200, 100);
    number->Paint(surface.dc(), TRUE);
    // The points are the centres of the three 10 x 20 digits, and the lowest byte of the colour is
    // the digit.
    EXPECT_EQ(0xFF000009u, surface.At(105, 60));
    EXPECT_EQ(0xFF000000u, surface.At(115, 60));
    EXPECT_EQ(0xFF000007u, surface.At(125, 60));
}

}  // namespace
