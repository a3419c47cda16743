#include "textinput/TextInputPictureLoad.h"

#include "textinput/ProgramStart.h"

std::shared_ptr<CTextInputPictureLoad> CTextInputPictureLoad::Begin(HWND notify, UINT message) {
    std::shared_ptr<CTextInputPictureLoad> load(new CTextInputPictureLoad);
    RunOnWorkerThenPost(
        [load] {
            CLayerTextInputSetting::PictureSet pictures = CLayerTextInputSetting::LoadPictureSet();
            CSingleLock lock(&load->m_lock, TRUE);
            load->m_pictures = std::move(pictures);
            load->m_done = true;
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
    return m_done ? m_pictures : CLayerTextInputSetting::PictureSet();
}
