// CQVWizetButton: a skinned push button. Its look is one of four PNG pictures
// (normal, hover, pressed, disabled) stretched over its layer with an optional
// caption; the mouse switches between them and asks the dialog to redraw. Clicks
// reach the dialog as ordinary BN_CLICKED notifications of the button class.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/drawing/GdipImgHelper.h"
#include "framework/widgets/TrackControl.h"
#include "framework/widgets/WizetCaption.h"
#include "framework/wizetdlg/QVWizetLayer.h"

namespace wizet {

constexpr COLORREF kEnabledCaptionColour = RGB(255, 255, 255);
constexpr COLORREF kDisabledCaptionColour = RGB(128, 128, 128);

class CQVWizetButton : public CTrackControl, public IWizetLayerDrawable {
public:
    CQVWizetButton() = default;
    ~CQVWizetButton() override;

    // Subclasses the dialog's item of this id (a BUTTON control).
    BOOL SubclassDlgItem(UINT id, CWnd* parent) { return SubclassWindow(::GetDlgItem(parent->m_hWnd, id)); }

    // The four looks by PNG resource id, 0 for none; the normal one becomes current.
    void SetImages(UINT normalId, UINT pressedId, UINT hoverId, UINT disabledId);
    // The caption is the button window's text as well, so that screen readers (and
    // other programs) can read what the skinned dialog shows.
    void SetText(LPCSTR text) {
        m_caption.SetText(text);
        ShareText();
    }
    void SetText(LPCWSTR text) {
        m_caption.SetText(text);
        ShareText();
    }
    void SetFont(LPCSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout) {
        m_caption.SetFontAnsi(face, size, bold, italic, underline, strikeout);
    }
    void SetFontWide(LPCWSTR face, float size, BOOL bold, BOOL italic, BOOL underline, BOOL strikeout) {
        m_caption.SetFont(face, size, bold, italic, underline, strikeout);
    }
    void SetTextColor(COLORREF colour, int alpha) { m_caption.SetTextColor(colour, alpha); }
    // Enabled: the normal look with a white caption; disabled: the disabled look
    // with a grey one. The look changes only when its picture exists; the window is
    // enabled or disabled in any case.
    void SetEnabledLook(BOOL enabled);

    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) override;
    void SetZoom(int percent) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CGdipImgHelper* GetCurrentImage() const { return m_pCurrent; }
    CGdipImgHelper* GetNormalImage() const { return m_pNormal.get(); }
    CGdipImgHelper* GetHoverImage() const { return m_pHover.get(); }
    CGdipImgHelper* GetPressedImage() const { return m_pPressed.get(); }
    CGdipImgHelper* GetDisabledImage() const { return m_pDisabled.get(); }
    CWizetCaption& Caption() { return m_caption; }
    BOOL IsEnabledLook() const { return m_bEnabled; }
    BOOL IsHovered() const { return m_bHovered; }

    int m_nZoom = 100;
    LPCWSTR m_cursor = IDC_HAND;  // shown while hovered

protected:
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Makes the picture current; posts a redraw to the parent when it changed.
    void ShowLook(CGdipImgHelper* image);
    void PostRedraw();
    void ShareText() {
        if (m_hWnd) ::SetWindowTextW(m_hWnd, m_caption.GetText());
    }

    std::unique_ptr<CGdipImgHelper> m_pNormal, m_pPressed, m_pHover, m_pDisabled;
    CGdipImgHelper* m_pCurrent = nullptr;  // one of the four
    BOOL m_bHovered = FALSE;
    BOOL m_bEnabled = TRUE;
    CWizetCaption m_caption;
};

// A picture of the program's PNG resource, or null for id 0.
std::unique_ptr<CGdipImgHelper> LoadPngResource(UINT id);

}  // namespace wizet
