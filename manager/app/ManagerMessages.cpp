/*
 * Builds the table of registered message ids on the first call and returns that same table
 * afterwards.
 */
#include "app/ManagerMessages.h"

#include "agent/ManagerIpcCodes.h"
#include "schedule/UpdateSchedule.h"

const ManagerRegisteredMessages& RegisteredMessages() {
    // The entries fill the struct by position, so their order must match its fields.
    static const ManagerRegisteredMessages messages = {
        RegisterWindowMessageW(kProbeMessageName),
        TapdeckIpcMessage(),
        RegisterWindowMessageW(kAutoUpdateMessageName),
        RegisterWindowMessageW(kFwUpdateManagerMessageName),
        RegisterWindowMessageW(kPalmoUiIpcMessageName),
    };
    return messages;
}
