/*
 * Turns raw level readings into a battery percentage: readings are averaged, converted to volts,
 * looked up in a charge or discharge curve and posted through the host. The charge state picks the
 * curve and limits which way the value may move. Once the voltage passes the top of the charge
 * curve, a timed rise takes over the posting until charging ends or the model is reset.
 */
#include "battery/BatteryCurveModel.h"

#include <algorithm>
#include <cstdlib>

#include "battery/BatteryCurveTables.h"
#include "classlib/Rounding.h"

namespace {

// The level reading is half the battery voltage on a 3.3 V, 12-bit converter.
double RawToVolts(int raw) { return raw / 4095.0 * 3.3 * 2; }

// t is a share of the full scale, given in whole percent.
int CurvePercent(uint32_t t) { return RoundHalfUp(static_cast<double>(t) / kBatteryCurveFullScale * 100); }

// About 1 % every 220 seconds.
const double kRisePercentPerSecond = 18.0 / 3961;

}  // namespace

CBatteryCurveModel::CBatteryCurveModel(IBatteryCurveHost& host) : m_host(host) {}

void CBatteryCurveModel::Reset() {
    m_nChargeState = stateUnknown;
    m_nProcessedState = stateUnknown;
    m_nLevel = 0;
    m_samples.RemoveAll();
    m_nLastPercent = 0;
    // -1 means nothing posted yet, so the next percentage is not held to an older one.
    m_nLastPosted = -1;
    StopRise();
}

void CBatteryCurveModel::SetChargeState(int state) {
    const int previous = m_nChargeState;
    m_nChargeState = state;
    if (m_bRising && state != stateCharging) StopRise();
    if (state != previous) m_host.Notify(notifyChargeState, state);
}

int CBatteryCurveModel::AddLevelSample(int raw) {
    // Before the first status reply (and after a reset) the state is unknown: keep
    // the reading for later instead of refusing it, which would only make the caller
    // ask again at once.
    if (m_nChargeState == stateUnknown) {
        m_samples.Add(raw);
        if (m_samples.GetSize() > kMaxSamples) m_samples.RemoveAt(0);
        return sampleNothingNew;
    }
    if (m_nChargeState == m_nProcessedState) {
        // Compared with the accepted level, not the last reading, so a single outlier never enters
        // the average.
        if (std::abs(raw - m_nLevel) > kMaxJump) return sampleRejected;
    } else if (m_nProcessedState != stateUnknown) {
        m_samples.RemoveAll();  // readings of another charge state
    }
    m_samples.Add(raw);
    if (m_samples.GetSize() > kMaxSamples) m_samples.RemoveAt(0);

    int average = AverageOfSamples();
    const bool stateChanged = m_nChargeState != m_nProcessedState;
    if (m_nChargeState == stateCharging && average < m_nLevel) average = m_nLevel;
    // A higher average while discharging moves the level up without a post; only a change of state
    // carries on to the conversion.
    if (m_nChargeState == stateDischarging && average > m_nLevel) {
        m_nLevel = average;
        if (!stateChanged) return sampleNothingNew;
    }
    if (average == m_nLevel && !stateChanged) return sampleNothingNew;

    m_nLevel = average;
    m_dVoltage = RawToVolts(average);
    // Read before the conversion, which may itself start the rise: the sample that starts it is
    // still posted, later ones leave posting to the timer.
    const bool wasRising = m_bRising;
    int percent;
    if (m_nChargeState == stateFull) {
        percent = 100;
    } else {
        // 100 is kept for the full state, and 0 is never posted from a sample.
        percent = std::clamp(VoltageToPercent(m_dVoltage, m_nChargeState == stateDischarging), 1, 99);
    }
    m_nProcessedState = m_nChargeState;
    if (wasRising) return sampleRising;
    m_nLastPercent = percent;
    PostPercent(percent);
    return samplePosted;
}

int CBatteryCurveModel::AverageOfSamples() const {
    const INT_PTR n = m_samples.GetSize();
    long long sum = 0;
    for (int sample : m_samples) sum += sample;
    // More than three samples lose one smallest and one largest: 10, 20, 30 and 100 give (160 -
    // 110) / 2 = 25. The list must not be empty; the caller adds a reading first.
    if (n <= 3) return static_cast<int>(sum / n);
    const auto [smallest, largest] = std::minmax_element(m_samples.begin(), m_samples.end());
    return static_cast<int>((sum - *largest - *smallest) / (n - 2));
}

int CBatteryCurveModel::VoltageToPercent(double volts, BOOL discharging) {
    if (discharging) {
        // The first row at or below the voltage wins, so the rows must run from high to low volts;
        // the charge curve below needs the opposite order.
        for (const BatteryCurveRow& row : kDischargeCurve)
            if (row.volts <= volts) return 100 - CurvePercent(row.t);
        return 0;
    }
    for (const BatteryCurveRow& row : kChargeCurve)
        if (row.volts >= volts) return CurvePercent(row.t);
    // Above the charge curve: the battery is nearly full and goes on charging.
    if (!m_bRising) StartRise();
    return CurvePercent(kChargeCurve[std::size(kChargeCurve) - 1].t);
}

void CBatteryCurveModel::StartRise() {
    m_nRiseValue = std::max(kRisePercent, m_nLastPercent);
    m_dwRiseStart = m_host.Now();
    m_bRising = true;
    m_host.StartRiseTimer(m_nRisePeriod);
}

void CBatteryCurveModel::StopRise() {
    if (!m_bRising) return;
    m_bRising = false;
    m_host.StopRiseTimer();
}

void CBatteryCurveModel::OnRiseTimer() {
    if (!m_bRising) return;
    // Unsigned subtraction stays right when the millisecond clock wraps round to 0.
    const DWORD elapsed = m_host.Now() - m_dwRiseStart;
    // After 220 seconds this adds 220000 * (18 / 3961) / 1000, about 1 percent.
    const int value = RoundHalfUp(elapsed * kRisePercentPerSecond / 1000 + kRisePercent);
    if (value != m_nRiseValue) PostPercent(value);
    m_nRiseValue = value;
}

// The shown value never rises while discharging and never falls while charging.
void CBatteryCurveModel::PostPercent(int percent) {
    switch (m_nChargeState) {
    case stateDischarging:
        // The limit outlasts a change of state: after 60 posted while charging, a computed 70 on
        // discharge still posts 60.
        if (m_nLastPosted >= 0) percent = std::min(percent, m_nLastPosted);
        break;
    case stateCharging:
        if (m_nLastPosted >= 0) percent = std::max(percent, m_nLastPosted);
        break;
    case stateFull:
        break;
    default:
        return;  // unknown state: nothing to show
    }
    m_nLastPosted = percent;
    m_host.Notify(notifyPercent, percent);
}
