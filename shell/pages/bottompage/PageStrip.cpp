#include "bottompage/PageStrip.h"

#include <cmath>

#include "classlib/Rounding.h"

// Halves go up toward positive; the product and its half stored as doubles first, so
// that the result does not depend on the processor's precision.
int ScaleDesignValue(double value, double scale) {
    return static_cast<int>(std::floor(StoredDouble(StoredDouble(value * scale) + 0.5)));
}

RECT ScaleDesignRect(int left, int top, int right, int bottom, double scale) {
    return {ScaleDesignValue(left, scale), ScaleDesignValue(top, scale), ScaleDesignValue(right, scale),
            ScaleDesignValue(bottom, scale)};
}
