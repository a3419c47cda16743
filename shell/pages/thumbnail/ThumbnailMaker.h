// CThumbnailMaker: makes JPEG thumbnails of image files in the background for the
// bar entries that show pictures. A process-wide singleton with one idle-priority
// worker and a queue; a thumbnail that exists is never made again. A request holds
// its entry and the control that shows it until it is done; then the entry's
// OnImageReady is called on the thread that started the maker (the user-interface
// thread, where entries and controls live and are freed), never on the worker.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "items/BarThumbnailQueue.h"

// Makes one thumbnail: 1 when made (or already there), 0 when it failed.
int MakeThumbnail(LPCWSTR sourcePath, LPCWSTR targetPath);

class CThumbnailMaker : public IBarThumbnailQueue {
public:
    struct CThumbnailItem {
        CString source;
        CString target;
        IPalmoItemClient* item = nullptr;  // counted while queued
        IPalmoItemInfoHandler* control = nullptr;  // counted while queued
    };

    // Created on the first call.
    static CThumbnailMaker* Instance();
    // Destroys the instance (stopping the workers); the next Instance makes a new one.
    static void Shutdown();

    ~CThumbnailMaker();

    // Once per process, on the user-interface thread: starts the idle-priority worker.
    void Start(IPalmoItemServer* owner) override;
    void QueueJob(LPCWSTR sourcePath, LPCWSTR thumbnailPath, IPalmoItemClient* item,
                  IPalmoItemInfoHandler* control) override {
        AddRequest(sourcePath, thumbnailPath, item, control);
    }
    // Creates the target's folder and queues the request.
    void AddRequest(LPCWSTR sourcePath, LPCWSTR targetPath, IPalmoItemClient* item, IPalmoItemInfoHandler* control);

    bool IsStarted() const { return m_bStarted; }
    int GetQueuedCount();

private:
    struct Worker {
        CList<CThumbnailItem*, CThumbnailItem*> queue;
        HANDLE event = nullptr;
        volatile LONG stop = 0;
        HANDLE thread = nullptr;
    };

    struct WorkerStart;

    // Where the worker hands finished requests to the starting thread.
    class CReadyWindow : public CWnd {
    public:
        explicit CReadyWindow(CThumbnailMaker* owner) : m_pOwner(owner) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CThumbnailMaker* m_pOwner;
    };

    CThumbnailMaker();
    static DWORD WINAPI WorkerMain(LPVOID parameter);
    void Run(Worker* worker);
    void StartWorker(Worker* worker);
    void StopWorker(Worker* worker);
    CThumbnailItem* TakeRequest(Worker* worker);
    static void FreeRequest(CThumbnailItem* request);
    // Hands a finished request to the starting thread (freed here when it is gone).
    void HandOver(CThumbnailItem* request);
    // On the starting thread: tells the entries of the finished requests and frees them.
    void DeliverReady();

    bool m_bStarted = false;
    IPalmoItemServer* m_pOwner = nullptr;
    CCriticalSection m_lock;
    Worker m_main;
    Worker m_second;  // started and stopped with the first; given no work
    CList<CThumbnailItem*, CThumbnailItem*> m_ready;  // under m_lock
    CReadyWindow m_readyWindow{this};
};
