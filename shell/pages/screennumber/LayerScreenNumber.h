// CLayerScreenNumber: a small layered window that shows a screen's number in large
// glowing digits on that screen, so the user can tell the TV screens apart while
// choosing one. The main dialog makes one per free TV screen and destroys them when
// the choice is made.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "classlib/String.h"
#include "layereddlg/QVWizetDlg.h"
#include "screennumber/ScreenNumberPlacement.h"

// The number drawn into a bitmap of its window's size on that screen (safe on any
// thread); null when GDI+ fails, no digits with a face GDI+ does not know.
std::unique_ptr<Gdiplus::Bitmap> RenderScreenNumber(const RECT& screen, int number, const CString& face);

class CLayerScreenNumber : public CQVWizetDlg {
public:
    // The bare popup template every layer of the program is created from.
    static constexpr UINT kTemplateId = 129;

    // drawnAhead: the number's picture when it was drawn before (RenderScreenNumber with
    // the same screen, number and face); the layer draws its own without it.
    CLayerScreenNumber(const RECT& screen, int number, LPCWSTR fontFace,
                       std::shared_ptr<Gdiplus::Bitmap> drawnAhead = nullptr);
    ~CLayerScreenNumber() override;

    // Creates the window (no parent); OnInitDialog places it on the screen.
    BOOL Create() { return CQVWizetDlg::Create(kTemplateId, nullptr); }

    BOOL OnInitDialog() override;
    void DrawContent(CDC* pDC) override;

    int GetNumber() const { return m_nNumber; }
    float GetFontSize() const { return m_fFontSize; }

private:
    RECT m_rcTarget;
    int m_nNumber;
    CString m_strFace;
    float m_fFontSize = 0;
    std::shared_ptr<Gdiplus::Bitmap> m_pImage;
    bool m_bRendered = false;
};
