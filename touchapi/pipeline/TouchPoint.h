// PMR_TOUCH_POINT: one decoded touch sample on its way through the filter chain.
#pragma once

#include <cstdint>

struct PMR_TOUCH_POINT {
    int32_t x;         // 0..4095 from the decoder
    int32_t y;         // 0..4095 from the decoder, not yet inverted
    int32_t pressure;  // 0..255
    int32_t flag;      // the sample's flag byte, 0..255
    int32_t reserved;  // 0
};

static_assert(sizeof(PMR_TOUCH_POINT) == 20, "touch point is 20 bytes");
