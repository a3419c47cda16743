/*
 * Registers each shared window message once and hands out its number. A function's first call
 * registers and later calls return the stored value, even the 0 of a failure; RegisterFwMessages
 * makes all four first calls.
 */
#include "strings/FwNames.h"

UINT FwUpdateManagerMessage() {
    static const UINT message = RegisterWindowMessageW(fwnames::kFwUpdateManagerMessage);
    return message;
}

UINT FwAutoUpdateMessage() {
    static const UINT message = RegisterWindowMessageW(fwnames::kAutoUpdateMessage);
    return message;
}

UINT FwShellMessage() {
    static const UINT message = RegisterWindowMessageW(fwnames::kShellMessage);
    return message;
}

UINT FwProbeMessage() {
    static const UINT message = RegisterWindowMessageW(fwnames::kProbeMessage);
    return message;
}

void RegisterFwMessages() {
    FwUpdateManagerMessage();
    FwAutoUpdateMessage();
    FwShellMessage();
    FwProbeMessage();
}
