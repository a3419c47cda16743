/*
 * Registers each message name once per process, on first use, and returns the cached id
 * afterwards.
 */
#include "ipc/LumbraIpc.h"
#include "ipc/TapdeckIpc.h"

UINT TapdeckIpcMessage() {
    static const UINT id = ::RegisterWindowMessageW(kTapdeckIpcMessageName);
    return id;
}

UINT LumbraIpcMessage() {
    static const UINT id = ::RegisterWindowMessageW(kLumbraIpcMessageName);
    return id;
}
