#include "calibration/DetailViewCalibration.h"

#include "dialflip/WndlessDialFlipCtrl.h"
#include "surface/FillRectOpaque.h"
#include "surface/MemDC.h"
#include "wheel/WheelMessages.h"

namespace {

constexpr WCHAR kEndOfCalibration[] = L"End Of Calibration";
// The ring shows three digits: one turn takes the value from 0 to the leave value.
constexpr int kWheelItemKind = 3;
constexpr double kWheelStartAngle = 270.0;  // 12 o'clock

}  // namespace

CDetailViewCalibration::CDetailViewCalibration(IPalmoItemServer* server, ICalibrationHost* owner)
    : CDetailViewBase(server), m_pOwner(owner), m_flow(this), m_pImageCache(CImageCache::Instance()) {}

CDetailViewCalibration::~CDetailViewCalibration() { DestroyControls(); }

HWND STDMETHODCALLTYPE CDetailViewCalibration::Open(HWND parent, int width, int height, IPalmoItemClient* item) {
    const HWND window = CDetailViewBase::Open(parent, width, height, item);
    if (!window) return nullptr;
    m_pImageCache = CImageCache::Instance();
    m_dScale = m_pServer ? m_pServer->GetUiScale(false) : 1.0;
    m_nSamplingDrawn = -1;
    m_flow.Start(m_pOwner);
    MakeControls();
    return window;
}

void STDMETHODCALLTYPE CDetailViewCalibration::Close(int flag) {
    // Timers first: nothing may sample or store once the page is going.
    m_flow.Stop();
    DestroyControls();
    CDetailViewBase::Close(flag);
}

void STDMETHODCALLTYPE CDetailViewCalibration::OnTouch(int x, int y, int phase, int, int, int, double, double) {
    m_flow.OnTouch(x, y, phase);
}

void CDetailViewCalibration::MakeControls() {
    DestroyControls();
    m_layout = LayoutCalibrationView(m_dScale);

    m_pWheel.reset(new CWndlessWheelCtrl(kWheelRingForm, kWheelItemKind, FALSE, 0));
    m_pWheel->Create(this, kWheelId, &m_focus, &m_layout.wheel);
    m_pWheel->SetScale(m_dScale, 1.0, 1.0);
    m_pWheel->SetRange(1.0, 1, 0, 1, kLeaveValue);
    m_pWheel->SetValue(kWheelStartAngle, 0);
    m_pWheel->StartInertia();

    m_pNumber.reset(new CWndlessNumFlipCtrl(3, m_layout.digits, kFirstDigitImage, this));
    m_pNumber->Create(this, kNumberId, &m_focus, &m_layout.number);
    m_pNumber->SetScale(m_dScale, 1.0, 1.0);
    // The digits flip to 000 on their own timer: each step must reach the page, or the
    // page keeps whatever half-turned digit it painted first.
    m_pNumber->SetNumberN(0, TRUE, TRUE);
}

void CDetailViewCalibration::DestroyControls() {
    // The controls' own timers stop with them.
    m_focus.RemoveAll();
    m_pWheel.reset();
    m_pNumber.reset();
}

void CDetailViewCalibration::StartTimer(int id, UINT periodMs) {
    if (IsWindow()) SetTimer(static_cast<UINT_PTR>(id), periodMs);
}

void CDetailViewCalibration::StopTimer(int id) {
    if (IsWindow()) KillTimer(static_cast<UINT_PTR>(id));
}

void CDetailViewCalibration::ShowNumber(int value) {
    if (m_pNumber) m_pNumber->SetNumberN(static_cast<unsigned>(value), TRUE, FALSE);
}

void CDetailViewCalibration::PassToWheel(int x, int y, BOOL lifted) {
    if (m_pWheel) m_pWheel->OnTouch(x, y, lifted);
}

void CDetailViewCalibration::AskToClose() {
    if (m_pServer) m_pServer->CloseDetailView(static_cast<IPalmoItemDetail*>(this), kEndOfCalibration, FALSE, 0, 0);
}

LRESULT CDetailViewCalibration::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // the page paints every pixel
    case WM_TIMER:
        // Every timer of the page is one-shot.
        KillTimer(wParam);
        m_flow.OnTimer(static_cast<int>(wParam));
        return 0;
    case WM_FLIP_REDRAW: RequestRedraw(); return 0;
    case WM_WHEEL_NOTIFY:
        if (((wParam >> 16) & 0xFFFF) == kWheelValueChanged && lParam == kLeaveValue) m_flow.Leave();
        return 0;
    default: return CDetailViewBase::WindowProc(message, wParam, lParam);
    }
}

void CDetailViewCalibration::OnPaint() {
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!dc) return;
    RECT client = {};
    GetClientRect(&client);
    POINT centre = {};
    int image = 0;
    bool shown = false;
    {
        CBorrowedDC target(dc);
        CMemDC page(&target);
        shown = DrawPage(&page, client, &centre, &image);
    }
    ::EndPaint(m_hWnd, &ps);
    ReportSamplingDrawn(shown, centre, image);
}

// Said once the screen has the picture, not when the flow asks for it: the picture of
// a target taking its samples can be gone within one burst of samples, and whoever
// watches the page needs to know it was painted.
void CDetailViewCalibration::ReportSamplingDrawn(bool shown, const POINT& centre, int image) {
    int drawn = -1;
    if (shown && image == kTargetSampling) {
        const std::vector<POINT>& targets = m_flow.GetTargets();
        for (size_t i = 0; i < targets.size() && drawn < 0; ++i)
            if (targets[i].x == centre.x && targets[i].y == centre.y) drawn = static_cast<int>(i);
    }
    if (drawn == m_nSamplingDrawn) return;
    m_nSamplingDrawn = drawn;
    if (drawn >= 0 && m_pOwner) m_pOwner->OnCalibrationEvent(CalibrationEvent::kSamplingDrawn, drawn);
}

BOOL STDMETHODCALLTYPE CDetailViewCalibration::Draw(IGuiDrawTarget* target) {
    if (!target) return FALSE;
    SIZE size = {};
    target->GetSize(&size);
    const HDC dc = target->GetDC();
    if (!dc) return FALSE;
    {
        CBorrowedDC borrowed(dc);
        DrawPage(&borrowed, RECT{0, 0, size.cx, size.cy});
    }
    target->ReleaseDC();
    return TRUE;
}

bool CDetailViewCalibration::DrawPage(CDC* dc, const RECT& area, POINT* centre, int* image) {
    FillRectOpaque(dc, RGB(0, 0, 0), &area);
    if (!m_flow.HasModel()) return false;
    if (!m_flow.IsSampling()) {
        if (m_pWheel) m_pWheel->Paint(dc, TRUE);
        return false;
    }
    for (const RECT& box : m_layout.boxes) DrawImageAt(dc, kDigitBoxImage, box.left, box.top, false);
    if (m_pNumber) m_pNumber->Paint(dc, TRUE);
    POINT at = {};
    int picture = 0;
    if (!m_flow.GetTargetMark(&at, &picture)) return false;
    DrawImageAt(dc, picture, at.x, at.y, true);
    if (centre) *centre = at;
    if (image) *image = picture;
    return true;
}

// A missing picture leaves its place black.
void CDetailViewCalibration::DrawImageAt(CDC* dc, int imageId, int x, int y, bool centred) {
    CGdipImgHelper* image = m_pImageCache ? m_pImageCache->GetImage(imageId) : nullptr;
    if (!image) return;
    const int width = static_cast<int>(image->GetWidth()), height = static_cast<int>(image->GetHeight());
    if (centred) {
        x -= width / 2;
        y -= height / 2;
    }
    image->Draw(dc, x, y, width, height);
}
