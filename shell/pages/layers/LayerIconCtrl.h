// CLayerIconCtrl: the floating icon that follows the touch while an entry is dragged
// from one icon row of a bar to the other: a small layered window holding one icon
// control. Whoever makes the layer owns the control and deletes it with the layer.
#pragma once

#include <windows.h>

#include "layereddlg/QVWizetDlg.h"

class CWndlessIconCtrl;

class CLayerIconCtrl : public CQVWizetDlg {
public:
    CLayerIconCtrl(UINT templateId, CWnd* parent) : CQVWizetDlg(templateId, parent) {}

    // The toolkit's set-up, then no caption, sizing frame, 3-D look or modal frame.
    BOOL OnInitDialog() override;
    // The icon control draws itself at the offset.
    void DrawContent(CDC* dc) override;

    void SetIconControl(CWndlessIconCtrl* control) { m_pIconCtrl = control; }
    CWndlessIconCtrl* GetIconControl() const { return m_pIconCtrl; }
    POINT m_ptOffset = {0, 0};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWndlessIconCtrl* m_pIconCtrl = nullptr;
};
