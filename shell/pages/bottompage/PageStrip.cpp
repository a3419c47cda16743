#include "bottompage/PageStrip.h"

#include <cmath>

int ScaleDesignValue(double value, double scale) { return static_cast<int>(std::floor(value * scale + 0.5)); }

RECT ScaleDesignRect(int left, int top, int right, int bottom, double scale) {
    return {ScaleDesignValue(left, scale), ScaleDesignValue(top, scale), ScaleDesignValue(right, scale),
            ScaleDesignValue(bottom, scale)};
}
