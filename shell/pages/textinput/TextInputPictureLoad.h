// CTextInputPictureLoad: the text-input page's pictures decoded on a worker, ready
// before the page is made. Decoding them took most of the page's making (hundreds of
// milliseconds on a busy machine, on the interface thread): the main program decodes
// them once, while the keyboard program starts, and gives them to every page it makes.
// The decoding counts as GDI+ work (imghelper/GdiplusWork.h) until its pictures are
// stored or freed.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Sync.h"
#include "textinput/LayerTextInputSetting.h"

class CTextInputPictureLoad {
public:
    // Decodes on a worker; message is posted to notify when it is done.
    static std::shared_ptr<CTextInputPictureLoad> Begin(HWND notify, UINT message);

    bool Done() const;
    // The pictures once Done (none before).
    CLayerTextInputSetting::PictureSet Pictures() const;

    CTextInputPictureLoad(const CTextInputPictureLoad&) = delete;
    CTextInputPictureLoad& operator=(const CTextInputPictureLoad&) = delete;

private:
    CTextInputPictureLoad() = default;

    mutable CCriticalSection m_lock;
    bool m_done = false;
    CLayerTextInputSetting::PictureSet m_pictures;
};
