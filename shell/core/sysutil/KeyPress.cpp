/*
 * Sends a key stroke through SendInput, with one call for the press and one for the release, so
 * other input may come between them.
 */
#include "sysutil/KeyPress.h"

namespace {

void SendKey(UINT virtualKey, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.wScan = 0;
    input.ki.dwFlags = flags;
    input.ki.time = GetTickCount();
    input.ki.dwExtraInfo = 0;
    SendInput(1, &input, sizeof(input));
}

}  // namespace

void SendKeyPress(UINT virtualKey) {
    SendKey(virtualKey, 0);
    SendKey(virtualKey, KEYEVENTF_KEYUP);
}
