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

// Where the number goes on a screen: a square about half the screen's height, 70 %
// across and 20 % down; the font is 40 % of the screen's height.
struct ScreenNumberPlacement {
    RECT window;
    float fontSize;
};
ScreenNumberPlacement PlaceScreenNumber(const RECT& screen);

class CLayerScreenNumber : public CQVWizetDlg {
public:
    // The bare popup template every layer of the program is created from.
    static constexpr UINT kTemplateId = 129;

    CLayerScreenNumber(const RECT& screen, int number, LPCWSTR fontFace);
    ~CLayerScreenNumber() override;

    // Creates the window (no parent); OnInitDialog places it on the screen.
    BOOL Create() { return CQVWizetDlg::Create(kTemplateId, nullptr); }

    BOOL OnInitDialog() override;
    void DrawContent(CDC* pDC) override;

    int GetNumber() const { return m_nNumber; }
    float GetFontSize() const { return m_fFontSize; }

private:
    // The number drawn once into a bitmap of the window's size; null when GDI+ fails.
    std::unique_ptr<Gdiplus::Bitmap> RenderNumber() const;

    RECT m_rcTarget;
    int m_nNumber;
    CString m_strFace;
    float m_fFontSize = 0;
    std::unique_ptr<Gdiplus::Bitmap> m_pImage;
    bool m_bRendered = false;
};
