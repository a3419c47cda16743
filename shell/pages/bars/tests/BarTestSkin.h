// The world the bar tests and the bar benchmark draw in: skin pictures in plain
// colours at their design sizes, an item server and a tree of menu entries.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "PageFakes.h"
#include "TempFolder.h"
#include "bars/BarGeometry.h"
#include "fontcache/FontCache.h"
#include "imagecache/ImageCache.h"
#include "items/BarUiItem.h"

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

}  // namespace bartest
