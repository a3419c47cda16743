#include "thumbnail/ThumbnailMaker.h"

#include <gdiplus.h>

#include <vector>

#include "itemserver/PalmoItemClient.h"
#include "pictures/PictureDecode.h"
#include "sysutil/Folders.h"
#include "thumbnail/ThumbnailGeometry.h"

namespace {

constexpr DWORD kWaitMs = 100;
// A worker between two steps ends at once; one still reading or decoding a picture
// then is let go rather than waited for.
constexpr DWORD kStopWaitMs = 1000;
constexpr UINT WM_INT_THUMBNAILS_READY = WM_APP + 7460;

volatile LONG g_runningWorkers = 0;

std::unique_ptr<CThumbnailMaker>& TheInstance() {
    static std::unique_ptr<CThumbnailMaker> instance;
    return instance;
}

void PumpOne() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool FindJpegEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && wcscmp(encoders[i].MimeType, L"image/jpeg") == 0) {
            *clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

CString FolderOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString FileNameOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

int MakeThumbnail(LPCWSTR sourcePath, LPCWSTR targetPath, const volatile LONG* stop) {
    if (targetPath && GetPathKind(targetPath) == kPathFile) return 1;
    CLSID jpeg = {};
    if (!FindJpegEncoder(&jpeg)) return 0;
    if (!sourcePath || !*sourcePath || !targetPath || wcslen(targetPath) >= MAX_PATH) return 0;
    PumpOne();
    // Read whole first and decoded from those bytes, only when the sizes they tell are
    // within the bounds: the decoder never allocates by a size nobody checked.
    PictureFacts facts;
    std::unique_ptr<Gdiplus::Bitmap> source;
    {
        std::vector<uint8_t> bytes;
        if (ReadPictureFile(sourcePath, bytes, stop) != PictureFileStatus::ok) return 0;
        source = DecodeBoundedPicture(bytes.data(), bytes.size(), &facts);
    }
    if (!source || (stop && *stop)) return 0;
    const SIZE size = ThumbnailSize(static_cast<int>(source->GetWidth()), static_cast<int>(source->GetHeight()));
    if (size.cx == 0 || size.cy == 0) return 0;
    std::unique_ptr<Gdiplus::Image> thumbnail(source->GetThumbnailImage(static_cast<UINT>(size.cx), static_cast<UINT>(size.cy), nullptr, nullptr));
    if (!thumbnail || thumbnail->GetLastStatus() != Gdiplus::Ok) return 0;
    PumpOne();

    if (const int code = RotateFlipForOrientation(facts.orientation))
        thumbnail->RotateFlip(static_cast<Gdiplus::RotateFlipType>(code));
    const CString source_ = sourcePath;
    const int rotate = static_cast<int>(
        GetPrivateProfileIntW(FileNameOf(source_), L"rotate", 0, FolderOf(source_) + L"\\.palmora.ini"));
    if (const int quarters = QuarterTurnsForDegrees(rotate))
        thumbnail->RotateFlip(static_cast<Gdiplus::RotateFlipType>(quarters));
    PumpOne();

    // Written beside the target and moved over it: a half-written thumbnail is never seen.
    const CString temporary = CString(targetPath) + L".tmp";
    if (thumbnail->Save(temporary, &jpeg, nullptr) == Gdiplus::Ok) {
        if (!MoveFileExW(temporary, targetPath, MOVEFILE_REPLACE_EXISTING)) DeleteFileW(temporary);
    } else {
        DeleteFileW(temporary);
    }
    return 1;
}

// One worker's queue and signals, under Shared::lock.
struct CThumbnailMaker::Lane {
    Lane() : event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Lane() {
        if (event) CloseHandle(event);
    }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    CList<CThumbnailItem*, CThumbnailItem*> queue;
    CThumbnailItem* current = nullptr;  // the request being made; null once the maker took it back
    HANDLE event;
    volatile LONG stop = 0;
};

// What the workers share with the maker; a let-go worker keeps it alive.
struct CThumbnailMaker::Shared {
    CCriticalSection lock;
    Lane lanes[2];
    CList<CThumbnailItem*, CThumbnailItem*> ready;  // made, for the starting thread
    HWND readyWindow = nullptr;                      // null once the maker goes
};

struct CThumbnailMaker::WorkerStart {
    std::shared_ptr<Shared> shared;
    int lane;
};

CThumbnailMaker* CThumbnailMaker::Instance() {
    auto& instance = TheInstance();
    if (!instance) instance.reset(new CThumbnailMaker());
    return instance.get();
}

void CThumbnailMaker::Shutdown() {
    TheInstance().reset();
}

LONG CThumbnailMaker::RunningWorkers() {
    return g_runningWorkers;
}

bool CThumbnailMaker::WaitUntilNoWorkerRuns(DWORD timeoutMs) {
    for (const DWORD start = GetTickCount(); g_runningWorkers > 0; Sleep(10)) {
        if (GetTickCount() - start >= timeoutMs) return false;
    }
    return true;
}

CThumbnailMaker::CThumbnailMaker() : m_shared(std::make_shared<Shared>()) {}

CThumbnailMaker::~CThumbnailMaker() {
    StopWorkers();
    m_readyWindow.DestroyWindow();
}

void CThumbnailMaker::Start(IPalmoItemServer* owner) {
    if (m_bStarted) return;
    m_bStarted = true;
    m_pOwner = owner;
    m_readyWindow.CreateMessageOnly(L"CThumbnailMaker");
    {
        CSingleLock lock(&m_shared->lock, TRUE);
        m_shared->readyWindow = m_readyWindow.GetSafeHwnd();
    }
    StartWorker(0);
    StartWorker(1);
}

DWORD WINAPI CThumbnailMaker::WorkerMain(LPVOID parameter) {
    {
        std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
        Run(*start->shared, start->shared->lanes[start->lane]);
    }  // the shared state goes with the last of the maker and its workers
    InterlockedDecrement(&g_runningWorkers);
    return 0;
}

void CThumbnailMaker::StartWorker(int lane) {
    auto* start = new WorkerStart{m_shared, lane};
    InterlockedIncrement(&g_runningWorkers);
    HANDLE thread = CreateThread(nullptr, 0, &CThumbnailMaker::WorkerMain, start, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        delete start;
        InterlockedDecrement(&g_runningWorkers);
        return;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
    ResumeThread(thread);
    m_threads[lane] = thread;
}

void CThumbnailMaker::StopWorkers() {
    std::vector<CThumbnailItem*> taken;
    {
        CSingleLock lock(&m_shared->lock, TRUE);
        m_shared->readyWindow = nullptr;
        for (Lane& lane : m_shared->lanes) {
            InterlockedExchange(&lane.stop, 1);
            SetEvent(lane.event);
            while (!lane.queue.IsEmpty()) taken.push_back(lane.queue.RemoveHead());
            if (lane.current) taken.push_back(lane.current);
            lane.current = nullptr;
        }
        while (!m_shared->ready.IsEmpty()) taken.push_back(m_shared->ready.RemoveHead());
    }
    // Their entries and controls are released here, on the thread they live on.
    for (CThumbnailItem* request : taken) FreeRequest(request);
    HANDLE threads[2];
    DWORD count = 0;
    for (HANDLE thread : m_threads)
        if (thread) threads[count++] = thread;
    if (count) WaitForMultipleObjects(count, threads, TRUE, kStopWaitMs);
    for (HANDLE& thread : m_threads) {
        if (thread) CloseHandle(thread);  // one still running is let go: it ends by itself
        thread = nullptr;
    }
}

void CThumbnailMaker::AddRequest(LPCWSTR sourcePath, LPCWSTR targetPath, IPalmoItemClient* item,
                                 IPalmoItemInfoHandler* control) {
    const CString target = targetPath ? targetPath : L"";
    const int slash = target.ReverseFind(L'\\');
    if (slash > 0) CreateDirectories(target.Left(slash + 1));
    auto* request = new CThumbnailItem;
    request->source = sourcePath ? sourcePath : L"";
    request->target = target;
    request->item = item;
    request->control = control;
    // The job holds the entry and its control until it is done.
    if (item) item->AddRef();
    if (control) control->AddRef();
    Lane& lane = m_shared->lanes[0];
    {
        CSingleLock lock(&m_shared->lock, TRUE);
        lane.queue.AddTail(request);
    }
    SetEvent(lane.event);
}

int CThumbnailMaker::GetQueuedCount() {
    CSingleLock lock(&m_shared->lock, TRUE);
    return static_cast<int>(m_shared->lanes[0].queue.GetCount());
}

void CThumbnailMaker::FreeRequest(CThumbnailItem* request) {
    if (request->item) request->item->Release();
    if (request->control) request->control->Release();
    delete request;
}

void CThumbnailMaker::DeliverReady() {
    for (;;) {
        CThumbnailItem* request = nullptr;
        {
            CSingleLock lock(&m_shared->lock, TRUE);
            if (m_shared->ready.IsEmpty()) return;
            request = m_shared->ready.RemoveHead();
        }
        if (request->item) request->item->OnImageReady();
        FreeRequest(request);
    }
}

LRESULT CThumbnailMaker::CReadyWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INT_THUMBNAILS_READY) {
        m_pOwner->DeliverReady();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The worker touches only the shared state and the paths it copied: never the maker,
// which may be gone while a let-go worker finishes its picture.
void CThumbnailMaker::Run(Shared& shared, Lane& lane) {
    while (!lane.stop) {
        if (WaitForSingleObject(lane.event, kWaitMs) == WAIT_OBJECT_0) {
            while (!lane.stop && MakeNext(shared, lane)) PumpOne();
        }
        PumpOne();
    }
}

bool CThumbnailMaker::MakeNext(Shared& shared, Lane& lane) {
    CThumbnailItem* request = nullptr;
    CString source, target;
    {
        CSingleLock lock(&shared.lock, TRUE);
        if (lane.stop || lane.queue.IsEmpty()) return false;
        request = lane.queue.RemoveHead();
        lane.current = request;
        source = request->source;
        target = request->target;
    }
    MakeThumbnail(source, target, &lane.stop);
    CSingleLock lock(&shared.lock, TRUE);
    if (lane.current != request) return false;  // taken back by the maker as it went
    lane.current = nullptr;
    shared.ready.AddTail(request);
    if (shared.readyWindow) PostMessageW(shared.readyWindow, WM_INT_THUMBNAILS_READY, 0, 0);
    return true;
}
