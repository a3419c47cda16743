/*
 * Works through a list of picture loads on a GDI+ worker and holds the results until they are
 * collected. Begin hands Run to the worker; Run asks TakeNext for a request, loads it without
 * holding the lock and gives a loaded picture to Store, from where TakeDone moves the batch out.
 * The progress state is shared under one lock, so Claim and Cancel can arrive in the middle of a
 * load.
 */
#include "imagecache/SkinPicturesAhead.h"

#include "imagecache/ImageCache.h"
#include "imghelper/GdiplusWork.h"

CSkinPicturesAhead::CSkinPicturesAhead(const CString& baseFolder, double standardScale, double hdScale,
                                       std::vector<Request> requests)
    : m_baseFolder(baseFolder), m_standardScale(standardScale), m_hdScale(hdScale), m_requests(std::move(requests)) {}

std::shared_ptr<CSkinPicturesAhead> CSkinPicturesAhead::Begin(const CString& baseFolder, double standardScale,
                                                              double hdScale, std::vector<Request> requests,
                                                              HWND notify, UINT message) {
    std::shared_ptr<CSkinPicturesAhead> ahead(
        new CSkinPicturesAhead(baseFolder, standardScale, hdScale, std::move(requests)));
    ahead->m_notify = notify;
    ahead->m_message = message;
    // The lambda's shared_ptr keeps the object alive until Run returns, even when the caller has
    // dropped its own.
    if (!RunGdiplusWorkOnWorker([ahead] { ahead->Run(); })) {
        {
            CSingleLock lock(&ahead->m_lock, TRUE);
            ahead->m_finished = true;
        }
        if (notify) PostMessageW(notify, message, 0, 0);
    }
    return ahead;
}

void CSkinPicturesAhead::Run() {
    Request request = {};
    while (TakeNext(&request)) {
        auto picture = std::make_unique<CGdipImgHelper>();
        if (request.scaled)
            CImageCache::LoadScaledFrom(m_baseFolder, m_standardScale, m_hdScale, picture.get(), request.id, 1.0, 1.0);
        else
            CImageCache::LoadFrom(m_baseFolder, picture.get(), request.id);
        // A file that could not be read leaves a width of 0 and is not counted as decoded.
        if (picture->GetWidth() > 0) Store(request, std::move(picture));
    }
    {
        CSingleLock lock(&m_lock, TRUE);
        m_finished = true;
    }
    // Posted after m_finished is set, so whoever receives the message finds Finished() true.
    if (m_notify) PostMessageW(m_notify, m_message, 0, 0);
}

bool CSkinPicturesAhead::TakeNext(Request* request) {
    CSingleLock lock(&m_lock, TRUE);
    while (!m_cancelled && m_next < m_requests.size()) {
        const Request next = m_requests[m_next++];
        // Once only, however often the list names it.
        if (!m_claimed.insert({next.id, next.scaled}).second) continue;
        *request = next;
        return true;
    }
    return false;
}

void CSkinPicturesAhead::Store(const Request& request, std::unique_ptr<CGdipImgHelper> picture) {
    CSingleLock lock(&m_lock, TRUE);
    // Cancel may have come while this picture was loading outside the lock.
    if (m_cancelled) return;  // freed here
    m_done.push_back({request, std::move(picture)});
    ++m_decoded;
}

CSkinPicturesAhead::Done CSkinPicturesAhead::TakeDone() {
    CSingleLock lock(&m_lock, TRUE);
    Done taken;
    taken.swap(m_done);
    return taken;
}

void CSkinPicturesAhead::Claim(int id) {
    CSingleLock lock(&m_lock, TRUE);
    // A request to decode the same id unscaled has another key and still runs.
    m_claimed.insert({id, true});
}

void CSkinPicturesAhead::Cancel() {
    // Declared outside the locked block, so the pictures are destroyed after the lock is released.
    Done dropped;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_cancelled = true;
        dropped.swap(m_done);
    }
}

bool CSkinPicturesAhead::Finished() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_finished;
}

int CSkinPicturesAhead::DecodedCount() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_decoded;
}
