// CDetailViewCalibration: the full-page touch-calibration screen. The main dialog
// makes one at start-up, registers it under VIEWID_Calibration and opens it from the
// calibration setting; while it is open the dialog hands it every raw touch. The page
// shows the current target, the progress of its samples as a three-digit number in
// the middle of a ring wheel, and closes itself once the model has stored the new
// coefficients. What it does with touches and timers is CCalibrationFlow; this class
// is its window, its pictures and its controls.
#pragma once

#include <windows.h>

#include <memory>

#include "calibration/CalibrationFlow.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibrationLayout.h"
#include "detail/DetailViewBase.h"
#include "imagecache/ImageCache.h"
#include "imagecontrols/WndlessNumFlipCtrl.h"
#include "wheel/WndlessWheelCtrl.h"
#include "windowless/WindowlessControlFocusManager.h"

class CDetailViewCalibration : public CDetailViewBase, private ICalibrationViewActions {
public:
    static constexpr int kWheelId = 0x1104;
    static constexpr int kNumberId = 0x1105;
    // The wheel's value that asks to leave the page.
    static constexpr int kLeaveValue = 100;
    static constexpr int kDigitBoxImage = 10766;
    static constexpr int kFirstDigitImage = 10756;

    // owner: the main dialog's side (model, flip state, calibration mode); not counted,
    // it outlives the view.
    CDetailViewCalibration(IPalmoItemServer* server, ICalibrationHost* owner);
    ~CDetailViewCalibration() override;

    HWND STDMETHODCALLTYPE Open(HWND parent, int width, int height, IPalmoItemClient* item) override;
    void STDMETHODCALLTYPE Close(int flag) override;
    bool STDMETHODCALLTYPE IsModal(int) override { return true; }
    void STDMETHODCALLTYPE OnTouch(int x, int y, int phase, int, int, int, double, double) override;
    // IGuiObject: the page as WM_PAINT draws it, into the target's DC.
    BOOL STDMETHODCALLTYPE Draw(IGuiDrawTarget* target) override;

    const CCalibrationFlow& GetFlow() const { return m_flow; }
    const CalibrationLayout& GetLayout() const { return m_layout; }
    double GetScale() const { return m_dScale; }
    CWndlessWheelCtrl* GetWheel() const { return m_pWheel.get(); }
    CWndlessNumFlipCtrl* GetNumberControl() const { return m_pNumber.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // ICalibrationViewActions
    void StartTimer(int id, UINT periodMs) override;
    void StopTimer(int id) override;
    void ShowNumber(int value) override;
    void Redraw() override { RequestRedraw(); }
    void PassToWheel(int x, int y, BOOL lifted) override;
    void AskToClose() override;

    void MakeControls();
    void DestroyControls();
    void OnPaint();
    // What the page shows at a target; false when it shows none.
    bool DrawPage(CDC* dc, const RECT& area, POINT* centre = nullptr, int* image = nullptr);
    void ReportSamplingDrawn(bool shown, const POINT& centre, int image);
    void DrawImageAt(CDC* dc, int imageId, int x, int y, bool centred);

    ICalibrationHost* m_pOwner;
    CCalibrationFlow m_flow;
    CImageCache* m_pImageCache;
    double m_dScale = 1.0;
    CalibrationLayout m_layout = {};
    CWindowlessControlFocusManager m_focus;
    std::unique_ptr<CWndlessWheelCtrl> m_pWheel;
    std::unique_ptr<CWndlessNumFlipCtrl> m_pNumber;
    // The target whose sampling picture the screen shows, told once; -1 for none.
    int m_nSamplingDrawn = -1;
};
