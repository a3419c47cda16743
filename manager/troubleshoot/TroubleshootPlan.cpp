/*
 * Derives the buttons and the tool's switches from the state alone, without touching the system.
 */
#include "troubleshoot/TroubleshootPlan.h"

TroubleshootButtons ComputeButtons(const TroubleshootState& state) {
    TroubleshootButtons buttons;
    const bool anyOn = (state.nvsvcPresent && state.nvsvcEnabled) || (state.atiFound && state.atiEnabled) ||
                       (state.igfxFound && state.igfxEnabled);
    const bool anyOff = (state.nvsvcPresent && !state.nvsvcEnabled) || (state.atiFound && !state.atiEnabled) ||
                        (state.igfxFound && !state.igfxEnabled);
    buttons.tryIt = anyOn;
    // Restore waits until nothing is on: with the service on and ati off, only tryIt is set.
    buttons.restore = !anyOn && anyOff;
    return buttons;
}

CString TryItParameters(const TroubleshootState& state) {
    CString parameters;
    // The trailing space separates the switches: with both on, the result is "/di1:igfxpers.exe
    // /di2:ati2evxx.exe".
    if (state.igfxFound && state.igfxEnabled) parameters += L"/di1:igfxpers.exe ";
    if (state.atiFound && state.atiEnabled) parameters += L"/di2:ati2evxx.exe";
    return parameters;
}

CString RestoreParameters(const TroubleshootState& state) {
    CString parameters;
    // Only programs found and switched off are named, so the string is empty when just the service
    // is off.
    if (state.igfxFound && !state.igfxEnabled) parameters += L"/en1:igfxpers.exe ";
    if (state.atiFound && !state.atiEnabled) parameters += L"/en2:ati2evxx.exe ";
    return parameters;
}
