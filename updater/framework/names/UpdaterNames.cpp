/*
 * Turns the shared message names into identifiers, each registered once per process and kept in a
 * function-local static, a failed 0 included. RegisterUpdaterMessages leaves TaskbarCreated out;
 * that one is registered when first asked for.
 */
#include "framework/names/UpdaterNames.h"

UINT AutoUpdateIpcMessage() {
    static const UINT id = RegisterWindowMessageA(aunames::kAutoUpdateIpcMessage);
    return id;
}

UINT DownloadManagerProbeMessage() {
    static const UINT id = RegisterWindowMessageA(aunames::kDownloadManagerProbeMessage);
    return id;
}

UINT CopyManagerProbeMessage() {
    static const UINT id = RegisterWindowMessageA(aunames::kCopyManagerProbeMessage);
    return id;
}

UINT TaskbarCreatedMessage() {
    static const UINT id = RegisterWindowMessageA(aunames::kTaskbarCreatedMessage);
    return id;
}

void RegisterUpdaterMessages() {
    AutoUpdateIpcMessage();
    DownloadManagerProbeMessage();
    CopyManagerProbeMessage();
}
