/*
 * Runs a panel whose text is typed by a separate keyboard program, reached through a proxy.
 * Creating the window loads the pictures and lays out the parts; Initialize then registers the
 * field's rectangle with the proxy and reports the page's window. A button release and a
 * confirmation message both end in Commit, which fetches the text through the proxy and passes it
 * to the sink. Drawing and touch work from page-relative rectangles scaled by the same factor.
 */
#include "textinput/LayerTextInputSetting.h"

#include "classlib/DibSurface.h"
#include "classlib/Rounding.h"
#include "dll/Cdll.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerMaker.h"
#include "layers/LayerTemplate.h"
#include "pictures/PictureDecode.h"

const WCHAR CLayerTextInputSetting::kPictureFolder[] = L"ImgHD\\Settings\\TextInput";

namespace {

// The order must match the Picture enum, since LoadPictureSet stores file i at index i: the fourth
// name, Input_Short.png, becomes kInputShort (3).
const WCHAR* const kPictureFiles[CLayerTextInputSetting::kPictureCount] = {
    L"Input_Background.png", L"Input2_Background.png", L"Input.png",         L"Input_Short.png",
    L"Btn_Plus_Normal.png",  L"Btn_Plus_Over.png",     L"TextInput.png",     L"TextInput_Over.png",
    L"TextTitle.png",        L"TextTitle_Over.png",    L"TextUrl.png",       L"TextUrl_Over.png",
    L"TextSearch.png",       L"TextSearch_Over.png",
};

// The parts' slots in the rectangle table.
enum { kPartBackground = 0, kPartLabel = 1, kPartField = 2, kPartPlus = 3 };
// The keyboard program is told to post its events to the page.
constexpr LPARAM kRequestPostEvents = 2024;

}  // namespace

CLayerTextInputSetting::CLayerTextInputSetting(const RECT& layerRect, ITextInputEvent* sink, CWnd* parent)
    : CLayerBaseSetting(IDD_LAYER_SETTING_OLD, L"TextInput", layerRect, parent), m_pSink(sink) {
    m_nKindCode = kBarChoiceTextInputPage;
    if (m_pSink) m_pSink->AddRef();
}

CLayerTextInputSetting::~CLayerTextInputSetting() {
    if (m_pSink) m_pSink->Release();
    if (m_pProxy) m_pProxy->Release();
}

BOOL CLayerTextInputSetting::OnInitDialog() {
    CLayerBaseSetting::OnInitDialog();
    // Pictures come before the layout because ComputeParts takes the panel's height from the
    // background picture.
    if (!m_bPicturesGiven) m_pictures = LoadPictureSet();
    ComputeParts();
    return TRUE;
}

void CLayerTextInputSetting::SetTextInputMgr(ITextInputMgr* proxy) {
    // Adding the new reference before dropping the old one keeps the proxy alive when the same one
    // is set again. Null just detaches the page.
    if (proxy) proxy->AddRef();
    if (m_pProxy) m_pProxy->Release();
    m_pProxy = proxy;
}

CString CLayerTextInputSetting::PictureFolder() {
    // Beside the program, wherever it was started from: a picture from the current
    // folder could be anyone's.
    return Cdll::ModuleFolder() + kPictureFolder;
}

CLayerTextInputSetting::PictureSet CLayerTextInputSetting::LoadPictureSet() {
    PictureSet pictures;
    const CString folder = PictureFolder();
    for (int i = 0; i < kPictureCount; ++i) {
        const CString path = folder + L"\\" + kPictureFiles[i];
        std::shared_ptr<Gdiplus::Image> picture(LoadBoundedPicture(path).release());
        // A picture that does not load, or is too large to decode, is simply not drawn.
        if (picture && picture->GetWidth() > 0) pictures[static_cast<size_t>(i)] = picture;
    }
    return pictures;
}

void CLayerTextInputSetting::SetPictures(const PictureSet& pictures) {
    m_pictures = pictures;
    // Set even if some pictures are null, so OnInitDialog does not decode them again.
    m_bPicturesGiven = true;
}

void CLayerTextInputSetting::ComputeParts() {
    m_dScale = GetHdScale();
    const float s = static_cast<float>(m_dScale);
    const float width = static_cast<float>(m_rcLayer.right - m_rcLayer.left);
    const float backgroundHeight = m_pictures[kBackground] ? m_pictures[kBackground]->GetHeight() * s : 0.0f;
    m_parts[kPartBackground] = {0, 0, width, backgroundHeight};
    m_parts[kPartLabel] = {7 * s, -3 * s, 222 * s, 130 * s};
    // The field takes what the fixed-width label and plus button leave. For a layer 1920 wide at
    // scale 1 it starts at 226 and is 1920 - 154 - 226 = 1540 wide, ending at 1766, 3 past the
    // plus button's left edge at 1763.
    m_parts[kPartField] = {226 * s, 20 * s, width - 154 * s - 226 * s, 84 * s};
    m_parts[kPartPlus] = {width - 157 * s, -3 * s, 150 * s, 130 * s};
}

void CLayerTextInputSetting::Initialize() {
    const double s = m_dScale;
    const Part& field = m_parts[kPartField];
    RECT key;
    // The parts are relative to the page, so the layer's origin is added, and the key is inset
    // from the field's edges. With the layer at (0, 100), 1920 wide at scale 1, the key is left
    // 232, top 138, right 1756, bottom 186.
    key.left = TruncateTowardZero(m_rcLayer.left + field.x + 6 * s);
    key.top = TruncateTowardZero(m_rcLayer.top + field.y + 18 * s);
    key.right = TruncateTowardZero(m_rcLayer.left + field.x + field.width - 10 * s);
    key.bottom = TruncateTowardZero(m_rcLayer.top + field.y + field.height - 18 * s);

    const LPARAM page = reinterpret_cast<LPARAM>(m_hWnd);
    if (m_pProxy) {
        m_pProxy->SendRequest(page, static_cast<WPARAM>(kRequestPostEvents));
        m_nKeyId[0] = m_pProxy->AddKeyRect(key);
        m_pProxy->PostKeyState(m_nKeyId[0], 1);
    }
    m_nHeight = m_nBaseHeight = static_cast<int>(m_parts[kPartBackground].height);
    m_nWidth = m_nBaseWidth = m_rcLayer.right - m_rcLayer.left;
    if (m_pProxy) m_pProxy->Show(1);
    SetWindowPos(nullptr, m_rcLayer.left, m_rcLayer.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    RedrawNowOrWhenShown();  // a page still hidden is drawn as it shows
    if (m_pProxy) {
        // The offset is the panel's lower edge, in pixels from the page's top.
        m_pProxy->SetOffset(static_cast<int>(m_parts[kPartBackground].y + m_parts[kPartBackground].height));
        m_pProxy->PostWindowHandle(page);
    }
}

bool CLayerTextInputSetting::OpenHooked(CWnd* dialog, ITextInputMgr* proxy) {
    // On failure the proxy has not been taken, so the page holds no reference to it. Initialize
    // has to follow both steps, as it sends the window handle through the proxy.
    if (!OpenLayer(this, dialog, m_rcLayer, false)) return false;
    SetTextInputMgr(proxy);
    Initialize();
    PresentLayer(this, true);
    return true;
}

void CLayerTextInputSetting::OnWindowPosChanged(WINDOWPOS* pos) {
    CLayerBaseSetting::OnWindowPosChanged(pos);
    // The keyboard program follows the page's window.
    if (m_pProxy && m_hWnd) m_pProxy->PostWindowHandle(reinterpret_cast<LPARAM>(m_hWnd));
}

void CLayerTextInputSetting::DrawPicture(Gdiplus::Graphics& g, Picture picture, const Part& part) const {
    if (m_pictures[picture]) g.DrawImage(m_pictures[picture].get(), Gdiplus::RectF(part.x, part.y, part.width, part.height));
}

void CLayerTextInputSetting::DrawContent(CDC* dc) {
    // Without the background nothing is drawn at all, even if the other pictures loaded; the
    // panel's height is then 0 too.
    if (!m_pictures[kBackground] || !dc) return;
    auto graphics = CSurfaceGraphics::FromDC(dc->GetSafeHdc());
    if (!graphics) return;
    Gdiplus::Graphics& g = graphics->Get();
    DrawPicture(g, kBackground, m_parts[kPartBackground]);
    DrawPicture(g, kLabelText, m_parts[kPartLabel]);
    DrawPicture(g, kInputShort, m_parts[kPartField]);
    DrawPicture(g, m_bPressed[0] ? kPlusOver : kPlusNormal, m_parts[kPartPlus]);
}

bool CLayerTextInputSetting::Contains(const Part& part, int x, int y) {
    // Right and lower edges are outside: a part at x 1763, 150 wide, contains 1912 but not 1913.
    return x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
}

void CLayerTextInputSetting::OnTouch(int x, int y, int phase, int, int, int, double, double) {
    const float s = static_cast<float>(m_dScale);
    const float width = static_cast<float>(m_rcLayer.right - m_rcLayer.left);
    // This area overlaps the plus button, which is tested first and wins. At scale 1 the plus
    // button covers y from -3 to 127 and this one from 90 to 220, so y 100 presses the plus button
    // and y 150 this one.
    const Part secondButton = {width - 157 * s, 90 * s, 150 * s, 130 * s};
    if (phase == 0) {
        if (Contains(m_parts[kPartPlus], x, y)) {
            m_bPressed[0] = 1;
            Redraw(FALSE, FALSE, 0);
        } else if (Contains(secondButton, x, y)) {
            m_bPressed[1] = 1;
            Redraw(FALSE, FALSE, 0);
        }
    } else if (phase == 2) {
        // Where the touch is released does not matter: a press begun on either button commits.
        // Commit redraws by itself, hence the return.
        if (m_bPressed[0] || m_bPressed[1]) {
            m_bPressed[0] = m_bPressed[1] = 0;
            Commit(kFromPlusButton);
            return;
        }
        Redraw(FALSE, FALSE, 0);
    }
}

void CLayerTextInputSetting::Commit(CommitSource source) {
    if (m_pProxy) {
        // The returned string is ours to free, after it has been copied; a null one counts as
        // empty, and SysFreeString accepts null. Empty text is not sent to ReplaceText, but the
        // sink is still told.
        BSTR text = m_pProxy->GetText(m_nKeyId[0]);
        m_strText[0] = text ? text : L"";
        SysFreeString(text);
        if (!m_strText[0].IsEmpty()) m_pProxy->ReplaceText(m_strText[0]);
    }
    if (m_pSink) m_pSink->OnTextInput(source, m_strText[0], m_strText[1]);
    Redraw(FALSE, FALSE, 0);
}

BOOL CLayerTextInputSetting::PreTranslateMessage(MSG* msg) {
    // Only messages taken from the queue pass through here, so the events have to be posted, not
    // sent. Unknown event codes are swallowed as well.
    if (msg->hwnd == m_hWnd && msg->message == WM_INT_TEXTINPUT_EVENT) {
        const HWND owner = OwnerHwnd();
        switch (static_cast<int>(msg->wParam)) {
        case kTextInputConfirmed:
            Commit(kFromProgram);
            break;
        case kTextInputClose:
            if (owner) ::PostMessageW(owner, WM_INT_BAR_CHOICE, kBarChoiceTextInputPage, 1);
            break;
        case kTextInputSwitchPage:
            if (owner) ::PostMessageW(owner, WM_INT_SWITCH_PAGE, static_cast<WPARAM>(msg->lParam), 0);
            break;
        default:
            break;
        }
        return TRUE;
    }
    // Esc and Enter must not end the page as they would end a dialog.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    return CLayerBaseSetting::PreTranslateMessage(msg);
}
