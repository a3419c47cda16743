// CWndlessTextCtrl: a text label rendered once into a cached picture in one of the
// font cache's styles and rebuilt lazily when its text or layout changes. The style's
// size follows the control's layout scale, like the box the text is fitted into.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/String.h"
#include "fontcache/FontCache.h"
#include "textrender/TextRenderRecord.h"
#include "windowless/WindowlessControlFUI.h"

class CWndlessTextCtrl : public CWindowlessControlFUI {
public:
    CWndlessTextCtrl();
    ~CWndlessTextCtrl() override = default;

    // A new text (compared case-sensitively) makes the font cache's next font white
    // and clears the cache, so that the label's style comes out white, and lays the
    // label out again. The label is not the control's caption.
    void SetText(const wchar_t* text);
    const CString& GetText() const { return m_strText; }
    // The picture of the last rebuild, or null.
    CTextRenderRecord* GetTextRecord() const { return m_pTextRecord.get(); }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;
    void UpdateLayout() override { m_bDirty = TRUE; }

    CFontCache* m_pFontCache = nullptr;
    // 0, 1 and 2 render fitted, 3 squeezed; any other value keeps the last rendering.
    int m_nRenderMode = 0;
    int m_nFontStyle = 1118;
    UINT m_nFormatFlags = DT_CENTER;

private:
    void Rebuild();

    std::unique_ptr<CTextRenderRecord> m_pTextRecord;
    CString m_strText;
    BOOL m_bDirty = FALSE;
};
