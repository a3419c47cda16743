// Whole numbers from computed floating-point values, the same on every processor.
//
// The shipped 32-bit build computes with the x87 unit, whose registers hold more bits
// than a double: a result the optimiser keeps in a register is not the result stored.
// 5 x 0.7 is 3.4999999999999998 in a register and 3.5 once stored, so rounding it half
// up gives 3 in one place and 4 in another, and a comparison with pi can fall either
// way. The 64-bit build (SSE2) rounds every result to a double as it is computed.
// These helpers round to a double in memory first, so a value computed from the same
// inputs gives the same whole number in both builds and wherever the optimiser keeps
// it. Where the inputs are integers and the factor a fixed share, integer arithmetic
// is plainer still (and the pages use it); these serve scales and measured values.
#pragma once

// The value as a double in memory holds it: rounded to double precision even where
// the processor computes with more.
inline double StoredDouble(double value) {
    volatile double stored = value;
    return stored;
}

// The same for a single-precision value (GDI+ measures and positions).
inline float StoredFloat(float value) {
    volatile float stored = value;
    return stored;
}

// value + 0.5 truncated toward zero, the rounding every page and control uses for
// sizes and positions: 2.5 gives 3, -2.5 gives -2.
inline int RoundHalfUp(double value) { return static_cast<int>(StoredDouble(StoredDouble(value) + 0.5)); }
// A single-precision value is rounded as the single it is (its half added exactly).
inline int RoundHalfUp(float value) { return RoundHalfUp(static_cast<double>(StoredFloat(value))); }

// Truncated toward zero: 2.7 gives 2, -2.7 gives -2.
inline int TruncateTowardZero(double value) { return static_cast<int>(StoredDouble(value)); }

// numerator / denominator + 0.5 truncated toward zero, as RoundHalfUp rounds the
// quotient, computed exactly in integers (denominator not 0).
inline int RoundHalfUpRatio(long long numerator, long long denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}
