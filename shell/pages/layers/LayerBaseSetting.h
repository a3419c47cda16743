// CLayerBaseSetting: the base of every page laid over the touch monitor (bars,
// icon rows, the wheel page, the text-input page, the information panel, the
// remote-control page, the touch pad). A layered pseudo-child placed relative to
// the main dialog; it never takes mouse or keyboard input itself: the main dialog
// hands it the user's touches through OnTouch. A layer never closes itself: it
// posts WM_INT_BAR_CHOICE to its owner, which destroys it.
//
// Opening, by the owner: construct (layer rectangle = the owner's window
// rectangle), Create(IDD_LAYER_SETTING, owner), set m_rcLayer again and clear
// m_bSnapToWorkArea, show (SW_SHOWNA), EnableWindow(FALSE), SetZOrderMode(1), Redraw.
#pragma once

#include <windows.h>

#include "classlib/Rounding.h"
#include "classlib/String.h"
#include "pseudochild/PseudoChildDlg.h"

class CImageCache;
class CFontCache;

// Frame styles; every layer of the program is plain.
enum : int { kLayerStylePlain = 4 };

class CLayerBaseSetting : public CQVWizetDlgPseudoChild {
public:
    CLayerBaseSetting(UINT templateId, LPCWSTR title, const RECT& layerRect, CWnd* parent,
                      int style = kLayerStylePlain);
    ~CLayerBaseSetting() override = default;

    // Base size = the layer rectangle's size, caption and modal frame removed,
    // content centred in the layer rectangle and the window placed there.
    BOOL OnInitDialog() override;
    void DrawContent(CDC* dc) override;

    // A touch in the owner's client coordinates: phase 0 down, 1 move, 2 up; the
    // owner's gesture code; the motion since the last record and its velocity.
    virtual void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy);
    virtual int Reserved1() { return 0; }
    virtual int Reserved2() { return 1; }
    // Key navigation; nothing delivers keys to layers in this program.
    virtual void EnableKeyInput(int) {}
    virtual int OnKeyInput(int, int) { return 0; }

    int GetKindCode() const { return m_nKindCode; }
    const RECT& GetContentRect() const { return m_rcContent; }
    // UI scale of the bars and panels (monitor height / 1080), 1.0 without an image cache.
    double GetHdScale() const;
    // Posts WM_INT_BAR_CHOICE (kind code, lParam) to the parent window.
    void PostChoice(LPARAM lParam) const;

    RECT m_rcLayer;

protected:
    HWND OwnerHwnd() const { return m_pOwnerWnd ? m_pOwnerWnd->m_hWnd : nullptr; }

    CWnd* m_pOwnerWnd;
    int m_nKindCode = 0;
    int m_nStyle;
    CString m_strTitle;
    CImageCache* m_pImageCache;
    CFontCache* m_pFontCache;
    RECT m_rcContent = {0, 0, 0, 0};
    int m_bKeyInput = 0;
};

// value x scale, rounded half up as every design size of the pages.
inline int ScaleDesign(double value, double scale) { return RoundHalfUp(value * scale); }
