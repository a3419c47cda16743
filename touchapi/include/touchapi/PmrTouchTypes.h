// Layouts and codes of the touch library's client message that cross the library
// boundary: the touch event block, the motion record it points to, the motion
// states and the client codes. The layouts are fixed; sizes are checked per build.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Client codes: the wParam of the client message given to PMR_Touch_Init.
// Codes 2, 3 and 4 are sent with a pointer to a PMR_TOUCH_EVENT in lParam; the
// others are posted with lParam = device id << 16 | value, except 6 and 7 (the
// device id in the low word).
enum : UINT {
    PMRNOTI_DEVICELIST_CHANGED = 1,
    PMRNOTI_TOUCH_START = 2,
    PMRNOTI_TOUCH_END = 3,
    PMRNOTI_TOUCH_MOVE = 4,
    PMRNOTI_SAFE_TO_UNLOAD_API = 5,
    PMRNOTI_DISPLAY_INFO_CHANGED = 6,
    PMRNOTI_DISPLAY_PROP_HANDLED = 7,
    PMRNOTI_FLIP_STATE_DETECTED = 10000,
    PMRNOTI_BRANDEL_POSITION = 10001,
    PMRNOTI_BATTERY_CHARGE_STATUS = 10002,
    PMRNOTI_BATTERY_CHARGE_LEVEL = 10003,
    PMRNOTI_USB_CONNECTION_TYPE = 10004,
    PMRNOTI_EARPHONE_STATUS = 10005,
    PMRNOTI_LINK_EVENT_0 = 10006,
    PMRNOTI_LINK_EVENT_7 = 10007,
    PMRNOTI_REFRESH_FAILED = 10008,
    PMRNOTI_KEY_DOWN = 10009,
    PMRNOTI_KEY_UP = 10010,
    PMRNOTI_BACKLIGHT_STATUS = 10011,
};

// Gesture state of a motion record. The first record of a touch is PMR_MOTION_TOUCH;
// every further one is PMR_MOTION_HOLD while it stays inside the gesture box around
// the last reference point, else the direction in which it left the box.
enum : int32_t {
    PMR_MOTION_NONE = 0,  // tracker only: no touch in progress
    PMR_MOTION_UP = 1,
    PMR_MOTION_DOWN = 2,
    PMR_MOTION_LEFT = 3,
    PMR_MOTION_RIGHT = 4,
    PMR_MOTION_TOUCH = 5,
    PMR_MOTION_HOLD = 6,
};

// One sample of a touch as the motion tracker recorded it (80 bytes, little-endian).
// Valid only while the client handles the event that points to it.
struct PMR_MOTION_RECORD {
    int32_t x;           // 0..4095
    int32_t y;           // 4096 minus the controller's y
    int32_t state;       // PMR_MOTION_UP .. PMR_MOTION_HOLD
    uint32_t time;       // multimedia system time in milliseconds
    int32_t dx;          // x minus the previous record's x (0 in the first record)
    int32_t dy;
    double vx;           // units per millisecond
    double vy;
    double ax;           // units per millisecond squared
    double ay;
    uint8_t consumed;    // 1 when the library delivered the record
    uint8_t reserved1[3];
    int32_t runningDx;   // sum of dx since the last consumed record
    int32_t runningDy;
    uint8_t inBox;       // 1 when the sample fell inside the gesture box
    uint8_t reserved2[3];
    int32_t pressure;    // filtered pressure
    int32_t flag;        // filtered flag byte
};

// The event block of client codes 2, 3 and 4; valid only during the send.
struct PMR_TOUCH_EVENT {
    uint16_t deviceId;
    uint16_t reserved;
    int32_t x;                  // the record's x
    int32_t y;                  // the record's y
    PMR_MOTION_RECORD* motion;  // pointer-sized
};

static_assert(sizeof(PMR_MOTION_RECORD) == 80, "motion record is 80 bytes");
static_assert(offsetof(PMR_MOTION_RECORD, vx) == 24, "velocities start at 24");
static_assert(offsetof(PMR_MOTION_RECORD, consumed) == 56, "consumed byte at 56");
static_assert(offsetof(PMR_MOTION_RECORD, runningDx) == 60, "running deltas at 60");
static_assert(offsetof(PMR_MOTION_RECORD, inBox) == 68, "in-box byte at 68");
static_assert(offsetof(PMR_MOTION_RECORD, pressure) == 72, "pressure at 72");
static_assert(offsetof(PMR_MOTION_RECORD, flag) == 76, "flag at 76");
static_assert(offsetof(PMR_TOUCH_EVENT, x) == 4 && offsetof(PMR_TOUCH_EVENT, y) == 8,
              "event position at 4 and 8");
#if defined(_WIN64)
static_assert(offsetof(PMR_TOUCH_EVENT, motion) == 16 && sizeof(PMR_TOUCH_EVENT) == 24,
              "64-bit event block: pointer at 16, 24 bytes");
#else
static_assert(offsetof(PMR_TOUCH_EVENT, motion) == 12 && sizeof(PMR_TOUCH_EVENT) == 16,
              "32-bit event block: pointer at 12, 16 bytes");
#endif
