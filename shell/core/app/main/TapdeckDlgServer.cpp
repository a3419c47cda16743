// The main dialog as the item server of its items, bars, pages and detail views.
#include "TapdeckDlg.h"

#include <memory>

#include "FlagPicture.h"
#include "classlib/DibSurface.h"
#include "classlib/Gdi.h"
#include "fontcache/FontCache.h"
#include "imagecache/ImageCache.h"
#include "imghelper/GdipImgHelper.h"
#include "language/FlagImages.h"
#include "language/LanguageSet.h"
#include "language/Languages.h"
#include "sysutil/Folders.h"
#include "sysutil/RegistryRead.h"

// Answers requests for scales, strings, the locale and drawing from the dialog's image cache, font
// cache and language set, and passes detail views and commands on to the dialog's own registry and
// command handler. A missing cache or language set gives a fallback: scale 1.0, a null string,
// locale 0, or false from the image and outline text drawing. The drawing methods paint into the
// caller's device context. Closing a view is only posted, so the call returns before the view is
// hidden, and its result tells only whether the message was queued.
BOOL STDMETHODCALLTYPE CTapdeckDlg::CloseDetailView(IUnknown*, LPCWSTR, BOOL, INT_PTR, INT_PTR) {
    // The closing view's text and item are not needed to hide it; a window message
    // carries no pointer the dialog would have to trust.
    return PostMessage(WM_INT_HIDE, 0, 0);
}

void STDMETHODCALLTYPE CTapdeckDlg::RegisterDetailView(REFGUID id, IPalmoItemDetail* view) {
    m_detailViews.Register(id, view);
}

BOOL STDMETHODCALLTYPE CTapdeckDlg::GetDetailView(REFGUID id, IPalmoItemDetail** view) {
    return m_detailViews.Get(id, view);
}

double STDMETHODCALLTYPE CTapdeckDlg::GetUiScale(bool large) {
    if (!m_pImageCache) return 1.0;
    return large ? m_pImageCache->GetHdScale() : m_pImageCache->GetStandardScale();
}

LPCWSTR STDMETHODCALLTYPE CTapdeckDlg::GetLanguageString(int id) {
    if (!m_pLanguage || !m_pLanguage->GetStringTable()) return nullptr;
    return m_pLanguage->GetStringTable()->GetText(id);
}

LCID STDMETHODCALLTYPE CTapdeckDlg::GetLanguageId() {
    if (!m_pLanguage) return 0;
    const LanguageInfo* info = GetLanguageInfo(m_pLanguage->GetIndex());
    return info ? info->locale : 0;
}

// The picture is drawn from the context's origin, so a caller wanting it elsewhere must move the
// origin first. The last argument has no effect.
bool STDMETHODCALLTYPE CTapdeckDlg::DrawImage(int imageId, HDC dc, int width, int height, int) {
    if (!m_pImageCache || !dc) return false;
    CGdipImgHelper* image = m_pImageCache->GetImageSized(imageId, width, height);
    if (!image) return false;
    CBorrowedDC target(dc);
    image->Draw(&target, 0, 0, width, height);
    return true;
}

bool STDMETHODCALLTYPE CTapdeckDlg::DrawFlagImage(LPCWSTR countryCode, HDC dc, int width, int height) {
    const LPCWSTR name = GetFlagImageName(countryCode);
    // A country code without a flag ends here, before the registry is read for the install folder.
    if (!name || !*name || !dc) return false;
    const CString folder =
        ReadRegistryString(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe", L"Path");
    const CString path = folder + L"\\Img\\Flag\\" + name;
    return DrawFlagPicture(m_pImageCache, path, dc, width, height);
}

bool STDMETHODCALLTYPE CTapdeckDlg::DrawOutlineText(LPCWSTR text, HDC dc, int width, int height) {
    if (!m_pFontCache) return false;
    // From here on the result is true even when nothing gets drawn; false means only that there is
    // no font cache.
    if (!text || !dc) return true;
    auto graphics = CSurfaceGraphics::FromDC(dc);
    if (!graphics || !graphics->IsOk()) return true;
    // White text with a half-transparent black outline, 40 pixels at the HD scale,
    // centred in the upper 60 % of the area.
    const float size = static_cast<float>(40.0 * GetUiScale(true));
    Gdiplus::FontFamily family(m_pFontCache->GetFaceName());
    // The fallback family belongs to GDI+ and must not be deleted.
    const Gdiplus::FontFamily* useFamily = family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif();
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // With a height of 200 the box is 120 high, so the text is centred at y = 60.
    const Gdiplus::RectF box(0, 0, static_cast<float>(width), static_cast<float>(static_cast<unsigned>(height) * 0.6));
    Gdiplus::GraphicsPath path;
    path.AddString(text, -1, useFamily, Gdiplus::FontStyleBold, size, box, &format);
    (*graphics)->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen outline(Gdiplus::Color(175, 0, 0, 0), 2.0f);
    outline.SetLineJoin(Gdiplus::LineJoinRound);
    (*graphics)->DrawPath(&outline, &path);
    // The fill has to follow the outline: the 2 pixel pen straddles the glyph edge, and the white
    // covers its inner half, leaving about 1 pixel outside.
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, 255, 255, 255));
    (*graphics)->FillPath(&fill, &path);
    return true;
}

int STDMETHODCALLTYPE CTapdeckDlg::SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam, bool post) {
    return DoCommand(message, wParam, lParam, post, sender);
}
