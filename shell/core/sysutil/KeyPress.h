// Synthetic keyboard input.
#pragma once

#include <windows.h>

// One key-down and one key-up of the virtual key, as two separate inputs.
void SendKeyPress(UINT virtualKey);
