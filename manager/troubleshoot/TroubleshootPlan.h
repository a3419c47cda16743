// What the troubleshooter may do, worked out from what it found: the graphics
// drivers' logon programs (Intel "igfxpers.exe", ATI "ati2evxx.exe") and NVIDIA's
// display service "nvsvc". "Try it" switches what is on off, "Restore" switches
// what is off on again. Pure logic: the dialog reads the state and acts.
#pragma once

#include "classlib/String.h"

struct TroubleshootState {
    bool nvsvcPresent = false;
    bool nvsvcEnabled = false;
    bool atiFound = false;
    bool atiEnabled = false;
    bool igfxFound = false;
    bool igfxEnabled = false;
};

struct TroubleshootButtons {
    bool tryIt = false;
    bool restore = false;
};

// "Try it" while any item that is there is on; otherwise "Restore" while any is off.
TroubleshootButtons ComputeButtons(const TroubleshootState& state);
// The display-helper tool's switches that turn the logon programs off or on again;
// empty when no logon program needs changing (the tool is then not run).
CString TryItParameters(const TroubleshootState& state);
CString RestoreParameters(const TroubleshootState& state);
