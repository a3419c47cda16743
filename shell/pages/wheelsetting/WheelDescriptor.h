// The record that describes what a wheel page edits: its type, how a tap reports,
// the range, the step and the value. Sinks answer a page with a new one (allocated
// with GlobalAlloc) when the user switches tabs or taps.
#pragma once

#include <windows.h>

#include <cstdint>

struct WHEEL_DESCRIPTOR {
    int32_t type;        // 20: a read-only gauge
    int32_t reportKind;  // 1: a tap reports the choice to the parent window
    INT_PTR list;        // entries of the list types; none for a gauge
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int32_t value;
    int32_t wheelValue1;
    int32_t wheelValue2;  // given to the wheel on every refresh
};
#if !defined(_WIN64)
static_assert(sizeof(WHEEL_DESCRIPTOR) == 36, "nine 32-bit values in the 32-bit program");
#endif

enum : int32_t {
    kWheelTypeGauge = 20,
    kWheelReportToParent = 1,
};

// What a page posts with WM_INT_BAR_CHOICE after a tap on a wheel that reports to its
// parent; it lives as long as the page.
struct WHEEL_CHOICE {
    void* sink;  // the page's IValueSettingChangeEvent
    int32_t pageId;
    int32_t tabIndex;
    int32_t value;
};
