/*
 * Draws a list of screen numbers on a worker and hands out the finished pictures under a lock.
 * Begin starts Run, which fills one slot per screen, while Find and Finished may be called
 * meanwhile from another thread. The screens and the face are const after construction and are
 * read without the lock; only the slots and the finished flag need it.
 */
#include "screennumber/ScreenNumberPictures.h"

#include "imghelper/GdiplusWork.h"
#include "imghelper/GdipImgHelper.h"
#include "screennumber/LayerScreenNumber.h"

namespace {

bool SameScreen(const CScreenNumberPictures::Screen& screen, const RECT& rect, int number) {
    return EqualRect(&screen.rect, &rect) && screen.number == number;
}

}  // namespace

// The slots are counted from m_screens, since the screens argument is already moved from;
// m_screens must therefore stay declared before m_pictures.
CScreenNumberPictures::CScreenNumberPictures(std::vector<Screen> screens, const CString& face)
    : m_screens(std::move(screens)), m_face(face), m_pictures(m_screens.size()) {}

// The worker's lambda holds a shared_ptr of its own, so the object outlives a caller that drops it
// while Run is still drawing.
std::shared_ptr<CScreenNumberPictures> CScreenNumberPictures::Begin(std::vector<Screen> screens, const CString& face) {
    std::shared_ptr<CScreenNumberPictures> pictures(new CScreenNumberPictures(std::move(screens), face));
    if (!RunGdiplusWorkOnWorker([pictures] { pictures->Run(); })) {
        // Nothing drawn ahead: each layer draws its own.
        CSingleLock lock(&pictures->m_lock, TRUE);
        // Without this, a caller waiting for Finished would wait forever, as Run will not be
        // called.
        pictures->m_finished = true;
    }
    return pictures;
}

void CScreenNumberPictures::Run() {
    for (size_t i = 0; i < m_screens.size(); ++i) {
        // Premultiplied here, on the worker, as the layer's surface blends it.
        std::shared_ptr<Gdiplus::Bitmap> picture =
            KeepPremultiplied(RenderScreenNumber(m_screens[i].rect, m_screens[i].number, m_face));
        // Taken only to store the picture, after the slow drawing, so Find never waits for a
        // number being drawn. It is released at the end of each round.
        CSingleLock lock(&m_lock, TRUE);
        m_pictures[i] = std::move(picture);
    }
    CSingleLock lock(&m_lock, TRUE);
    m_finished = true;
}

// Order counts: the same screens listed differently are not a match.
bool CScreenNumberPictures::IsFor(const std::vector<Screen>& screens, const CString& face) const {
    if (face != m_face || screens.size() != m_screens.size()) return false;
    for (size_t i = 0; i < screens.size(); ++i)
        if (!SameScreen(m_screens[i], screens[i].rect, screens[i].number)) return false;
    return true;
}

std::shared_ptr<Gdiplus::Bitmap> CScreenNumberPictures::Find(const RECT& screen, int number,
                                                             const CString& face) const {
    if (face != m_face) return nullptr;
    CSingleLock lock(&m_lock, TRUE);
    // A matching screen whose slot is still empty returns null, just as an unknown screen does.
    for (size_t i = 0; i < m_screens.size(); ++i)
        if (SameScreen(m_screens[i], screen, number)) return m_pictures[i];
    return nullptr;
}

bool CScreenNumberPictures::Finished() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_finished;
}
