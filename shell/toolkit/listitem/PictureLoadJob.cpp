#include "listitem/PictureLoadJob.h"

#include <process.h>

#include "imagecache/ImageCache.h"
#include "itemserver/PalmoItemClient.h"
#include "listitem/WndlessListCtrlItem.h"
#include "classlib/HandlingWatch.h"
#include "sysutil/DispatchingWait.h"

namespace {

const DWORD kGateStepMs = 100;

// Removes and dispatches every pending message of the calling thread.
void DispatchThreadMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

volatile LONG CPictureLoadJob::s_running = 0;

CPictureLoadJob::CPictureLoadJob(CWndlessListCtrlItem* owner, IPalmoItemClient* item, CImageCache* cache,
                                 const int sizes[2])
    : m_ownerLock(CreateMutexW(nullptr, FALSE, nullptr)),
      m_pOwner(owner),
      m_pItem(item),
      m_pCache(cache),
      m_sizes{sizes[0], sizes[1]} {
    if (m_pItem) m_pItem->AddRef();
}

CPictureLoadJob::~CPictureLoadJob() {
    if (m_pItem) m_pItem->Release();
    if (m_ownerLock) CloseHandle(m_ownerLock);
}

ULONG CPictureLoadJob::Release() {
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HANDLE CPictureLoadJob::Gate() {
    static HANDLE gate = CreateEventW(nullptr, FALSE, TRUE, nullptr);  // lives with the process
    return gate;
}

HANDLE CPictureLoadJob::Start() {
    AddRef();  // the thread's
    InterlockedIncrement(&s_running);
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CPictureLoadJob::ThreadMain, this, CREATE_SUSPENDED, nullptr));
    if (!thread) {
        InterlockedDecrement(&s_running);
        Release();
        return nullptr;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
    ResumeThread(thread);
    return thread;
}

bool CPictureLoadJob::WaitUntilNoneRuns(DWORD timeoutMs) {
    for (const DWORD start = GetTickCount(); s_running > 0; Sleep(10)) {
        if (GetTickCount() - start >= timeoutMs) return false;
    }
    return true;
}

bool CPictureLoadJob::EndAtExit(DWORD timeoutMs) {
    if (WaitUntilNoneRuns(timeoutMs)) return true;
    // The cache would go with the program's statics while a job still draws into it.
    CImageCache::AbandonInstance();
    return false;
}

void CPictureLoadJob::Detach() {
    // The job may hold the lock while it sends its change message to this thread:
    // answer sent messages until the lock is ours.
    CHandlingScope waiting(
        "a wait answering only sent messages (posted ones held) for a picture loader to let its owner go");
    const DWORD r = WaitAnsweringSentMessages(m_ownerLock, INFINITE);
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED_0) return;  // cannot wait: the owner stays reachable, never freed first
    m_pOwner = nullptr;
    ReleaseMutex(m_ownerLock);
}

unsigned __stdcall CPictureLoadJob::ThreadMain(void* job) {
    auto* self = static_cast<CPictureLoadJob*>(job);
    self->Run();
    // The job may hold the item's last reference: it counts as running until that is
    // let go, so that nothing the item's end uses (GDI+) goes before.
    self->Release();
    InterlockedDecrement(&s_running);
    return 0;
}

void CPictureLoadJob::Run() {
    bool tookGate = false;
    while (!IsCancelled()) {
        if (WaitForSingleObject(Gate(), kGateStepMs) == WAIT_OBJECT_0) {
            tookGate = true;
            break;
        }
        DispatchThreadMessages();
    }
    if (tookGate && !IsCancelled() && LoadPictures()) TellOwner();
    // Only a job that took the gate gives it back.
    if (tookGate) SetEvent(Gate());
}

bool CPictureLoadJob::LoadPictures() {
    if (!m_pItem || !m_pCache) return false;
    BYTE keep = 0;
    const CString path(m_pItem->GetImagePath(&keep, 0));
    for (int size : m_sizes) {
        if (IsCancelled()) return false;
        CWndlessListCtrlItem::ScaledPicture(m_pCache, path, size, size, keep);
        PumpOneMessage();
    }
    return !IsCancelled();
}

void CPictureLoadJob::TellOwner() {
    if (WaitForSingleObject(m_ownerLock, INFINITE) != WAIT_OBJECT_0) return;
    if (m_pOwner && !IsCancelled()) m_pOwner->OnPicturesLoaded();
    ReleaseMutex(m_ownerLock);
}
