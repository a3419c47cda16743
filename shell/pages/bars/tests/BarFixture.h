// What the bar tests share: skin pictures in plain colours at their design sizes, an
// item tree of menu entries, a sink that records and answers, an owner window whose
// posted messages are taken back, and helpers that open a bar on the 800 x 480
// monitor, touch it and read the screen.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuardedAllocation.h"
#include "MessagePump.h"
#include "PageFakes.h"
#include "SkinFixture.h"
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

// The touch monitor of the test display and the bars' scales on it.
const RECT kMonitor = {1024, 0, 1824, 480};
const double kScale = 480.0 / 1080.0;
const double kUiScale = 480.0 / 600.0;

// 0xAARRGGBB of the pictures.
const DWORD kTabColour = 0xFF20A040, kTabPressedColour = 0xFF10F010;
const DWORD kShadowColour = 0xFF303030, kBottomColour = 0xFF602020;
const DWORD kIndicatorBackground = 0xFF404080, kDigitColour = 0xFFFFFF00;
const DWORD kBatteryColour = 0xFF00C0C0, kBatteryGrey = 0xFF808080;
const DWORD kFrameColour = 0xFF000000;
const DWORD kDiscColour = 0xFFE0E000, kCaseColour = 0xFF0000E0, kFoldedBackground = 0xFF00E000;
const DWORD kLabelColour = 0xFFC000C0;
// The tab strips of the six schemes (k = 0..3) and their bottom edges.
inline DWORD TabStripColour(int scheme, int k) { return 0xFF000000 | (0x20 * (scheme + 1)) << 16 | (0x30 * k); }
// Entry icons 1001..1007.
inline DWORD IconColour(int i) { return 0xFF000000 | (0x101010 * (i + 1)) | 0x800000; }
const int kFirstIconImage = 1001;

// Every picture a bar draws, written once per process into a folder of its own; each
// test gets a fresh image and font cache over it.
class BarSkin {
public:
    BarSkin() {
        CImageCache::SetInstance(new CImageCache(Folder().Path()));
        CFontCache::SetInstance(new CFontCache);
        CFontCache::Instance()->SetFaceName(L"DejaVu Sans");
        CImageCache::Instance()->SetScale(kUiScale, kScale);
        static const bool written = WriteAll();
        (void)written;
    }
    ~BarSkin() {
        CImageCache::SetInstance(nullptr);
        CFontCache::SetInstance(nullptr);
    }
    BarSkin(const BarSkin&) = delete;
    BarSkin& operator=(const BarSkin&) = delete;

private:
    static CTempFolder& Folder() {
        static CTempFolder folder;
        return folder;
    }
    // A picture of one colour, or a border of that colour around a transparent middle.
    static void Write(int id, int width, int height, DWORD argb, int border = 0) {
        CString path;
        BOOL hd = FALSE;
        if (!CImageCache::Instance()->GetImagePath(id, &path, &hd)) return;
        for (int at = Folder().Path().GetLength() + 1; (at = path.Find(L'\\', at)) > 0; ++at)
            CreateDirectoryW(path.Left(at), nullptr);
        Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&bitmap);
            g.Clear(Gdiplus::Color(border ? 0 : argb));
            if (border) {
                Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
                g.FillRectangle(&brush, 0, 0, width, border);
                g.FillRectangle(&brush, 0, height - border, width, border);
                g.FillRectangle(&brush, 0, 0, border, height);
                g.FillRectangle(&brush, width - border, 0, border, height);
            }
        }
        static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        bitmap.Save(path, &kPngEncoder, nullptr);
    }
    static bool WriteAll() {
        Write(30000, 1456, 46, kShadowColour);
        Write(30001, 292, 81, kTabColour);
        Write(30002, 292, 81, kTabPressedColour);
        Write(30003, 157, 81, kLabelColour);
        Write(30004, 157, 81, kLabelColour);
        for (int scheme = 0; scheme < kBarSchemeCount; ++scheme) {
            const int first = GetBarScheme(scheme).firstTabImage;
            for (int k = 0; k < 4; ++k) Write(first + k, 1456, 13, TabStripColour(scheme, k));
            Write(first + 4, 1456, 40, kBottomColour);
            Write(GetBarScheme(scheme).highlightImages[0], 16, 162, 0xFFFF00FF);
            Write(GetBarScheme(scheme).highlightImages[1], 16, 162, 0xFFFF00FF);
        }
        Write(30330, 350, 56, kIndicatorBackground);
        for (int id : {30331, 30333, 30335}) Write(id, 100, 34, kBatteryColour);
        for (int id : {30332, 30334, 30336}) Write(id, 100, 34, kBatteryGrey);
        for (int d = 0; d < 10; ++d) Write(30337 + d, 20, 32, kDigitColour);
        Write(30008, 262, 244, kFrameColour, 6);
        for (int i = 0; i < 4; ++i) Write(30279 + i, 72, 72, kDiscColour);
        Write(30283, 120, 102, kFoldedBackground);
        for (int id : {30284, 30285, 30286}) Write(id, 120, 102, kCaseColour, 4);
        Write(30287, 20, 20, 0xFFFFFFFF);
        Write(31000, 110, 110, 0xFF00FFFF);
        Write(10003, 10, 10, 0xFFFFFFFF);  // the pressed look
        for (int i = 0; i < 7; ++i) Write(kFirstIconImage + i, 110, 110, IconColour(i));
        return true;
    }
};

// The main dialog's item server as the items see it: language texts, and pictures
// left to the controls (drawn from the image cache by id).
class TestServer : public FakeItemServer {
public:
    TestServer() {
        drawsImages = false;
        strings[23] = L"Back";
        strings[1] = L"Menu";
    }
};

// A root entry with children; each child may hold children of its own.
class MenuTree {
public:
    explicit MenuTree(IPalmoItemServer* server) : m_server(server) { root = Make(0, L"Root", 0, nullptr); }
    ~MenuTree() {
        for (CPalmoItemBarUi* item : m_made) item->Release();
    }
    CPalmoItemBarUi* Add(CPalmoItemBarUi* parent, LPCWSTR caption, int iconIndex) {
        CPalmoItemBarUi* child = Make(1, caption, iconIndex, parent);
        parent->AddChild(child);
        return child;
    }
    // count children of root named E0, E1, ...
    std::vector<CPalmoItemBarUi*> Fill(CPalmoItemBarUi* parent, int count, LPCWSTR prefix = L"E") {
        std::vector<CPalmoItemBarUi*> children;
        for (int i = 0; i < count; ++i)
            children.push_back(Add(parent, (std::wstring(prefix) + std::to_wstring(i)).c_str(), i % 7));
        return children;
    }
    CPalmoItemBarUi* root;

private:
    CPalmoItemBarUi* Make(int level, LPCWSTR caption, int iconIndex, IPalmoItemClient* parent) {
        BarUiInit init = MakeBarUiInit(m_server, kFirstIconImage + iconIndex, iconIndex, caption, level, 0);
        init.parent = parent;
        auto* item = new CPalmoItemBarUi(init);
        item->AddRef();
        m_made.push_back(item);
        return item;
    }
    IPalmoItemServer* m_server;
    std::vector<CPalmoItemBarUi*> m_made;
};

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

// What the screen shows at (x, y), 0x00RRGGBB.
inline DWORD ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return static_cast<DWORD>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// Saves the part of the screen as a PNG under the build's screens folder.
inline bool SaveScreen(LPCWSTR name, const RECT& r) {
    const CString folder = CString(PALMORA_SCREENS_DIR);
    CreateDirectoryW(folder, nullptr);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr);
    const bool saved = image && image->Save(folder + L"\\" + name, &kPngEncoder, nullptr) == Gdiplus::Ok;
    delete image;
    DeleteObject(bitmap);
    return saved;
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
