/*
 * This test puts a small memory picture on a layered window through a helper that looks up
 * UpdateLayeredWindow in a named library. The same call is then made through a helper whose
 * library lacks that entry and must report failure.
 */
#include "framework/drawing/LayeredWindowHelperST.h"

#include <gtest/gtest.h>

#include "classlib/DibSurface.h"

using wizet::CLayeredWindowHelperST;

namespace {

// A helper bound to a system library that has no UpdateLayeredWindow.
class HelperWithoutEntry : public CLayeredWindowHelperST {
public:
    HelperWithoutEntry() : CLayeredWindowHelperST(L"KERNEL32.dll") {}
};

TEST(UpdLayeredWindowHelper, PresentsAPictureOnALayeredWindowAndFailsWithoutTheEntry) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 10, 10, 4, 4, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    // The call returns the extended style from before the change. The window needs the layered bit
    // before a picture can be presented on it.
    const LONG_PTR before = CLayeredWindowHelperST::AddLayeredStyle(window);
    EXPECT_EQ(0, before & WS_EX_LAYERED);
    EXPECT_NE(0, GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);

    CDibSurface picture;
    ASSERT_TRUE(picture.Create(4, 4));
    HDC screen = GetDC(nullptr);
    POINT destination = {10, 10}, source = {0, 0};
    SIZE size = {4, 4};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

    CLayeredWindowHelperST helper;
    EXPECT_TRUE(helper.UpdateLayeredWindow(window, screen, &destination, &size, picture.GetDC(), &source, 0, &blend,
                                           ULW_ALPHA));
    HelperWithoutEntry missing;
    // Window, picture and blend are those that just succeeded, so only the absent entry can cause
    // the failure.
    EXPECT_FALSE(missing.UpdateLayeredWindow(window, screen, &destination, &size, picture.GetDC(), &source, 0, &blend,
                                             ULW_ALPHA));
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
}

}  // namespace
