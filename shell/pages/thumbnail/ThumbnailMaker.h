// CThumbnailMaker: makes JPEG thumbnails of image files in the background for the
// bar entries that show pictures. A process-wide singleton with one idle-priority
// worker and a queue; a thumbnail that exists is never made again. A request holds
// its entry and the control that shows it until it is done; then the entry's
// OnImageReady is called on the thread that started the maker (the user-interface
// thread, where entries and controls live and are freed), never on the worker.
//
// A worker is never killed: one still reading or decoding a picture when the maker
// goes is let go. The maker takes every request back first (their references are
// released on its own thread), so the worker holds nothing but the paths it works
// on and the state it shares with the maker, and ends by itself at its next step.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "items/BarThumbnailQueue.h"

// Makes one thumbnail: 1 when made (or already there), 0 when it failed. The source
// is read whole and decoded only within the picture bounds; stop, when given and
// set, ends the work at its next step (the reading looks at it between pieces).
int MakeThumbnail(LPCWSTR sourcePath, LPCWSTR targetPath, const volatile LONG* stop = nullptr);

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
    // Workers whose thread has not ended, let-go ones included, in the whole program.
    static LONG RunningWorkers();
    // Waits up to timeoutMs for every worker to end (at exit, before what they use
    // goes: GDI+); false when some still run then.
    static bool WaitUntilNoWorkerRuns(DWORD timeoutMs);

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
    struct Lane;
    struct Shared;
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
    static void Run(Shared& shared, Lane& lane);
    static bool MakeNext(Shared& shared, Lane& lane);
    void StartWorker(int lane);
    // Takes back every request, tells the workers to stop, and waits a little for
    // them; a worker still busy then is let go.
    void StopWorkers();
    static void FreeRequest(CThumbnailItem* request);
    // On the starting thread: tells the entries of the finished requests and frees them.
    void DeliverReady();

    bool m_bStarted = false;
    IPalmoItemServer* m_pOwner = nullptr;
    std::shared_ptr<Shared> m_shared;  // the first worker's lane is given the work; the second none
    HANDLE m_threads[2] = {nullptr, nullptr};
    CReadyWindow m_readyWindow{this};
};
