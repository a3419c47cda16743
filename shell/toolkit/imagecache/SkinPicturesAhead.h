// CSkinPicturesAhead: skin pictures decoded and scaled on a worker before anyone asks
// for them. Decoding a picture and scaling it to the monitor takes milliseconds each,
// a bar or page's first drawing tens of them: done on the interface thread when a tap
// opens it, that held the tap's answer up for a tenth of a second and more. The image
// cache starts one of these once the monitor's scale is known and takes the pictures
// it has done when a drawing asks for one it does not hold.
#pragma once

#include <windows.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "classlib/String.h"
#include "classlib/Sync.h"
#include "imghelper/GdipImgHelper.h"

class CSkinPicturesAhead {
public:
    struct Request {
        int id;
        // Scaled as the image cache's GetImage(id, 1.0, 1.0) scales it; else only
        // decoded, for pictures drawn at sizes of their callers' (GetImageSized).
        bool scaled;
    };
    struct Picture {
        Request request;
        std::unique_ptr<CGdipImgHelper> picture;
    };
    using Done = std::vector<Picture>;

    // Starts the worker over the requests, in their order, at these scales; message is
    // posted to notify (when given) once it has gone through them all or was
    // cancelled. Without a thread to be had, nothing is decoded ahead and the message
    // is posted at once.
    static std::shared_ptr<CSkinPicturesAhead> Begin(const CString& baseFolder, double standardScale, double hdScale,
                                                     std::vector<Request> requests, HWND notify = nullptr,
                                                     UINT message = 0);

    CSkinPicturesAhead(const CSkinPicturesAhead&) = delete;
    CSkinPicturesAhead& operator=(const CSkinPicturesAhead&) = delete;

    // The pictures done since the last call, in the order done; the caller owns them.
    // A file that could not be read gives none: its caller loads and notes it itself.
    Done TakeDone();
    // The caller loads this id itself: the worker leaves its scaled picture out if it
    // has not come to it.
    void Claim(int id);
    // The worker stops before its next picture; what it has done and not handed over is freed.
    void Cancel();

    bool Finished() const;
    // Pictures decoded so far (taken or not).
    int DecodedCount() const;
    double StandardScale() const { return m_standardScale; }
    double HdScale() const { return m_hdScale; }

private:
    CSkinPicturesAhead(const CString& baseFolder, double standardScale, double hdScale, std::vector<Request> requests);
    void Run();
    bool TakeNext(Request* request);
    void Store(const Request& request, std::unique_ptr<CGdipImgHelper> picture);

    const CString m_baseFolder;
    const double m_standardScale;
    const double m_hdScale;
    const std::vector<Request> m_requests;
    HWND m_notify = nullptr;
    UINT m_message = 0;

    mutable CCriticalSection m_lock;  // guards everything below
    size_t m_next = 0;
    std::set<std::pair<int, bool>> m_claimed;  // (id, scaled)
    Done m_done;
    int m_decoded = 0;
    bool m_cancelled = false;
    bool m_finished = false;
};
