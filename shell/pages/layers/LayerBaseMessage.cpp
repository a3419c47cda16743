/*
 * Builds a fixed-size panel centred in its layer from two windowless controls, a status picture
 * and a title over it. SetMessageText only stores the values, and OnInitDialog hands them to the
 * status control, so it has to be called first. Touch release and key input both end in
 * PostChoice, which posts to the owner instead of closing the layer here.
 */
#include "layers/LayerBaseMessage.h"

#include "classlib/Rounding.h"
#include "controls/WndlessTextCtrl.h"
#include "imagecontrols/WndlessMessageCtrl.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerTemplate.h"

namespace {

// Edges are scaled and rounded one by one before the panel origin is added, so design rectangles
// that share an edge still share it on screen.
RECT ScaledRect(int left, int top, int right, int bottom, double s, int x0, int y0) {
    return {ScaleDesign(left, s) + x0, ScaleDesign(top, s) + y0, ScaleDesign(right, s) + x0,
            ScaleDesign(bottom, s) + y0};
}

}  // namespace

CLayerBaseMessage::CLayerBaseMessage(CWnd* parent, const RECT& layerRect, LPCWSTR title, int style)
    : CLayerBaseSetting(IDD_LAYER_SETTING, title, layerRect, parent, style) {
    m_nKindCode = kBarChoiceInfoPanel;
}

// Members are destroyed in reverse order, so m_focusManager would go before the controls that were
// created with its address. Dropping them here keeps it alive until they are gone.
CLayerBaseMessage::~CLayerBaseMessage() { DropControls(); }

void CLayerBaseMessage::SetMessageText(int modelCode, LPCWSTR softwareVersion, LPCWSTR firmwareVersion) {
    m_bShowStatus = 1;
    m_nModelCode = modelCode;
    m_strSoftwareVersion = softwareVersion;
    m_strFirmwareVersion = firmwareVersion;
}

BOOL CLayerBaseMessage::OnInitDialog() {
    // Sets m_nWidth and m_nHeight from the layer rectangle, which the centring below needs.
    CLayerBaseSetting::OnInitDialog();
    const double s = GetHdScale();
    // For a 1920 x 1080 layer at scale 1.0 the origin is ((1920 - 954) / 2, (1080 - 666) / 2) =
    // (483, 207), which puts the title at 1093..1301 by 227..282.
    const int x0 = RoundHalfUp((m_nWidth - kPanelWidth * s) / 2);
    const int y0 = RoundHalfUp((m_nHeight - kPanelHeight * s) / 2);

    DropControls();
    m_pStatus = std::make_unique<CWndlessMessageCtrl>(m_bShowStatus, m_nModelCode, m_strSoftwareVersion,
                                                      m_strFirmwareVersion);
    m_rcStatus = ScaledRect(0, 0, kPanelWidth, kPanelHeight, s, x0, y0);
    m_pStatus->Create(this, kStatusControlId, &m_focusManager, &m_rcStatus);
    m_pStatus->SetScale(s, 1.0, 1.0);
    m_pStatus->UpdateLayout();

    m_pTitle = std::make_unique<CWndlessTextCtrl>();
    m_rcTitle = ScaledRect(610, 20, 818, 75, s, x0, y0);
    m_pTitle->Create(this, kTitleControlId, &m_focusManager, &m_rcTitle);
    m_pTitle->MoveControl(m_rcTitle.left, m_rcTitle.top, m_rcTitle.right - m_rcTitle.left,
                          m_rcTitle.bottom - m_rcTitle.top, FALSE);
    m_pTitle->SetScale(s, 1.0, 1.0);
    m_pTitle->UpdateLayout();
    m_pTitle->SetText(m_strTitle);
    return TRUE;
}

void CLayerBaseMessage::DrawContent(CDC* dc) {
    CLayerBaseSetting::DrawContent(dc);
    if (m_pStatus) m_pStatus->Paint(dc);
    // Painted last because its rectangle lies inside the status panel's.
    if (m_pTitle) m_pTitle->Paint(dc);
}

void CLayerBaseMessage::OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) {
    CLayerBaseSetting::OnTouch(x, y, phase, gesture, dx, dy, vx, vy);
    if (phase == 2) PostChoice(0);
}

int CLayerBaseMessage::OnKeyInput(int, int state) {
    if (!m_bKeyInput) return 0;
    if (state == 1) PostChoice(0);
    // While key input is on, every key counts as handled, though only state 1 asks to close.
    return 1;
}

// Can run repeatedly: OnInitDialog, DestroyWindow and the destructor all call it, and the null
// checks make later calls harmless.
void CLayerBaseMessage::DropControls() {
    if (m_pStatus) m_pStatus->OnDestroy();
    m_pStatus.reset();
    if (m_pTitle) m_pTitle->OnDestroy();
    m_pTitle.reset();
    m_focusManager.RemoveAll();
}

BOOL CLayerBaseMessage::DestroyWindow() {
    DropControls();
    return CLayerBaseSetting::DestroyWindow();
}
