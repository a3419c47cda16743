/*
 * Decodes a picture set on a worker and stores it with a done flag under one lock, so callers can
 * poll or await the message.
 */
#include "textinput/TextInputPictureLoad.h"

#include "imghelper/GdiplusWork.h"
#include "textinput/ProgramStart.h"

std::shared_ptr<CTextInputPictureLoad> CTextInputPictureLoad::Begin(HWND notify, UINT message) {
    std::shared_ptr<CTextInputPictureLoad> load(new CTextInputPictureLoad);
    // Counted before the worker exists, leaving no gap in which the decoding goes unseen.
    GdiplusWorkBegins();
    // Held weakly: pictures nobody wants any more are freed here, before the count
    // says this decoding is over.
    const std::weak_ptr<CTextInputPictureLoad> wanted = load;
    RunOnWorkerThenPost(
        [wanted] {
            {
                CLayerTextInputSetting::PictureSet pictures = CLayerTextInputSetting::LoadPictureSet();
                if (const std::shared_ptr<CTextInputPictureLoad> owner = wanted.lock()) {
                    // Taken only after the slow decoding, so Done never waits for that; declared
                    // after owner, so it unlocks before a last reference frees the object.
                    CSingleLock lock(&owner->m_lock, TRUE);
                    owner->m_pictures = std::move(pictures);
                    owner->m_done = true;
                }
            }
            GdiplusWorkEnds();
        },
        notify, message);
    return load;
}

bool CTextInputPictureLoad::Done() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_done;
}

CLayerTextInputSetting::PictureSet CTextInputPictureLoad::Pictures() const {
    CSingleLock lock(&m_lock, TRUE);
    // Returns a copy, so the load keeps its set for later callers.
    return m_done ? m_pictures : CLayerTextInputSetting::PictureSet();
}
