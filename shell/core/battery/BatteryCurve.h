// CBatteryCurve: the main dialog's battery curve. A hidden message-only window
// ("CBatteryCurve") that runs CBatteryCurveModel on the user-interface thread, posts
// its notifications to the owner as WM_APP+1524 (wParam 0: the charge state, 1: a
// percentage; lParam the value) and drives the rise with window timer 1000.
#pragma once

#include <windows.h>

#include <functional>

#include "battery/BatteryCurveModel.h"
#include "classlib/Window.h"

constexpr UINT WM_INT_BATTERY_CURVE = WM_APP + 1524;

class CBatteryCurve : public CWnd, private IBatteryCurveHost {
public:
    static constexpr UINT_PTR kRiseTimerId = 1000;

    // owner may be null: then nothing is posted. clock null: timeGetTime.
    explicit CBatteryCurve(HWND owner, std::function<DWORD()> clock = nullptr);
    ~CBatteryCurve() override;

    void Reset() { m_model.Reset(); }
    void SetChargeState(int state) { m_model.SetChargeState(state); }
    int AddLevelSample(int raw) { return m_model.AddLevelSample(raw); }
    int VoltageToPercent(double volts, BOOL discharging) { return m_model.VoltageToPercent(volts, discharging); }

    CBatteryCurveModel& GetModel() { return m_model; }
    HWND GetOwner() const { return m_hOwner; }

protected:
    void OnTimer(UINT_PTR id) override;

private:
    DWORD Now() override;
    void Notify(WPARAM code, LPARAM value) override;
    void StartRiseTimer(UINT periodMs) override;
    void StopRiseTimer() override;

    HWND m_hOwner;
    std::function<DWORD()> m_clock;
    CBatteryCurveModel m_model;
    UINT_PTR m_nRiseTimer = 0;
};
