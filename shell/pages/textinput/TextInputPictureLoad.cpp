#include "textinput/TextInputPictureLoad.h"

#include "textinput/ProgramStart.h"

namespace {

// Decodings under way: each is counted until its last picture is stored or freed.
volatile LONG g_running = 0;

}  // namespace

std::shared_ptr<CTextInputPictureLoad> CTextInputPictureLoad::Begin(HWND notify, UINT message) {
    std::shared_ptr<CTextInputPictureLoad> load(new CTextInputPictureLoad);
    InterlockedIncrement(&g_running);
    // Held weakly: pictures nobody wants any more are freed here, before the count
    // says this decoding is over.
    const std::weak_ptr<CTextInputPictureLoad> wanted = load;
    RunOnWorkerThenPost(
        [wanted] {
            {
                CLayerTextInputSetting::PictureSet pictures = CLayerTextInputSetting::LoadPictureSet();
                if (const std::shared_ptr<CTextInputPictureLoad> owner = wanted.lock()) {
                    CSingleLock lock(&owner->m_lock, TRUE);
                    owner->m_pictures = std::move(pictures);
                    owner->m_done = true;
                }
            }
            InterlockedDecrement(&g_running);
        },
        notify, message);
    return load;
}

bool CTextInputPictureLoad::WaitUntilNoneRuns(DWORD timeoutMs) {
    for (const DWORD start = GetTickCount(); g_running > 0; Sleep(10)) {
        if (GetTickCount() - start >= timeoutMs) return false;
    }
    return true;
}

bool CTextInputPictureLoad::Done() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_done;
}

CLayerTextInputSetting::PictureSet CTextInputPictureLoad::Pictures() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_done ? m_pictures : CLayerTextInputSetting::PictureSet();
}
