/*
 * Checks the registry's reference counting and its bucket formula with views whose counter can be
 * read at each step. The counter starts at 1 for the test's own reference, so a registration shows
 * as 2 and a lookup on top of it as 3.
 */
#include <gtest/gtest.h>

#include "detailviews/DetailViewRegistry.h"

namespace {

// A view that only counts its references.
class CCountedView : public IPalmoItemDetail {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Reaching zero destroys nothing, because the tests keep these views on the stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HWND STDMETHODCALLTYPE Open(HWND, int, int, IPalmoItemClient*) override { return nullptr; }
    void STDMETHODCALLTYPE Close(int) override {}
    bool STDMETHODCALLTYPE GetItem(IPalmoItemClient** out) override { *out = nullptr; return false; }
    void STDMETHODCALLTYPE SetItem(IPalmoItemClient*) override {}
    bool STDMETHODCALLTYPE IsModal(int) override { return false; }
    HWND STDMETHODCALLTYPE GetHwnd() override { return nullptr; }
    bool STDMETHODCALLTYPE IsBusy() override { return false; }
    void STDMETHODCALLTYPE OnTouch(int, int, int, int, int, int, double, double) override {}
    void STDMETHODCALLTYPE Activate() override {}
    void STDMETHODCALLTYPE Deactivate() override {}
    void STDMETHODCALLTYPE DetachHost() override {}
    COLORREF STDMETHODCALLTYPE GetTextColor(COLORREF) override { return 0; }
    void STDMETHODCALLTYPE SetActive(BYTE) override {}
    void STDMETHODCALLTYPE SetUserData(int) override {}
    ULONG refs = 1;
};

const GUID kCalibrationView = {0x4581D211, 0x5372, 0x4467, {0xAE, 0xD8, 0xA2, 0x78, 0x6A, 0x9A, 0xBB, 0x7B}};
const GUID kOtherView = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(DetailViewRegistry, FirstViewKeepsItsIdAndLookupsAddAReference) {
    // Declared outside the inner block so that the views outlive the registry, whose destructor
    // still calls Release on them.
    CCountedView first, second;
    {
        CDetailViewRegistry registry;
        // Starts non-null, as the null check below would otherwise pass even if Get left it alone.
        IPalmoItemDetail* found = &first;
        EXPECT_FALSE(registry.Get(kCalibrationView, &found));  // nothing yet, and out is cleared
        EXPECT_EQ(found, nullptr);

        registry.Register(kCalibrationView, &first);
        registry.Register(kCalibrationView, &second);  // the id is taken
        // A null view is ignored, so this id stays unknown, as the last lookup confirms.
        registry.Register(kOtherView, nullptr);
        EXPECT_EQ(first.refs, 2u);
        EXPECT_EQ(second.refs, 1u);

        ASSERT_TRUE(registry.Get(kCalibrationView, &found));
        EXPECT_EQ(found, &first);
        EXPECT_EQ(first.refs, 3u);
        // Gives back the lookup's reference, 3 to 2; the registry's own goes at the closing brace,
        // 2 to 1.
        found->Release();
        EXPECT_FALSE(registry.Get(kOtherView, &found));
    }
    EXPECT_EQ(first.refs, 1u);  // released with the registry
}

TEST(DetailViewRegistry, BucketIsTheXorOfTheFourWords) {
    // 0x4581D211 ^ 0x44675372 ^ 0x78A2D8AE ^ 0x7BBB9A6A
    const DWORD x = 0x4581D211u ^ 0x44675372u ^ 0x78A2D8AEu ^ 0x7BBB9A6Au;
    // The XOR is 0x02FFC3A7, which leaves 7 modulo 17. The words are what a little-endian machine
    // reads from the GUID's memory, so its last eight bytes appear reversed within each group of
    // four.
    EXPECT_EQ(CDetailViewRegistry::BucketOf(kCalibrationView), x % 17);
}

}  // namespace
