#include "thumbnail/ThumbnailMaker.h"

#include <gdiplus.h>

#include <vector>

#include "itemserver/PalmoItemClient.h"
#include "sysutil/Folders.h"
#include "imghelper/ImageHeader.h"
#include "thumbnail/ThumbnailGeometry.h"

namespace {

constexpr DWORD kWaitMs = 100;
// A worker between two steps ends at once; one decoding a large picture may take a while.
constexpr DWORD kStopWaitMs = 5000;
constexpr UINT WM_INT_THUMBNAILS_READY = WM_APP + 7460;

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

int MakeThumbnail(LPCWSTR sourcePath, LPCWSTR targetPath) {
    if (targetPath && GetPathKind(targetPath) == kPathFile) return 1;
    CLSID jpeg = {};
    if (!FindJpegEncoder(&jpeg)) return 0;
    if (!sourcePath || !*sourcePath || !targetPath || wcslen(targetPath) >= MAX_PATH) return 0;
    PumpOne();
    // Its size is checked before anything decodes it.
    const ImageHeaderInfo header = ReadImageHeader(sourcePath);
    if (!IsDecodableSize(header)) return 0;
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromFile(sourcePath));
    if (!source || source->GetLastStatus() != Gdiplus::Ok) return 0;
    const SIZE size = ThumbnailSize(static_cast<int>(source->GetWidth()), static_cast<int>(source->GetHeight()));
    if (size.cx == 0 || size.cy == 0) return 0;
    std::unique_ptr<Gdiplus::Image> thumbnail(source->GetThumbnailImage(static_cast<UINT>(size.cx), static_cast<UINT>(size.cy), nullptr, nullptr));
    if (!thumbnail || thumbnail->GetLastStatus() != Gdiplus::Ok) return 0;
    PumpOne();

    if (header.recognised) {
        if (const int code = RotateFlipForOrientation(header.orientation))
            thumbnail->RotateFlip(static_cast<Gdiplus::RotateFlipType>(code));
    }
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

CThumbnailMaker* CThumbnailMaker::Instance() {
    auto& instance = TheInstance();
    if (!instance) instance.reset(new CThumbnailMaker());
    return instance.get();
}

void CThumbnailMaker::Shutdown() {
    TheInstance().reset();
}

CThumbnailMaker::CThumbnailMaker() {
    m_main.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_second.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CThumbnailMaker::~CThumbnailMaker() {
    StopWorker(&m_main);
    StopWorker(&m_second);
    for (Worker* worker : {&m_main, &m_second}) {
        while (CThumbnailItem* request = TakeRequest(worker)) FreeRequest(request);
        if (worker->event) CloseHandle(worker->event);
    }
    m_readyWindow.DestroyWindow();
    while (!m_ready.IsEmpty()) FreeRequest(m_ready.RemoveHead());
}

void CThumbnailMaker::Start(IPalmoItemServer* owner) {
    if (m_bStarted) return;
    m_bStarted = true;
    m_pOwner = owner;
    m_readyWindow.CreateMessageOnly(L"CThumbnailMaker");
    StopWorker(&m_main);
    StopWorker(&m_second);
    StartWorker(&m_main);
    StartWorker(&m_second);
}

struct CThumbnailMaker::WorkerStart {
    CThumbnailMaker* self;
    Worker* worker;
};

DWORD WINAPI CThumbnailMaker::WorkerMain(LPVOID parameter) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
    start->self->Run(start->worker);
    return 0;
}

void CThumbnailMaker::StartWorker(Worker* worker) {
    InterlockedExchange(&worker->stop, 0);
    auto* start = new WorkerStart{this, worker};
    worker->thread = CreateThread(nullptr, 0, &CThumbnailMaker::WorkerMain, start, CREATE_SUSPENDED, nullptr);
    if (!worker->thread) {
        delete start;
        return;
    }
    SetThreadPriority(worker->thread, THREAD_PRIORITY_IDLE);
    ResumeThread(worker->thread);
}

void CThumbnailMaker::StopWorker(Worker* worker) {
    if (!worker->thread) return;
    InterlockedExchange(&worker->stop, 1);
    SetEvent(worker->event);
    if (WaitForSingleObject(worker->thread, kStopWaitMs) != WAIT_OBJECT_0) TerminateThread(worker->thread, 1);
    CloseHandle(worker->thread);
    worker->thread = nullptr;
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
    {
        CSingleLock lock(&m_lock, TRUE);
        m_main.queue.AddTail(request);
    }
    SetEvent(m_main.event);
}

int CThumbnailMaker::GetQueuedCount() {
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_main.queue.GetCount());
}

CThumbnailMaker::CThumbnailItem* CThumbnailMaker::TakeRequest(Worker* worker) {
    CSingleLock lock(&m_lock, TRUE);
    return worker->queue.IsEmpty() ? nullptr : worker->queue.RemoveHead();
}

void CThumbnailMaker::FreeRequest(CThumbnailItem* request) {
    if (request->item) request->item->Release();
    if (request->control) request->control->Release();
    delete request;
}

void CThumbnailMaker::HandOver(CThumbnailItem* request) {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_ready.AddTail(request);
    }
    // Posting fails only while the maker goes away: its destructor frees what is left.
    m_readyWindow.PostMessage(WM_INT_THUMBNAILS_READY);
}

void CThumbnailMaker::DeliverReady() {
    for (;;) {
        CThumbnailItem* request = nullptr;
        {
            CSingleLock lock(&m_lock, TRUE);
            if (m_ready.IsEmpty()) return;
            request = m_ready.RemoveHead();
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

void CThumbnailMaker::Run(Worker* worker) {
    while (!worker->stop) {
        const bool signalled = WaitForSingleObject(worker->event, kWaitMs) == WAIT_OBJECT_0;
        if (signalled && !worker->stop) {
            while (!worker->stop) {
                CThumbnailItem* request = TakeRequest(worker);
                if (!request) break;
                MakeThumbnail(request->source, request->target);
                PumpOne();
                if (worker->stop) {
                    FreeRequest(request);
                    return;
                }
                HandOver(request);
                PumpOne();
            }
        }
        PumpOne();
    }
}
