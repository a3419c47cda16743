// CPictureLoadJob: one background load of an item's picture file for a list control.
// The job holds everything it reads (its own reference on the item, the sizes, the
// cache) so that the control may stop waiting for it: a control that goes away cuts
// the job loose, and the job then finishes alone and tells nobody. It is never
// killed, so it never leaves the image cache's lock, GDI+ or the heap held.
#pragma once

#include <windows.h>

class CImageCache;
class CWndlessListCtrlItem;
class IPalmoItemClient;

class CPictureLoadJob {
public:
    // sizes: the normal and the large picture size the control shows.
    CPictureLoadJob(CWndlessListCtrlItem* owner, IPalmoItemClient* item, CImageCache* cache, const int sizes[2]);
    CPictureLoadJob(const CPictureLoadJob&) = delete;
    CPictureLoadJob& operator=(const CPictureLoadJob&) = delete;

    ULONG AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG Release();

    // Starts the job's thread at idle priority; the thread handle, or null.
    HANDLE Start();
    // The control asks the job to stop at its next step.
    void Cancel() { InterlockedExchange(&m_cancel, TRUE); }
    bool IsCancelled() const { return m_cancel != FALSE; }
    // The control will not wait any longer: from now on the job reaches it no more.
    // Answers messages sent to this thread while the job finishes telling it.
    void Detach();

    // Jobs whose thread has not ended yet, in the whole program.
    static LONG RunningCount() { return s_running; }
    // Waits up to timeoutMs for every job to end (at exit, before what they use goes:
    // GDI+); false when some still run then. Cut-loose jobs tell nobody, so nothing
    // needs this thread meanwhile.
    static bool WaitUntilNoneRuns(DWORD timeoutMs);
    // The program's exit: waits as WaitUntilNoneRuns. When some jobs still run, the
    // process-wide image cache is left to them rather than destroyed at the end, and
    // the caller keeps GDI+ as well; false then.
    static bool EndAtExit(DWORD timeoutMs);
    // The program-wide gate the jobs take one at a time (an auto-reset event).
    static HANDLE Gate();

private:
    ~CPictureLoadJob();
    static unsigned __stdcall ThreadMain(void* job);
    void Run();
    bool LoadPictures();
    void TellOwner();

    volatile LONG m_refs = 1;
    volatile LONG m_cancel = FALSE;
    HANDLE m_ownerLock;  // a mutex: the owner is reached only while holding it
    CWndlessListCtrlItem* m_pOwner;
    IPalmoItemClient* m_pItem;
    CImageCache* m_pCache;
    int m_sizes[2];
    static volatile LONG s_running;
};
