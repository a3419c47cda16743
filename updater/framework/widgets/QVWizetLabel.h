// CQVWizetLabel: a skinned text of a dialog (a static item drawn by its dialog).
#pragma once

#include <windows.h>

#include "classlib/Window.h"
#include "framework/widgets/WizetCaption.h"
#include "framework/wizetdlg/QVWizetLayer.h"

namespace wizet {

class CQVWizetLabel : public CWnd, public IWizetLayerDrawable {
public:
    BOOL SubclassDlgItem(UINT id, CWnd* parent) { return SubclassWindow(::GetDlgItem(parent->m_hWnd, id)); }

    // The text is the control window's text as well, so that screen readers (and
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
    const CString& GetText() const { return m_caption.GetText(); }

    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) override {
        m_caption.Draw(dc, x, y, width, height, alpha);
    }
    void SetZoom(int percent) override {
        m_nZoom = percent;
        m_caption.SetZoom(percent);
    }

    CWizetCaption& Caption() { return m_caption; }
    int m_nZoom = 100;
    // Layout of the text (DT_ flags, DT_VCENTER | DT_SINGLELINE by default) and its
    // mode (plain or fitted to the width).
    void SetTextFormat(UINT flags) { m_caption.m_nTextFormat = flags; }
    void SetTextMode(int mode) { m_caption.m_nTextMode = mode; }

private:
    void ShareText() {
        if (m_hWnd) ::SetWindowTextW(m_hWnd, m_caption.GetText());
    }

    CWizetCaption m_caption;
};

}  // namespace wizet
