// CLayerBaseMessage: the information panel: the device panel with the model's
// picture and the software and firmware versions, under a title. Any tap closes it
// (it asks its owner with WM_INT_BAR_CHOICE 7).
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/String.h"
#include "layers/LayerBaseSetting.h"
#include "windowless/WindowlessControlFocusManager.h"

class CWndlessMessageCtrl;
class CWndlessTextCtrl;

class CLayerBaseMessage : public CLayerBaseSetting {
public:
    static constexpr int kPanelWidth = 954;
    static constexpr int kPanelHeight = 666;
    static constexpr int kStatusControlId = 5000;
    static constexpr int kTitleControlId = 1005;

    CLayerBaseMessage(CWnd* parent, const RECT& layerRect, LPCWSTR title, int style = kLayerStylePlain);
    ~CLayerBaseMessage() override;

    // Before Create: the model code (100..112) and the two version texts.
    void SetMessageText(int modelCode, LPCWSTR softwareVersion, LPCWSTR firmwareVersion);

    BOOL OnInitDialog() override;
    void DrawContent(CDC* dc) override;
    // The release of any touch asks to close.
    void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) override;
    void EnableKeyInput(int on) override { m_bKeyInput = on; }
    int OnKeyInput(int key, int state) override;
    BOOL DestroyWindow() override;

    CWndlessMessageCtrl* GetStatusControl() const { return m_pStatus.get(); }
    CWndlessTextCtrl* GetTitleControl() const { return m_pTitle.get(); }
    const RECT& GetStatusRect() const { return m_rcStatus; }
    const RECT& GetTitleRect() const { return m_rcTitle; }

private:
    void DropControls();

    std::unique_ptr<CWndlessTextCtrl> m_pTitle;
    RECT m_rcTitle = {0, 0, 0, 0};
    std::unique_ptr<CWndlessMessageCtrl> m_pStatus;
    RECT m_rcStatus = {0, 0, 0, 0};
    CWindowlessControlFocusManager m_focusManager;
    int m_bShowStatus = 0;
    int m_nModelCode = 0;
    CString m_strSoftwareVersion;
    CString m_strFirmwareVersion;
};
