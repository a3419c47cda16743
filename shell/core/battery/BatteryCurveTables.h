// The battery's discharge and charge curves: rows of (t, V), t on the discharge
// curve's full time scale of 6351, V the battery voltage. t never falls from row to
// row; V falls along the discharge curve and rises along the charge curve.
#pragma once

#include <cstdint>

struct BatteryCurveRow {
    uint32_t t;
    double volts;
};
static_assert(sizeof(BatteryCurveRow) == 16, "t is padded to 8 bytes");

constexpr uint32_t kBatteryCurveFullScale = 6351;

extern const BatteryCurveRow kDischargeCurve[644];
extern const BatteryCurveRow kChargeCurve[209];
