// CThumbnailMaker: makes JPEG thumbnails of image files in the background for the
// bar entries that show pictures. A process-wide singleton with one idle-priority
// worker and a queue; a thumbnail that exists is never made again. When a request
// is done the worker calls the entry's OnImageReady (on the worker thread; the
// control that shows the entry posts its redraw to its own window).
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "items/BarThumbnailQueue.h"

// Makes one thumbnail: 1 when made (or already there), 0 when it failed.
int MakeThumbnail(LPCWSTR sourcePath, LPCWSTR targetPath);

class CThumbnailMaker : public IBarThumbnailQueue {
public:
    struct CThumbnailItem {
        CString source;
        CString target;
        IPalmoItemClient* item = nullptr;  // counted while queued
        IPalmoItemInfoHandler* control = nullptr;
    };

    // Created on the first call.
    static CThumbnailMaker* Instance();
    // Destroys the instance (stopping the workers); the next Instance makes a new one.
    static void Shutdown();

    ~CThumbnailMaker();

    // Once per process: starts the idle-priority worker.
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

    CThumbnailMaker();
    static DWORD WINAPI WorkerMain(LPVOID parameter);
    void Run(Worker* worker);
    void StartWorker(Worker* worker);
    void StopWorker(Worker* worker);
    CThumbnailItem* TakeRequest(Worker* worker);
    static void FreeRequest(CThumbnailItem* request);

    bool m_bStarted = false;
    IPalmoItemServer* m_pOwner = nullptr;
    CCriticalSection m_lock;
    Worker m_main;
    Worker m_second;  // started and stopped with the first; given no work
};
