// The main dialog's side of the calibration page: the page made and registered at
// start-up, the calibration mode in which raw touches go to it, and its reports in
// the program's trace.
#include "TapdeckDlg.h"

#include "Trace.h"
#include "calibration/DetailViewCalibration.h"

void CTapdeckDlg::CreateCalibrationView() {
    auto* view = new CDetailViewCalibration(static_cast<IPalmoItemServer*>(this), static_cast<ICalibrationHost*>(this));
    view->AddRef();
    RegisterDetailView(VIEWID_Calibration, static_cast<IPalmoItemDetail*>(view));
    view->Release();  // the registry keeps it
}

void CTapdeckDlg::CloseOpenDetailView() {
    if (!m_pOpenDetailView) return;
    IPalmoItemDetail* view = m_pOpenDetailView;
    m_pOpenDetailView = nullptr;
    view->Close(1);
    view->Release();
}

void CTapdeckDlg::SetCalibrationMode() {
    m_bCalibrationMode = TRUE;
    TdTrace("calibration: raw touches go to the page%s", m_selection.m_nFlipState == 1 ? " (screen flipped)" : "");
}

void CTapdeckDlg::OnCalibrationEvent(CalibrationEvent event, int target) {
    switch (event) {
    case CalibrationEvent::kTargetShown: TdTrace("calibration: target %d", target); break;
    case CalibrationEvent::kSamplingDrawn: TdTrace("calibration: target %d drawn sampling", target); break;
    case CalibrationEvent::kTargetSampled: TdTrace("calibration: target %d has its samples", target); break;
    case CalibrationEvent::kRestarted: TdTrace("calibration: restarted at target %d", target); break;
    case CalibrationEvent::kRefused: TdTrace("calibration: samples refused, nothing stored"); break;
    case CalibrationEvent::kStored: TdTrace("calibration: coefficients stored"); break;
    case CalibrationEvent::kLeft: TdTrace("calibration: left without storing"); break;
    }
}
