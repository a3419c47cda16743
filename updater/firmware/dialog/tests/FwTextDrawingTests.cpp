// The firmware updater draws its captions with UTF-16 texts through the updaters'
// text style; without a face it takes the default GUI font's.
#include <gtest/gtest.h>

#include <windows.h>

#include "ToolkitTestSupport.h"
#include "framework/drawing/GdipTextHelper2.h"

namespace {

class FwTextDrawing : public GdiplusTest {};

TEST_F(FwTextDrawing, NoFaceTakesTheDefaultGuiFontsWideFace) {
    LOGFONTW guiFont = {};
    ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(guiFont), &guiFont));
    wizet::CGdipTextHelper2 text;
    text.SetFontWide(nullptr, 12.0f, FALSE, FALSE, FALSE, FALSE);
    EXPECT_EQ(text.GetFaceName(), CString(guiFont.lfFaceName));
}

}  // namespace
