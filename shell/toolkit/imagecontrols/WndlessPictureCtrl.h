// CWndlessPictureCtrl: a list of pictures drawn in order, each from the image cache
// by id or from a picture of its own, over the whole control or into a design-unit
// rectangle. Its subclass, the message control, draws a fixed panel instead.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/Sync.h"
#include "imghelper/GdipImgHelper.h"
#include "windowless/WindowlessControlFUI.h"

class CWndlessPictureCtrl : public CWindowlessControlFUI {
public:
    CWndlessPictureCtrl() = default;
    ~CWndlessPictureCtrl() override = default;

    // imageId -1: none. image: owned from now on and drawn instead of the id. An
    // empty rectangle stretches the picture over the whole control.
    void AddPicture(int imageId, CGdipImgHelper* image, const RECT& designRect, BOOL visible);
    size_t GetPictureCount() const { return m_entries.size(); }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;

protected:
    // A design rectangle at the layout scale and the given picture factors, halves
    // up, moved by the origin.
    RECT PlaceRect(const RECT& design, POINT origin, double factorX, double factorY) const;

private:
    struct Entry {
        int imageId;
        std::unique_ptr<CGdipImgHelper> image;
        RECT rect;
        BOOL visible;
    };
    std::vector<Entry> m_entries;
    CCriticalSection m_pictureLock;
};
