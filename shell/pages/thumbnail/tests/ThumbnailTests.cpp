#include "imghelper/ImageHeader.h"
#include "thumbnail/ThumbnailGeometry.h"
#include "thumbnail/ThumbnailMaker.h"

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MessagePump.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "items/PalmoItemBase.h"
#include "sysutil/Folders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An APP1 Exif segment with one IFD0 entry: the orientation.
Bytes ExifSegment(int orientation, bool bigEndian) {
    Bytes tiff = bigEndian ? Bytes{'M', 'M', 0, 42, 0, 0, 0, 8} : Bytes{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](int v) {
        if (bigEndian) {
            tiff.push_back(static_cast<uint8_t>(v >> 8));
            tiff.push_back(static_cast<uint8_t>(v));
        } else {
            tiff.push_back(static_cast<uint8_t>(v));
            tiff.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    put16(1);                  // one entry
    put16(0x0112);             // orientation
    put16(3);                  // SHORT
    put16(0), put16(1);        // count 1
    put16(orientation), put16(0);
    put16(0), put16(0);        // no next IFD
    Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    for (uint8_t b : tiff) segment.push_back(b);
    const size_t length = segment.size() - 2;
    segment[2] = static_cast<uint8_t>(length >> 8);
    segment[3] = static_cast<uint8_t>(length);
    return segment;
}

Bytes JpegHeader(int width, int height, const Bytes& app1) {
    Bytes b = {0xFF, 0xD8};
    b.insert(b.end(), app1.begin(), app1.end());
    const Bytes sof = {0xFF, 0xC0, 0, 11, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                       static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3, 0, 0, 0};
    b.insert(b.end(), sof.begin(), sof.end());
    return b;
}

TEST(ImageHeader, FormatsAndOrientation) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool recognised;
        int width, height, orientation;
    } cases[] = {
        {"jpeg big-endian exif", JpegHeader(640, 480, ExifSegment(6, true)), true, 640, 480, 6},
        {"jpeg little-endian exif", JpegHeader(640, 480, ExifSegment(8, false)), true, 640, 480, 8},
        {"jpeg orientation 0 counts as 1", JpegHeader(10, 20, ExifSegment(0, false)), true, 10, 20, 1},
        {"jpeg without exif", JpegHeader(10, 20, {}), true, 10, 20, 1},
        {"png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0, 0, 0, 0, 200},
         true, 256, 200, 1},
        {"gif89a", {'G', 'I', 'F', '8', '9', 'a', 0x2C, 1, 0xC8, 0}, true, 300, 200, 1},
        {"gif87a", {'G', 'I', 'F', '8', '7', 'a', 0x2C, 1, 0xC8, 0}, false, 0, 0, 1},
        {"truncated jpeg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11}, false, 0, 0, 1},
        {"text", {'h', 'e', 'l', 'l', 'o', '!'}, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const ImageHeaderInfo info = ParseImageHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.recognised, info.recognised) << c.name;
        EXPECT_EQ(c.width, info.width) << c.name;
        EXPECT_EQ(c.height, info.height) << c.name;
        EXPECT_EQ(c.orientation, info.orientation) << c.name;
    }
}

TEST(ImageHeader, ThumbnailSizeKeepsTheAspectWithTheShorterSideAt258) {
    EXPECT_EQ(344, ThumbnailSize(4000, 3000).cx);
    EXPECT_EQ(258, ThumbnailSize(4000, 3000).cy);
    EXPECT_EQ(258, ThumbnailSize(3000, 4000).cx);
    EXPECT_EQ(344, ThumbnailSize(3000, 4000).cy);
    EXPECT_EQ(0, ThumbnailSize(0, 10).cx);
    EXPECT_EQ(1, RotateFlipForOrientation(6));
    EXPECT_EQ(0, RotateFlipForOrientation(1));
    EXPECT_EQ(0, RotateFlipForOrientation(9));
}

class Thumbnails : public GdiplusTest {
protected:
    // A JPEG of that size; with an orientation, an Exif segment is put after its start.
    CString WriteJpeg(LPCWSTR name, int width, int height, int orientation = 0) {
        Gdiplus::Bitmap bitmap(width, height, PixelFormat24bppRGB);
        const CString plain = m_temp / L"plain.jpg";
        CLSID jpeg = {};
        CLSIDFromString(L"{557CF401-1A04-11D3-9A73-0000F81EF32E}", &jpeg);
        EXPECT_EQ(Gdiplus::Ok, bitmap.Save(plain, &jpeg, nullptr));
        std::ifstream in(plain.GetString(), std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        if (orientation) {
            const Bytes exif = ExifSegment(orientation, true);
            bytes.insert(bytes.begin() + 2, exif.begin(), exif.end());
        }
        const CString path = m_temp / name;
        std::ofstream(path.GetString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    SIZE SizeOf(const CString& path) {
        Gdiplus::Bitmap bitmap(path);
        return {static_cast<LONG>(bitmap.GetWidth()), static_cast<LONG>(bitmap.GetHeight())};
    }
    CTempFolder m_temp;
};

TEST_F(Thumbnails, ShorterSideBecomes258AndExifTurnsIt) {
    const CString landscape = WriteJpeg(L"landscape.jpg", 400, 300);
    ASSERT_EQ(1, MakeThumbnail(landscape, m_temp / L"t1.jpg"));
    EXPECT_EQ(344, SizeOf(m_temp / L"t1.jpg").cx);
    EXPECT_EQ(258, SizeOf(m_temp / L"t1.jpg").cy);

    const CString turned = WriteJpeg(L"turned.jpg", 400, 300, 6);
    ASSERT_EQ(1, MakeThumbnail(turned, m_temp / L"t2.jpg"));
    EXPECT_EQ(258, SizeOf(m_temp / L"t2.jpg").cx);  // 90 degrees clockwise
    EXPECT_EQ(344, SizeOf(m_temp / L"t2.jpg").cy);

    // The folder's own setting turns it once more.
    WritePrivateProfileStringW(L"turned.jpg", L"rotate", L"90", m_temp / L".palmora.ini");
    ASSERT_EQ(1, MakeThumbnail(turned, m_temp / L"t3.jpg"));
    EXPECT_EQ(344, SizeOf(m_temp / L"t3.jpg").cx);
}

TEST_F(Thumbnails, ExistingTargetIsKeptAndBadSourcesFail) {
    const CString target = m_temp / L"exists.jpg";
    std::ofstream(target.GetString()) << "not even a picture";
    EXPECT_EQ(1, MakeThumbnail(L"C:\\missing.jpg", target));
    EXPECT_EQ(0, MakeThumbnail(m_temp / L"missing.jpg", m_temp / L"t.jpg"));
    EXPECT_EQ(0, MakeThumbnail(L"", m_temp / L"t.jpg"));
    EXPECT_EQ(kPathNone, GetPathKind(m_temp / L"t.jpg"));
}

// A showing control that counts its references.
struct CountedControl : public IPalmoItemInfoHandler {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&refs)); }
    void STDMETHODCALLTYPE OnItemInfo(IPalmoItemClient*, BOOL, BOOL) override {}
    volatile LONG refs = 1;
};

class ReadyItem : public CPalmoItemBase {
public:
    ReadyItem() : CPalmoItemBase(PalmoItemInit{}) {}
    void STDMETHODCALLTYPE OnImageReady() override {
        ++ready;
        readyThread = GetCurrentThreadId();
        controlRefsAtReady = control ? control->refs : -1;
    }
    int ready = 0;
    DWORD readyThread = 0;
    CountedControl* control = nullptr;
    LONG controlRefsAtReady = 0;
};

TEST(ThumbnailRotation, FolderValuesBecomeQuarterTurns) {
    const struct {
        int degrees, quarters;
    } cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {360, 0}, {450, 1}, {1000, 3}, {-90, 3}, {-180, 2}, {45, 0},
                 {2147483647, 1}, {-2147483647 - 1, 3}};
    for (const auto& c : cases) EXPECT_EQ(c.quarters, QuarterTurnsForDegrees(c.degrees)) << c.degrees;
}

TEST_F(Thumbnails, AFolderRotationBeyondAFullTurnStillOnlyTurns) {
    const CString source = WriteJpeg(L"far.jpg", 400, 300);
    // Eleven quarter turns: twice round, then three quarters (beyond GDI+'s own codes).
    WritePrivateProfileStringW(L"far.jpg", L"rotate", L"990", m_temp / L".palmora.ini");
    ASSERT_EQ(1, MakeThumbnail(source, m_temp / L"far_t.jpg"));
    EXPECT_EQ(258, SizeOf(m_temp / L"far_t.jpg").cx);
    EXPECT_EQ(344, SizeOf(m_temp / L"far_t.jpg").cy);
}

TEST_F(Thumbnails, WorkerMakesQueuedThumbnailsAndTellsTheEntryOnTheStartingThread) {
    ReadyItem* item = new ReadyItem();
    item->AddRef();
    CountedControl control;
    item->control = &control;
    const CString source = WriteJpeg(L"queued.jpg", 300, 400);
    const CString target = m_temp / L"Thumbnail\\BarUi\\queued.jpg";
    CThumbnailMaker* maker = CThumbnailMaker::Instance();
    maker->Start(nullptr);
    maker->AddRequest(source, target, item, &control);
    EXPECT_EQ(2, item->GetRefCount());  // the job holds the entry
    EXPECT_EQ(2, control.refs);         // and the control that shows it
    EXPECT_TRUE(PumpUntil([&] { return item->ready > 0; }));
    EXPECT_EQ(1, item->ready);
    EXPECT_EQ(GetCurrentThreadId(), item->readyThread);
    EXPECT_EQ(2, item->controlRefsAtReady);  // still held while the entry is told
    EXPECT_EQ(1, item->GetRefCount());
    EXPECT_EQ(1, control.refs);
    EXPECT_EQ(258, SizeOf(target).cx);
    CThumbnailMaker::Shutdown();
    item->Release();
}

}  // namespace
