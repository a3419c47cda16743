#include "MenuLayers.h"

namespace {

// No page of the item pages is built into the program yet: every layer is missing.
class CNoLayers : public ILayerMaker {
public:
    IMenuBar* MakeFloatBar(HWND) override { return nullptr; }
    IMenuBar* MakeSubMenuBar(HWND, int) override { return nullptr; }
    IMenuLayer* MakePage(HWND, int) override { return nullptr; }
    IMouseEmulation* MakeMouseEmulation(HWND) override { return nullptr; }
};

}  // namespace

ILayerMaker* GetLayerMaker() {
    static CNoLayers maker;
    return &maker;
}
