/*
 * Keeps up to four pictures and a pointer to the one that is drawn now. SetImages loads them, the
 * mouse and SetEnabledLook move the pointer, and Draw paints that picture with the caption over
 * it. A look changed by the mouse is not painted at once: a message posted to the parent asks for
 * the redraw.
 */
#include "framework/widgets/QVWizetButton.h"

#include "framework/wizetdlg/QVWizetDlg.h"

namespace wizet {

std::unique_ptr<CGdipImgHelper> LoadPngResource(UINT id) {
    if (id == 0) return nullptr;
    auto image = std::make_unique<CGdipImgHelper>();
    image->LoadFromResource(id, L"PNG");  // a failed one stays and draws nothing
    return image;
}

CQVWizetButton::~CQVWizetButton() = default;

void CQVWizetButton::SetImages(UINT normalId, UINT pressedId, UINT hoverId, UINT disabledId) {
    // Loading frees the old pictures, so the pointer must not go on pointing at one of them.
    m_pCurrent = nullptr;
    m_pNormal = LoadPngResource(normalId);
    m_pPressed = LoadPngResource(pressedId);
    m_pHover = LoadPngResource(hoverId);
    m_pDisabled = LoadPngResource(disabledId);
    m_pCurrent = m_pNormal.get();
}

void CQVWizetButton::SetEnabledLook(BOOL enabled) {
    m_bEnabled = enabled;
    CGdipImgHelper* look = enabled ? m_pNormal.get() : m_pDisabled.get();
    if (look) {
        m_pCurrent = look;
        // Replaces any colour and alpha set earlier through SetTextColor.
        m_caption.SetTextColor(enabled ? kEnabledCaptionColour : kDisabledCaptionColour, 255);
    }
    if (IsWindow()) EnableWindow(enabled);
}

void CQVWizetButton::SetZoom(int percent) {
    m_nZoom = percent;
    m_caption.SetZoom(percent);
}

void CQVWizetButton::Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) {
    if (!m_pCurrent) return;  // no look, no caption either
    m_pCurrent->m_colorKey = CGdipImgHelper::kNoColorKey;
    m_pCurrent->m_nAlpha = alpha;
    m_pCurrent->Draw(dc, x, y, width, height);
    m_caption.Draw(dc, x, y, width, height, alpha);
}

void CQVWizetButton::PostRedraw() {
    HWND parent = GetParent();
    // Posted, not sent, so the mouse message is finished before the parent redraws.
    if (parent) ::PostMessageW(parent, WM_WIZET_REDRAW, 0, 0);
}

void CQVWizetButton::ShowLook(CGdipImgHelper* image) {
    if (image == m_pCurrent) return;
    m_pCurrent = image;
    PostRedraw();
}

void CQVWizetButton::OnMouseEnter() {
    if (!m_bEnabled) return;
    m_bHovered = TRUE;
    ::SetCursor(::LoadCursorW(nullptr, m_cursor));
    if (m_pHover) {
        m_pCurrent = m_pHover.get();
        PostRedraw();
    }
}

void CQVWizetButton::OnMouseLeave() {
    if (!m_bEnabled) return;
    m_bHovered = FALSE;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    if (m_pHover || m_pPressed) {
        m_pCurrent = m_pNormal.get();
        PostRedraw();
    }
}

LRESULT CQVWizetButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        return TRUE;  // the cursor set on hover stays
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Returning before the base class keeps a disabled button from starting a click.
        if (!m_bEnabled) return 0;
        if (m_pPressed) ShowLook(m_pPressed.get());
        break;
    case WM_LBUTTONUP:
        if (!m_bEnabled) return 0;
        if (m_pPressed) {
            RECT client = {};
            GetClientRect(&client);
            // The coordinates are signed: during capture the pointer can be left of or above the
            // button, and 0xFFFB has to read as -5, not 65531.
            const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (!::PtInRect(&client, at)) ShowLook(m_pNormal.get());
            else if (m_pHover) ShowLook(m_pHover.get());
        }
        break;
    default:
        break;
    }
    return CTrackControl::WindowProc(message, wParam, lParam);
}

}  // namespace wizet
