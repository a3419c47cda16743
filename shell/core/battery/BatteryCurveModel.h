// CBatteryCurveModel: turns the battery replies of a battery-powered monitor into a
// steady percentage. It smooths the raw level readings, converts the voltage with the
// discharge or charge curve, never lets the shown value move against the charge
// state, and while the battery charges beyond the end of the charge curve raises the
// value slowly with time. Time, notifications and the rise timer come from its host,
// so tests drive it with their own clock.
#pragma once

#include <windows.h>

#include "classlib/Collections.h"

class IBatteryCurveHost {
public:
    virtual ~IBatteryCurveHost() = default;
    // Milliseconds of a steady clock (wrapping like timeGetTime).
    virtual DWORD Now() = 0;
    // A notification for the owner: code 0 with the charge state, 1 with a percentage.
    virtual void Notify(WPARAM code, LPARAM value) = 0;
    // Calls OnRiseTimer every periodMs until StopRiseTimer.
    virtual void StartRiseTimer(UINT periodMs) = 0;
    virtual void StopRiseTimer() = 0;
};

class CBatteryCurveModel {
public:
    enum ChargeState { stateUnknown = -1, stateDischarging = 0, stateCharging = 1, stateFull = 2 };
    enum SampleResult { sampleRejected = -1, sampleNothingNew = 0, samplePosted = 1, sampleRising = 2 };
    enum NotifyCode { notifyChargeState = 0, notifyPercent = 1 };

    static constexpr int kMaxSamples = 10;
    static constexpr int kMaxJump = 1000;    // raw units between a reading and the level
    static constexpr int kRisePercent = 81;  // where the charge curve ends

    explicit CBatteryCurveModel(IBatteryCurveHost& host);

    // Forgets everything: the device or its connection changed.
    void Reset();
    // The device's charge status as delivered.
    void SetChargeState(int state);
    // A raw 12-bit level reading; a SampleResult. sampleRejected asks the caller to
    // request the level again.
    int AddLevelSample(int raw);
    // The percentage of a voltage on the discharge or the charge curve; above the
    // charge curve's end this starts the rise.
    int VoltageToPercent(double volts, BOOL discharging);
    // One tick of the rise timer.
    void OnRiseTimer();

    int GetChargeState() const { return m_nChargeState; }
    int GetLevel() const { return m_nLevel; }
    double GetVoltage() const { return m_dVoltage; }
    int GetLastPercent() const { return m_nLastPercent; }
    int GetLastPosted() const { return m_nLastPosted; }
    bool IsRising() const { return m_bRising; }
    INT_PTR GetSampleCount() const { return m_samples.GetSize(); }

    UINT m_nRisePeriod = 60000;  // ms between two rise ticks

private:
    int AverageOfSamples() const;
    void PostPercent(int percent);
    void StartRise();
    void StopRise();

    IBatteryCurveHost& m_host;
    int m_nChargeState = stateUnknown;
    int m_nProcessedState = stateUnknown;
    int m_nLevel = 0;
    CArray<int, int> m_samples;
    double m_dVoltage = 0.0;
    DWORD m_dwRiseStart = 0;
    bool m_bRising = false;
    int m_nRiseValue = 0;
    int m_nLastPercent = 0;
    int m_nLastPosted = -1;
};
