/*
 * Creates the floating icon layer without an icon control and checks that its window has no
 * caption or frame and that drawing it leaves the surface empty.
 */
#include "layers/LayerIconCtrl.h"

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "layers/LayerTemplate.h"

namespace {

class IconLayer : public GdiplusTest {};

TEST_F(IconLayer, PlainLayeredWindowThatDrawsOnlyWithAControl) {
    CLayerIconCtrl layer(IDD_LAYER_SETTING, nullptr);
    // The size is set before Create and matches the 64 x 64 surface drawn on below.
    layer.m_nWidth = layer.m_nBaseWidth = 64;
    layer.m_nHeight = layer.m_nBaseHeight = 64;
    ASSERT_TRUE(layer.Create(IDD_LAYER_SETTING, nullptr));
    EXPECT_EQ(0u, layer.GetStyle() & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_EQ(0u, layer.GetExStyle() & WS_EX_DLGMODALFRAME);
    SurfaceDC surface(64, 64);
    layer.DrawContent(surface.dc());  // no control: nothing drawn
    const RECT ink = surface.InkBounds(0);
    EXPECT_TRUE(IsRectEmpty(&ink));
    layer.DestroyWindow();
}

}  // namespace
