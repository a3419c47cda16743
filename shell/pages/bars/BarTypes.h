// The records and messages of the bar layer and its icon rows: the descriptor that
// opens a level, the selection a bar reports to its owner, the bar modes and kinds,
// and the messages between a row and its bar.
#pragma once

#include <windows.h>

#include <cstdint>

// Bar modes.
enum : int {
    kBarModeFolded = 0,   // the main menu's floating round button
    kBarModeOneRow = 1,   // one icon row, centred low on the layer
    kBarModeTwoRows = 2,  // the tasks on the TV screen above those on the monitor
    kBarModeTopRow = 3,   // one icon row at the top (the remote-control page)
};

// The item bar; the string and number bars are 12, 13, 16 and 17 (items/BarItems.h).
constexpr int32_t kBarTypeItems = 21;

// What a chosen entry does, by the level's kind. Every kind but kBarKindReport then
// asks the sink for the next level (after what the kind itself does).
enum : int32_t {
    kBarKindReport = 1,         // report the choice with WM_INT_BAR_CHOICE, nothing more
    kBarKindKeep = 2,           // keep the level, no highlight left on the choice
    kBarKindReportAndBack = 3,  // report and go one level back
    kBarKindMoveHighlight = 4,  // the highlight following the choice
};

// Describes a level: given at construction and answered by the sink (allocated with
// GlobalAlloc; the bar frees it) when an entry opens the next one.
struct BAR_DESCRIPTOR {
    int32_t type;          // 12, 13 strings; 16, 17 numbers; 21 items
    int32_t kind;          // see above
    int32_t colourScheme;  // 0..5; a sink's answer keeps the bar's current scheme
    void* source;          // CStringArray*, CArray<int, int>* or the root IPalmoItemClient*
    int32_t startIndex;    // the highlighted entry, -1 for none
    int32_t reserved;      // -1, not read
};

// What WM_INT_BAR_CHOICE (kind 6) points to after a choice; it lives in the bar.
struct BAR_SELECTION {
    void* sink;  // the bar's IValueSettingChangeEvent
    int32_t barId;
    int32_t choice;
    int32_t entryIndex;
};
#if !defined(_WIN64)
static_assert(sizeof(BAR_DESCRIPTOR) == 24, "six 32-bit values in the 32-bit program");
static_assert(sizeof(BAR_SELECTION) == 16, "four 32-bit values in the 32-bit program");
#endif

// A row tells its bar that a tap chose its focused entry (posted); wParam the row, 0.
constexpr UINT NOTIFY_BAR_SETTING_IV_FOCUS_CHANGED = WM_APP + 8404;
// A touch left a row vertically (sent); wParam the row, lParam 1 downwards, 0 upwards.
// The bar answers kDragTaken when it took the touch over as a drag.
constexpr UINT WM_INT_IV_DRAG_OUT = WM_APP + 8405;
// A row aligns itself after a movement (posted to itself); wParam 100, lParam the
// signed distance.
constexpr UINT WM_INT_IV_SNAP = WM_APP + 8406;
// A row has come to rest after a touch let it go, aligned to its slots (posted); wParam
// the row, 0.
constexpr UINT NOTIFY_BAR_SETTING_IV_AT_REST = WM_APP + 8407;
// The bar's tab buttons and indicators changed their look; wParam the control id.
constexpr UINT WM_INT_INDICATOR_CHANGED = WM_APP + 2535;

constexpr LRESULT kDragTaken = 100;
