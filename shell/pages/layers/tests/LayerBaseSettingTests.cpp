#include "layers/LayerBaseSetting.h"
#include "layers/LayerTemplate.h"

#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTestSupport.h"

namespace {

class PlainLayer : public CLayerBaseSetting {
public:
    explicit PlainLayer(const RECT& rect) : CLayerBaseSetting(IDD_LAYER_SETTING_OLD, L"", rect, nullptr) {}
};

class LayerBase : public GdiplusTest {};

// Tells the sizes it was drawn at.
class DrawnLayer : public CLayerBaseSetting {
public:
    explicit DrawnLayer(const RECT& rect) : CLayerBaseSetting(IDD_LAYER_SETTING_OLD, L"", rect, nullptr) {}
    void DrawContent(CDC*) override { drawnAt.push_back({m_nWidth, m_nHeight}); }
    std::vector<SIZE> drawnAt;
};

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

// A layer is drawn as it first shows, at the size it has then: a bar and its rows
// take their own sizes after they are made, and drawing and presenting a surface of
// the whole monitor for each of them first held the touch that opened the bar.
TEST_F(LayerBase, IsDrawnWhenItShowsAtTheSizeItHasThen) {
    DrawnLayer layer({1024, 0, 1824, 480});
    ASSERT_TRUE(layer.Create(IDD_LAYER_SETTING, nullptr));
    EXPECT_TRUE(layer.drawnAt.empty()) << "drawn at " << layer.drawnAt[0].cx << " x " << layer.drawnAt[0].cy;
    EXPECT_NE(0u, layer.GetExStyle() & WS_EX_LAYERED) << "a layer shown before it is drawn shows nothing";

    layer.m_nWidth = layer.m_nBaseWidth = 300;
    layer.m_nHeight = layer.m_nBaseHeight = 100;
    const RECT bar = {0, 380, 300, 480};
    layer.PlaceInParent(&bar, TRUE);
    layer.ShowWindow(SW_SHOWNA);
    ASSERT_EQ(1u, layer.drawnAt.size());
    EXPECT_EQ(300, layer.drawnAt[0].cx);
    EXPECT_EQ(100, layer.drawnAt[0].cy);

    // Drawn since: showing again keeps what it shows.
    layer.ShowWindow(SW_HIDE);
    layer.ShowWindow(SW_SHOWNA);
    EXPECT_EQ(1u, layer.drawnAt.size());

    // Changed while hidden (a bar changing its mode, then shown): drawn once, as it
    // shows, not at each change while nothing of it is seen.
    layer.ShowWindow(SW_HIDE);
    layer.m_nWidth = layer.m_nBaseWidth = 320;
    layer.RedrawNowOrWhenShown();
    layer.RedrawNowOrWhenShown();
    EXPECT_EQ(1u, layer.drawnAt.size());
    layer.ShowWindow(SW_SHOWNA);
    ASSERT_EQ(2u, layer.drawnAt.size());
    EXPECT_EQ(320, layer.drawnAt[1].cx);
    // Shown: drawn at once.
    layer.RedrawNowOrWhenShown();
    EXPECT_EQ(3u, layer.drawnAt.size());
    layer.DestroyWindow();
}

}  // namespace
