#include "MenuLayers.h"
#include "MouseEmulation.h"

namespace {

// Of the item pages only the mouse emulation is connected yet: every layer is missing.
class CNoLayers : public ILayerMaker {
public:
    IMenuBar* MakeFloatBar(HWND) override { return nullptr; }
    IMenuBar* MakeSubMenuBar(HWND, int) override { return nullptr; }
    IMenuLayer* MakePage(HWND, int) override { return nullptr; }
    IMouseEmulation* MakeMouseEmulation(HWND owner) override { return new CMouseEmulation(owner); }
};

}  // namespace

ILayerMaker* GetLayerMaker() {
    static CNoLayers maker;
    return &maker;
}
