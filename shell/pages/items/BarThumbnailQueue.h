// Where bar entries send the thumbnail jobs of their files. The thumbnail maker
// registers itself while it runs; without one, entries show their plain pictures.
#pragma once

#include <windows.h>

class IPalmoItemClient;
class IPalmoItemInfoHandler;
class IPalmoItemServer;

class IBarThumbnailQueue {
public:
    // Starts the workers when they are not running yet.
    virtual void Start(IPalmoItemServer* server) = 0;
    // Makes thumbnailPath from sourcePath; then calls item->OnImageReady(). The job
    // holds the item until it finishes.
    virtual void QueueJob(LPCWSTR sourcePath, LPCWSTR thumbnailPath, IPalmoItemClient* item,
                          IPalmoItemInfoHandler* control) = 0;

protected:
    ~IBarThumbnailQueue() = default;
};

// The queue in use, or null.
IBarThumbnailQueue* GetBarThumbnailQueue();
void SetBarThumbnailQueue(IBarThumbnailQueue* queue);
