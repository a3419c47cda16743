#include "thumbnail/ThumbnailGeometry.h"
#include "thumbnail/ThumbnailMaker.h"

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MessagePump.h"
#include "PictureSamples.h"
#include "ProcessWindows.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "items/PalmoItemBase.h"
#include "sysutil/Folders.h"

namespace {

using Bytes = std::vector<uint8_t>;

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
            const Bytes exif = ExifSegment(true, orientation);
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

// Every format the decoder takes: an ordinary picture gets its thumbnail; one whose
// bytes claim more pixels than any picture may have, wherever they hide the claim,
// is never decoded and gets none.
TEST_F(Thumbnails, EachFormatIsThumbnailedOnlyWithinTheBounds) {
    int made = 0;
    for (const PictureSample& sample : PictureSamples()) {
        SCOPED_TRACE(sample.name);
        const CString source = m_temp / L"source";
        ASSERT_TRUE(WritePictureFile(source, sample.bytes));
        CString target;
        target.Format(L"%s\\thumbnail%d.jpg", m_temp.Path().GetString(), made++);
        EXPECT_EQ(sample.decodable ? 1 : 0, MakeThumbnail(source, target));
        if (!sample.decodable) {
            EXPECT_EQ(kPathNone, GetPathKind(target));
            continue;
        }
        const SIZE expected = ThumbnailSize(sample.width, sample.height);
        EXPECT_EQ(expected.cx, SizeOf(target).cx);
        EXPECT_EQ(expected.cy, SizeOf(target).cy);
    }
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
    // Another program's close of the maker's window, taken before the worker's word,
    // which comes to that window.
    for (HWND window : MessageOnlyWindowsOfProcess(GetCurrentProcessId())) PostMessageW(window, WM_CLOSE, 0, 0);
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

// The reading end of a pipe stands for a picture on a disc or share that does not
// answer: the worker that opens it waits inside its read until the test writes.
class StalledSource {
public:
    // Listens at once: a reader may open the pipe only while it is listened on.
    StalledSource() {
        m_path.Format(L"\\\\.\\pipe\\palmora_thumbnail_%lu_%lu", GetCurrentProcessId(), GetTickCount());
        m_pipe = CreateNamedPipeW(m_path, PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                  1 << 20, 1 << 20, 0, nullptr);
        m_connect.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_pipe == INVALID_HANDLE_VALUE) return;
        if (ConnectNamedPipe(m_pipe, &m_connect)) SetEvent(m_connect.hEvent);
        else if (GetLastError() == ERROR_PIPE_CONNECTED) SetEvent(m_connect.hEvent);
        else m_listening = GetLastError() == ERROR_IO_PENDING;
    }
    ~StalledSource() {
        if (m_pipe != INVALID_HANDLE_VALUE) {
            CancelIo(m_pipe);
            CloseHandle(m_pipe);
        }
        CloseHandle(m_connect.hEvent);
    }
    const CString& Path() const { return m_path; }
    bool IsListening() const { return m_listening; }

    // Waits until a reader has opened the pipe.
    bool WaitForReader(DWORD timeoutMs) { return WaitForSingleObject(m_connect.hEvent, timeoutMs) == WAIT_OBJECT_0; }
    // Writes the bytes and closes the pipe: the reader gets them, then the end.
    void Finish(const std::vector<uint8_t>& bytes) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD written = 0;
        if (!WriteFile(m_pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped) &&
            GetLastError() == ERROR_IO_PENDING)
            GetOverlappedResult(m_pipe, &overlapped, &written, TRUE);
        CloseHandle(overlapped.hEvent);
        FlushFileBuffers(m_pipe);
        CloseHandle(m_pipe);
        m_pipe = INVALID_HANDLE_VALUE;
    }

private:
    CString m_path;
    HANDLE m_pipe;
    OVERLAPPED m_connect = {};
    bool m_listening = false;
};

// A worker that is still reading a picture when the maker goes is not killed (that
// could leave GDI+ or the heap locked): the maker takes its request back at once,
// releasing the entry and its control on this thread, and the worker, let go, ends
// by itself once its read returns, telling nobody and making nothing.
TEST_F(Thumbnails, AWorkerStillReadingIsLetGoNotKilled) {
    StalledSource stalled;
    ASSERT_TRUE(stalled.IsListening());
    const LONG workersBefore = CThumbnailMaker::RunningWorkers();
    ReadyItem* item = new ReadyItem();
    item->AddRef();
    CountedControl control;
    const CString target = m_temp / L"stalled.jpg";
    CThumbnailMaker* maker = CThumbnailMaker::Instance();
    maker->Start(nullptr);
    maker->AddRequest(stalled.Path(), target, item, &control);
    ASSERT_TRUE(stalled.WaitForReader(30000));

    CThumbnailMaker::Shutdown();
    EXPECT_EQ(1, item->GetRefCount());
    EXPECT_EQ(1, control.refs);
    EXPECT_LT(workersBefore, CThumbnailMaker::RunningWorkers());  // the reader still runs, let go

    stalled.Finish(EncodedPicture(40, 30, L"image/jpeg"));
    EXPECT_TRUE(CThumbnailMaker::WaitUntilNoWorkerRuns(30000));
    EXPECT_EQ(0, item->ready);
    EXPECT_EQ(kPathNone, GetPathKind(target));
    item->Release();
}

}  // namespace
