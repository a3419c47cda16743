// What the troubleshooter does to the system, one place each: NVIDIA's display
// service, running the display-helper tool elevated and restarting Windows.
#pragma once

#include <windows.h>

#include "classlib/String.h"

constexpr LPCWSTR kNvidiaServiceName = L"nvsvc";
constexpr LPCWSTR kDisplayHelperTool = L"RazaveSvc.exe";

struct ServiceState {
    bool present = false;
    bool enabled = false;  // not stopped-and-on-demand
};
// Present only when the service manager opens with all access and the service with
// query rights; a stopped service that starts on demand counts as disabled.
ServiceState ReadServiceState(LPCWSTR serviceName);
// Stops the service, then sets it to start on demand.
void StopAndSetDemandStart(LPCWSTR serviceName);
// Sets the service to start automatically, then starts it.
void SetAutoStartAndStart(LPCWSTR serviceName);

// Runs file with the "runas" verb, hidden, and waits (polling every 500 ms) until it
// has ended, whatever its exit code. FALSE when it could not be started.
BOOL RunElevated(LPCWSTR file, LPCWSTR parameters, LPCWSTR folder);

// Enables the shutdown privilege (telling the user when that fails), waits a
// second and restarts Windows.
void RebootSystem();
