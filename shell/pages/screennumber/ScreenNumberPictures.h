// CScreenNumberPictures: the screen numbers' glowing digits drawn on a worker ahead of
// the display setting that shows them. Drawing a number's glow takes tens of
// milliseconds a screen: done when a tap opened the setting, it held the tap's answer
// up for a tenth of a second with four screens. The main dialog starts one of these
// whenever the free screens or the face change; the setting's layers take the
// pictures it has drawn and draw the rest themselves.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "classlib/String.h"
#include "classlib/Sync.h"

class CScreenNumberPictures {
public:
    struct Screen {
        RECT rect;
        int number;
    };

    // Draws each screen's number with the face on a worker, in order.
    static std::shared_ptr<CScreenNumberPictures> Begin(std::vector<Screen> screens, const CString& face);

    CScreenNumberPictures(const CScreenNumberPictures&) = delete;
    CScreenNumberPictures& operator=(const CScreenNumberPictures&) = delete;

    // Whether these are the screens and the face it draws for.
    bool IsFor(const std::vector<Screen>& screens, const CString& face) const;
    // The picture drawn for the screen, number and face; null when it is not drawn
    // (yet), or for other screens or another face.
    std::shared_ptr<Gdiplus::Bitmap> Find(const RECT& screen, int number, const CString& face) const;
    bool Finished() const;

private:
    CScreenNumberPictures(std::vector<Screen> screens, const CString& face);
    void Run();

    const std::vector<Screen> m_screens;
    const CString m_face;
    mutable CCriticalSection m_lock;  // guards the two below
    std::vector<std::shared_ptr<Gdiplus::Bitmap>> m_pictures;  // by screen, once drawn
    bool m_finished = false;
};
