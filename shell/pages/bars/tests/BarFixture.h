// What the bar tests share beside their skin and tree (BarTestSkin.h): a sink that
// records and answers, an owner window that keeps what it is told, and helpers that
// open a bar on the 800 x 480 monitor, touch it and read the screen.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "BarTestSkin.h"
#include "GuardedAllocation.h"
#include "MessagePump.h"
#include "PageFakes.h"
#include "ToolkitTestSupport.h"
#include "TempFolder.h"
#include "bars/BarGeometry.h"
#include "bars/LayerBarSetting.h"
#include "bars/LayerBarSettingIV.h"
#include "itemserver/ItemCommands.h"
#include "items/BarItems.h"
#include "items/BarUiItem.h"
#include "layers/LayerTemplate.h"
#include "listitem/WndlessIconCtrl.h"

namespace bartest {

// Records OnItemSelected; may answer a descriptor, and runs a hook inside the call.
class RecordingSink : public FakeEntryHandler {
public:
    HRESULT STDMETHODCALLTYPE OnItemSelected(int barId, int choice, int entry, int* inOut, void** outDescriptor,
                                             void** outBlock) override {
        selections.push_back({barId, choice, entry});
        asked.push_back(outDescriptor != nullptr);
        if (answer && outDescriptor && outBlock) {
            *outDescriptor = GlobalAlloc(GMEM_FIXED, sizeof(BAR_DESCRIPTOR));
            CopyMemory(*outDescriptor, answer.get(), sizeof(BAR_DESCRIPTOR));
            *outBlock = GlobalAlloc(GMEM_FIXED, 16);
            answer.reset();
        }
        if (inOut) *inOut = -1;
        if (hook) hook();
        return S_OK;
    }
    std::unique_ptr<BAR_DESCRIPTOR> answer;
    std::function<void()> hook;
    std::vector<bool> asked;
};

// The owner window: a message-only window that keeps the messages it is given,
// whether a test pumps them or takes them from the queue.
class OwnerWindow : public CWnd {
public:
    OwnerWindow() { CreateMessageOnly(); }
    ~OwnerWindow() override { DestroyWindow(); }
    std::vector<MSG> Take(UINT message) {
        MSG msg;
        while (PeekMessageW(&msg, m_hWnd, message, message, PM_REMOVE)) heard.push_back(msg);
        std::vector<MSG> taken, kept;
        for (const MSG& m : heard) (m.message == message ? taken : kept).push_back(m);
        heard.swap(kept);
        return taken;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_APP) {
            MSG msg = {m_hWnd, message, wParam, lParam};
            heard.push_back(msg);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<MSG> heard;
};

inline RECT WindowRect(const CWnd& wnd) {
    RECT r = {};
    wnd.GetWindowRect(&r);
    return r;
}

inline RECT Offset(RECT r, int dx, int dy) {
    OffsetRect(&r, dx, dy);
    return r;
}

// Reaches a layer's surface (a protected member) for reading its pixels.
class SurfaceAccess : public CQVWizetDlg {
public:
    static std::unique_ptr<CMemBitmapDC> CQVWizetDlg::*Member() { return &SurfaceAccess::m_pSurface; }
};

// What the layer presents at the screen point (x, y), 0x00RRGGBB, read from its own
// surface: other programs' windows on the monitor (tests run side by side) cannot
// change it, as they can change what the screen shows.
inline DWORD LayerPixel(CQVWizetDlg& layer, int x, int y) {
    const std::unique_ptr<CMemBitmapDC>& surface = layer.*SurfaceAccess::Member();
    if (!surface) return 0xFFFFFFFFu;
    const RECT r = WindowRect(layer);
    const COLORREF c = GetPixel(surface->GetSafeHdc(), x - r.left, y - r.top);
    return static_cast<DWORD>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// Saves what the given layers present in r (screen coordinates), over black, as a PNG
// under the build's screens folder: each visible layer's own surface where its window
// is, the later ones on top. The screen itself is no witness: the tests that run beside
// this one show their bars on the same monitor.
inline bool SaveLayers(LPCWSTR name, const RECT& r, std::initializer_list<CQVWizetDlg*> layers) {
    CDibSurface picture;
    if (!picture.Create(r.right - r.left, r.bottom - r.top)) return false;
    PatBlt(picture.GetDC(), 0, 0, picture.Width(), picture.Height(), BLACKNESS);
    for (CQVWizetDlg* layer : layers) {
        if (!layer || !layer->IsWindow() || !layer->IsWindowVisible()) continue;
        const std::unique_ptr<CMemBitmapDC>& surface = layer->*SurfaceAccess::Member();
        if (!surface || !surface->HasBitmap()) continue;
        const RECT w = WindowRect(*layer);
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(picture.GetDC(), w.left - r.left, w.top - r.top, surface->Width(), surface->Height(),
                   surface->GetSafeHdc(), 0, 0, surface->Width(), surface->Height(), blend);
    }
    GdiFlush();
    Gdiplus::Bitmap bitmap(picture.Width(), picture.Height(), picture.Stride(), PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(picture.Bits()));
    static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    const CString folder = CString(PALMORA_SCREENS_DIR);
    CreateDirectoryW(folder, nullptr);
    return bitmap.Save(folder + L"\\" + name, &kPngEncoder, nullptr) == Gdiplus::Ok;
}

// The base of the bar tests: a skin, a tree, a sink and an owner.
class BarTest : public GdiplusTest {
protected:
    void TearDown() override {
        Close();
        EXPECT_EQ(0, GuardedHeap::UseAfterFreeCount());
    }
    // Opens a bar as the main dialog does; null when it cannot be made.
    CLayerBarSetting* Open(const BAR_DESCRIPTOR& descriptor, int mode, int choiceCount = 1, int barId = 1002) {
        CStringArray choices;
        for (int i = 0; i < choiceCount; ++i) choices.Add(i == 0 ? L"Menu" : L"More");
        bar = new Guarded<CLayerBarSetting>(kMonitor, &sink, IDD_LAYER_SETTING, &descriptor, choiceCount, &choices,
                                            &owner, barId, mode, L"C:\\Bars\\", &server, kScale);
        if (!bar->Create(IDD_LAYER_SETTING, nullptr)) return nullptr;
        bar->m_rcLayer = kMonitor;
        bar->m_bSnapToWorkArea = FALSE;
        bar->ShowWindow(SW_SHOWNA);
        bar->EnableWindow(FALSE);
        bar->SetZOrderMode(CQVWizetDlg::kTopMost);
        bar->Redraw(FALSE, FALSE, 0);
        return bar;
    }
    void Close() {
        if (!bar) return;
        if (!GuardedHeap::IsFreed(bar)) bar->DestroyWhenIdle();
        bar = nullptr;
    }
    BAR_DESCRIPTOR Items(IPalmoItemClient* root, int kind, int scheme = 0, int start = -1) {
        return {kBarTypeItems, kind, scheme, root, start, -1};
    }
    // A touch as the main dialog passes it: layer coordinates (the monitor's).
    void Touch(int x, int y, int phase, int gesture = 0, int dx = 0, double vx = 0.0) {
        bar->OnTouch(x, y, phase, gesture, dx, 0, vx, 0.0);
    }
    void Tap(POINT at) {
        Touch(at.x, at.y, 0);
        Touch(at.x, at.y, 2, 10);
    }
    // The centre of tile i of a row, in layer coordinates.
    POINT TileCentre(int row, int i) {
        CLayerBarSettingIV* r = bar->GetRow(row);
        const RECT tile = r->GetIcon(i)->Rect();
        const RECT rowRect = BarRowRect(row, kScale);
        const RECT& b = bar->GetBarRect();
        return {b.left + rowRect.left + (tile.left + tile.right) / 2, b.top + rowRect.top + (tile.top + tile.bottom) / 2};
    }
    // What row's tile i presents at the point `at` of the tile, from the row's surface.
    DWORD TilePixel(int row, int tile, POINT at) {
        const RECT r = WindowRect(*bar->GetRow(row));
        const RECT t = bar->GetRow(row)->GetIcon(tile)->Rect();
        return LayerPixel(*bar->GetRow(row), r.left + t.left + at.x, r.top + t.top + at.y);
    }
    // Pumps until the row has drawn what it was asked to (its 50 ms redraw).
    void Settle(DWORD ms = 200) {
        const DWORD start = GetTickCount();
        PumpUntil([&] { return GetTickCount() - start >= ms; });
    }

    BarSkin skin;
    TestServer server;
    MenuTree tree{&server};
    RecordingSink sink;
    OwnerWindow owner;
    CLayerBarSetting* bar = nullptr;
};

}  // namespace bartest
