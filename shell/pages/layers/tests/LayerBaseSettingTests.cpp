#include "layers/LayerBaseSetting.h"
#include "layers/LayerTemplate.h"

#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"

namespace {

class PlainLayer : public CLayerBaseSetting {
public:
    explicit PlainLayer(const RECT& rect) : CLayerBaseSetting(IDD_LAYER_SETTING_OLD, L"", rect, nullptr) {}
};

class LayerBase : public GdiplusTest {};

TEST_F(LayerBase, CoversTheWholeLayerRectangleWithoutCaption) {
    const RECT monitor = {1024, 0, 1824, 480};
    PlainLayer layer(monitor);
    ASSERT_TRUE(layer.Create(IDD_LAYER_SETTING, nullptr));
    EXPECT_EQ(800, layer.m_nBaseWidth);
    EXPECT_EQ(480, layer.m_nBaseHeight);
    EXPECT_EQ((RECT{0, 0, 800, 480}), layer.GetContentRect());
    RECT window = {};
    layer.GetWindowRect(&window);
    EXPECT_EQ(monitor, window);
    EXPECT_EQ(0u, layer.GetStyle() & WS_CAPTION);
    EXPECT_NE(0u, layer.GetExStyle() & WS_EX_TRANSPARENT);
    EXPECT_EQ(0u, layer.GetExStyle() & WS_EX_DLGMODALFRAME);
    // The plain base ignores touches and keys.
    layer.OnTouch(10, 10, 2, 10, 0, 0, 0.0, 0.0);
    EXPECT_EQ(0, layer.OnKeyInput(VK_RETURN, 1));
    layer.DestroyWindow();
}

}  // namespace
