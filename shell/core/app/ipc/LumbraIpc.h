// What the main program and the companion frame program Lumbra say to each other:
// the registered message "Ostrel, Inc. Tapdeck Lumbra IPC" (wParam a code, lParam
// the sender's window unless a code says otherwise) and five shared blocks.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr wchar_t kLumbraIpcMessageName[] = L"Ostrel, Inc. Tapdeck Lumbra IPC";
constexpr wchar_t kLumbraIpcBlockName[] = L"Local\\PalmoUI_Lumbra_Tapdeck_IPC";
constexpr wchar_t kLumbraStatusNotifyBlockName[] = L"Local\\Lumbra_Tapdeck_Status_Notify";
constexpr wchar_t kLumbraStatusSetBlockName[] = L"Local\\Lumbra_Tapdeck_Status_Set";
constexpr wchar_t kLumbraSharedSettingBlockName[] = L"Local\\Lumbra_Tapdeck_Shared_Setting_Control";
constexpr wchar_t kLumbraPmrListBlockName[] = L"Local\\Lumbra_Tapdeck_PMR_List";

enum : UINT {
    // Received from the companion.
    LUMBRA_ANNOUNCE = 1001,
    LUMBRA_GONE = 1002,
    LUMBRA_CLAIM_DISPLAY = 1003,
    LUMBRA_RELEASE_DISPLAY = 1005,
    LUMBRA_QUERY_FLIP = 1007,
    LUMBRA_TOGGLE_FLIP = 1008,
    LUMBRA_STATUS_TO_RC = 1012,
    LUMBRA_READ_SETTING = 1015,
    LUMBRA_WRITE_SETTING = 1016,
    LUMBRA_QUERY_BRIGHTNESS = 1018,
    LUMBRA_SET_BRIGHTNESS = 1019,
    LUMBRA_LEND_DISPLAY = 1023,
    LUMBRA_RECLAIM_DISPLAY = 1024,
    LUMBRA_LIST_DEVICES = 1025,
    // Sent to the companion.
    TD_LUMBRA_STARTED = 1000,
    TD_LUMBRA_CLAIM_ACCEPTED = 1004,
    TD_LUMBRA_FLIP_STATE = 1009,
    TD_LUMBRA_RC_SHOWN = 1010,
    TD_LUMBRA_RC_HIDDEN = 1011,
    TD_LUMBRA_STATUS = 1013,
    TD_LUMBRA_RUNNING_ON = 1017,
    TD_LUMBRA_BATTERY = 1020,
    TD_LUMBRA_BRIGHTNESS = 1021,
    TD_LUMBRA_THIRD_VALUE = 1022,
};

// Sent to the remote-control page with a status code and the five values.
constexpr UINT WM_INT_STATUS_TO_RC = WM_APP + 1035;

// "Local\PalmoUI_Lumbra_Tapdeck_IPC": the display device name of the sender's monitor.
struct LUMBRA_IPC_BLOCK {
    wchar_t displayName[294];
};
static_assert(sizeof(LUMBRA_IPC_BLOCK) == 588, "companion block is 588 bytes");

// "Local\Lumbra_Tapdeck_Status_Notify" and "...Status_Set".
struct LUMBRA_STATUS_BLOCK {
    int32_t code;
    int32_t values[5];
};
static_assert(sizeof(LUMBRA_STATUS_BLOCK) == 24, "status block is 24 bytes");

// "Local\Lumbra_Tapdeck_Shared_Setting_Control".
struct LUMBRA_SETTING_BLOCK {
    wchar_t section[260];
    wchar_t key[260];
    int32_t kind;  // 0 integer, 1 text
    int32_t intValue;
    wchar_t textValue[260];
    int32_t defaultInt;
    wchar_t defaultText[260];
    int32_t save;
};
static_assert(sizeof(LUMBRA_SETTING_BLOCK) == 2096, "setting block is 2096 bytes");
static_assert(offsetof(LUMBRA_SETTING_BLOCK, kind) == 1040 && offsetof(LUMBRA_SETTING_BLOCK, textValue) == 1048 &&
                  offsetof(LUMBRA_SETTING_BLOCK, defaultInt) == 1568 && offsetof(LUMBRA_SETTING_BLOCK, save) == 2092,
              "setting block layout");

// "Local\Lumbra_Tapdeck_PMR_List".
constexpr int kLumbraPmrListMax = 10;
struct LUMBRA_PMR_LIST_BLOCK {
    int32_t count;
    wchar_t displayNames[kLumbraPmrListMax][260];
};
static_assert(sizeof(LUMBRA_PMR_LIST_BLOCK) == 5204, "device list block is 5204 bytes");

UINT LumbraIpcMessage();
