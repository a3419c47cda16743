#include <gtest/gtest.h>

#include <string>

#include "SkinFixture.h"
#include "dialflip/WndlessDialFlipCtrl.h"

namespace {

constexpr int kRedDigit = 10756, kBlueDigit = 10757, kMissing = 10758;

class DialFlipTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        ASSERT_TRUE(skin.Write(kRedDigit, 10, 40, 0xFFFF0000));
        ASSERT_TRUE(skin.Write(kBlueDigit, 10, 40, 0xFF0000FF));
        digit.reset(new CWndlessDialFlipCtrl(nullptr, &redraw));
        const RECT r = {0, 0, 10, 40};
        ASSERT_TRUE(digit->Create(&host, 3000, &manager, &r));
    }
    ~DialFlipTest() override { manager.RemoveAll(); }

    // One tick of the animation timer, as the window's timer delivers it.
    void Tick() { ::SendMessageW(digit->GetTimerWindow(), WM_TIMER, CWndlessDialFlipCtrl::kFlipTimer, 0); }
    // The frame top to bottom, one letter a row: r, b or . (transparent).
    std::string Rows() const {
        std::string rows;
        Gdiplus::Bitmap* frame = digit->GetFrameImage() ? digit->GetFrameImage()->GetImage() : nullptr;
        if (!frame) return rows;
        for (UINT y = 0; y < frame->GetHeight(); ++y) {
            const DWORD p = BitmapPixel(frame, 5, y);
            rows += p == 0xFFFF0000 ? 'r' : p == 0xFF0000FF ? 'b' : AlphaOf(p) == 0 ? '.' : '?';
        }
        return rows;
    }
    static std::string Of(int red, char c, int count) { return std::string(red, 'r') + std::string(count, c); }

    SkinFolder skin;
    PostedHost host, redraw;
    CWindowlessControlFocusManager manager;
    std::unique_ptr<CWndlessDialFlipCtrl> digit;
};

TEST_F(DialFlipTest, RollBringsTheNewPictureInOverSixFrames) {
    digit->SetImage(kRedDigit, TRUE, FALSE, FALSE, FALSE);
    EXPECT_EQ(std::string(40, 'r'), Rows());
    EXPECT_TRUE(redraw.Take(WM_FLIP_REDRAW).empty());  // not animated: no message

    digit->SetImage(kBlueDigit, TRUE, TRUE, TRUE, FALSE);
    EXPECT_TRUE(digit->IsFlipping());
    EXPECT_EQ(std::string(40, 'r'), Rows());  // nothing rendered before the first tick
    const int incoming[] = {7, 13, 20, 27, 33, 40};
    for (int rows : incoming) {
        Tick();
        EXPECT_EQ(std::string(40 - rows, 'r') + std::string(rows, 'b'), Rows()) << rows;
    }
    EXPECT_FALSE(digit->IsFlipping());
    // Once at the start, once a frame, once more at the end.
    EXPECT_EQ(8u, redraw.Take(WM_FLIP_REDRAW).size());
    Tick();  // a stray tick after the end changes nothing
    EXPECT_EQ(6, digit->GetFrame());
    EXPECT_TRUE(redraw.Take(WM_FLIP_REDRAW).empty());

    // Downwards: the new picture comes from the top, the old one leaves at the bottom.
    digit->SetImage(kRedDigit, FALSE, TRUE, FALSE, FALSE);
    Tick();
    EXPECT_EQ(std::string(7, 'r') + std::string(33, 'b'), Rows());
    EXPECT_TRUE(redraw.Take(WM_FLIP_REDRAW).empty());  // this flip posts nothing
}

TEST_F(DialFlipTest, SameImageNeedsForceAndANewFlipRestartsFromTheCurrentTarget) {
    digit->SetImage(kRedDigit, TRUE, FALSE, FALSE, FALSE);
    CGdipImgHelper* frame = digit->GetFrameImage();
    Gdiplus::Bitmap* bitmap = frame->GetImage();
    digit->SetImage(kRedDigit, TRUE, FALSE, FALSE, FALSE);
    EXPECT_EQ(bitmap, digit->GetFrameImage()->GetImage());  // nothing done
    digit->SetImage(kRedDigit, TRUE, FALSE, FALSE, TRUE);
    EXPECT_NE(bitmap, digit->GetFrameImage()->GetImage());  // rendered again
    EXPECT_EQ(kRedDigit, digit->GetPreviousImage());

    digit->SetImage(kBlueDigit, TRUE, TRUE, FALSE, FALSE);
    Tick();
    Tick();
    digit->SetImage(kMissing, TRUE, TRUE, FALSE, FALSE);
    EXPECT_EQ(kBlueDigit, digit->GetPreviousImage());
    EXPECT_EQ(0, digit->GetFrame());
    Tick();
    // Blue leaves at the top; the missing picture brings in transparency.
    EXPECT_EQ(std::string(33, 'b') + std::string(7, '.'), Rows());
    digit->SetImage(kRedDigit, FALSE, FALSE, FALSE, FALSE);
    EXPECT_FALSE(digit->IsFlipping());
    EXPECT_EQ(std::string(40, 'r'), Rows());
}

TEST_F(DialFlipTest, NewSizeIsRenderedAtOnce) {
    digit->SetImage(kRedDigit, TRUE, FALSE, FALSE, FALSE);
    digit->MoveControl(0, 0, 20, 20, FALSE);
    digit->UpdateLayout();
    ASSERT_TRUE(digit->GetFrameImage());
    EXPECT_EQ(20u, digit->GetFrameImage()->GetWidth());
    EXPECT_EQ(std::string(20, 'r'), Rows());  // the top rows of the taller picture, stretched across
}

TEST_F(DialFlipTest, DrawsTheBackgroundThenTheFrameAtTheOrigin) {
    CGdipImgHelper background;
    background.SetImage(MakeBitmap(10, 50, [](int, int) { return 0xFF00FF00; }));
    CWndlessDialFlipCtrl withBackground(&background, nullptr);
    const RECT r = {5, 5, 15, 45};
    ASSERT_TRUE(withBackground.Create(&host, 3001, &manager, &r));
    withBackground.SetImage(kRedDigit, TRUE, FALSE, FALSE, FALSE);
    SurfaceDC surface(30, 60);
    withBackground.Paint(surface.dc(), TRUE);
    EXPECT_EQ(0xFFFF0000u, surface.At(10, 20));
    EXPECT_EQ(0xFF00FF00u, surface.At(10, 50));  // background below the 40-row frame
    EXPECT_EQ(0u, surface.At(2, 20));
}

TEST_F(DialFlipTest, WindowTimerRunsTheFlipToItsEnd) {
    digit->SetImage(kRedDigit, TRUE, FALSE, FALSE, FALSE);
    digit->SetImage(kBlueDigit, TRUE, TRUE, TRUE, FALSE);
    const DWORD deadline = GetTickCount() + 10000;
    while (digit->IsFlipping() && GetTickCount() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, digit->GetTimerWindow(), 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    EXPECT_FALSE(digit->IsFlipping());
    EXPECT_EQ(std::string(40, 'b'), Rows());
    EXPECT_EQ(8u, redraw.Take(WM_FLIP_REDRAW).size());
}

}  // namespace
