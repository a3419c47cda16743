#include "screennumber/ScreenNumberPictures.h"

#include "imghelper/GdiplusWork.h"
#include "screennumber/LayerScreenNumber.h"

namespace {

struct WorkerStart {
    std::shared_ptr<CScreenNumberPictures> pictures;
};

bool SameScreen(const CScreenNumberPictures::Screen& screen, const RECT& rect, int number) {
    return EqualRect(&screen.rect, &rect) && screen.number == number;
}

}  // namespace

CScreenNumberPictures::CScreenNumberPictures(std::vector<Screen> screens, const CString& face)
    : m_screens(std::move(screens)), m_face(face), m_pictures(m_screens.size()) {}

std::shared_ptr<CScreenNumberPictures> CScreenNumberPictures::Begin(std::vector<Screen> screens, const CString& face) {
    std::shared_ptr<CScreenNumberPictures> pictures(new CScreenNumberPictures(std::move(screens), face));
    // Counted from here: the program's exit must not miss a worker that has not run yet.
    GdiplusWorkBegins();
    auto* start = new WorkerStart{pictures};
    HANDLE thread = CreateThread(nullptr, 0, WorkerMain, start, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        // Nothing drawn ahead: each layer draws its own.
        delete start;
        GdiplusWorkEnds();
        CSingleLock lock(&pictures->m_lock, TRUE);
        pictures->m_finished = true;
        return pictures;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    CloseHandle(thread);
    return pictures;
}

DWORD WINAPI CScreenNumberPictures::WorkerMain(LPVOID parameter) {
    {
        std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
        start->pictures->Run();
    }  // the last reference may go here, with its pictures
    GdiplusWorkEnds();
    return 0;
}

void CScreenNumberPictures::Run() {
    for (size_t i = 0; i < m_screens.size(); ++i) {
        std::shared_ptr<Gdiplus::Bitmap> picture = RenderScreenNumber(m_screens[i].rect, m_screens[i].number, m_face);
        CSingleLock lock(&m_lock, TRUE);
        m_pictures[i] = std::move(picture);
    }
    CSingleLock lock(&m_lock, TRUE);
    m_finished = true;
}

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
    for (size_t i = 0; i < m_screens.size(); ++i)
        if (SameScreen(m_screens[i], screen, number)) return m_pictures[i];
    return nullptr;
}

bool CScreenNumberPictures::Finished() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_finished;
}
