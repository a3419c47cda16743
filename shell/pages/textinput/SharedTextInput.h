// The block the main program shares with the on-screen keyboard program
// "PalmoUITextInput.exe", named "Local\PalmoUI_TextInput_<id in lower-case hex>",
// and the window messages it takes. Both sides rely on this exact layout.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr int kTextInputMaxChars = 1024;

#pragma pack(push, 4)
struct stSharedTextInput {
    int32_t rect[4];                 // the input rectangle (screen); also a key being added
    WCHAR text[kTextInputMaxChars];  // exchanged both ways, cut to 1024 characters
    int32_t style[6];
    double styleValue1;
    double styleValue2;
    int32_t resultRect[4];  // written by the keyboard program (screen)
    int32_t mode;
    int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(stSharedTextInput) == 2128, "shared text-input block");
static_assert(offsetof(stSharedTextInput, text) == 16, "text");
static_assert(offsetof(stSharedTextInput, style) == 2064, "style");
static_assert(offsetof(stSharedTextInput, styleValue1) == 2088, "style value 1");
static_assert(offsetof(stSharedTextInput, resultRect) == 2104, "result rectangle");
static_assert(offsetof(stSharedTextInput, mode) == 2120, "mode");

constexpr const WCHAR kTextInputBlockFormat[] = L"Local\\PalmoUI_TextInput_%I64x";
constexpr const WCHAR kTextInputProgram[] = L"PalmoUITextInput.exe";

// Messages to the keyboard program's window.
enum : UINT {
    WM_TI_REQUEST = WM_USER + 10,       // send (wParam, lParam: the caller's)
    WM_TI_CLOSE = WM_USER + 11,         // post
    WM_TI_TEXT_CHANGED = WM_USER + 12,  // send
    WM_TI_OP5 = WM_USER + 13,           // post (0, value)
    WM_TI_ADD_KEY = WM_USER + 14,       // send; answers the new key id
    WM_TI_OP7 = WM_USER + 15,           // post
    WM_TI_OP8 = WM_USER + 16,           // post
    WM_TI_OP9 = WM_USER + 17,           // post (0, value)
    WM_TI_OP10_11 = WM_USER + 18,       // post (0 or 1, value)
    WM_TI_REMOVE_KEY = WM_USER + 19,    // post (0, key id)
    WM_TI_GET_TEXT = WM_USER + 20,      // send (0, value): text into the block
    WM_TI_TEXT_CHANGED_WITH = WM_USER + 21,  // send (0, value)
    WM_TI_INIT = WM_USER + 22,          // send after start
    WM_TI_SHOW = WM_USER + 23,          // post (1 shown / 0 hidden, 0)
    WM_TI_SET_OFFSET = WM_USER + 24,    // send (offset, 0)
    WM_TI_IS_SHOWN = WM_USER + 28,      // send; 1 when the input area is shown
    WM_TI_REPLACE_TEXT = WM_USER + 29,  // send
    WM_TI_STYLE_CHANGED = WM_USER + 30, // send; the program updates the result rectangle
};
