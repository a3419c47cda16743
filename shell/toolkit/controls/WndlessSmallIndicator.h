// CWndlessSmallIndicator: a number of up to three digits shown with digit pictures
// over a background picture (the battery and brightness percentages of the bars).
// A disabled indicator shows only its disabled background.
#pragma once

#include <windows.h>

#include "controls/ControlGeometry.h"
#include "windowless/WindowlessControlFUI.h"

class CWndlessSmallIndicator : public CWindowlessControlFUI {
public:
    // The first digit picture; digit d is this id + d.
    static constexpr int kDigitImageBase = 30337;

    CWndlessSmallIndicator(int enabledImage, int disabledImage, UINT notifyMessage = kDefaultControlNotifyMessage);
    ~CWndlessSmallIndicator() override = default;

    // Splits the value into hundreds, tens and units; a digit outside 0..9 (a
    // negative value, hundreds above 9) shows the picture of 0.
    void SetValue(int value);
    int GetValue() const { return m_nValue; }
    // Hundreds, tens and units as split.
    int GetDigit(int index) const { return m_nDigits[index]; }
    void SetNotifyMessage(UINT message) { m_nNotifyMessage = message; }

    void Draw(CDC* dc, const RECT* clip, const POINT* origin) override;
    void OnEnable(BOOL enable) override;
    void UpdateLayout() override;

private:
    int m_nEnabledImage;
    int m_nDisabledImage;
    UINT m_nNotifyMessage;
    int m_nValue = 0;
    int m_nDigits[3] = {0, 0, 0};
    RECT m_rcBackground = {0, 0, 0, 0};
    RECT m_rcDigits[3] = {};
};
