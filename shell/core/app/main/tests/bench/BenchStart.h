// The start of the benchmarks of Tapdeck.exe: the simulated touch monitor plugged and
// the program started on it as the manager starts it, its float button shown.
#pragma once

#include <cstdio>
#include <string>

#include "../SimulatedMonitor.h"
#include "ipc/TapdeckIpc.h"

// False, with the reason printed, when it failed.
inline bool StartTapdeck(CManagerWindow& manager, CTapdeckProcess& program) {
    manager.codes.clear();  // a program started before has reported already
    if (!program.Start(manager.CommandLine(102)) || !manager.WaitForCode(TD_AGENT_DONE_INIT, 60000) ||
        !program.WaitForLineAfter(0, "menu state 1001", 10000, 5)) {
        std::printf("Tapdeck did not start\n");
        return false;
    }
    return true;
}

// False, with the reason printed, when either failed.
inline bool StartOnSimulatedMonitor(CSimulatedTouchMonitor& monitor, CManagerWindow& manager, CTapdeckProcess& program) {
    std::string error;
    if (!monitor.Plug(&error)) {
        std::printf("no simulated monitor: %s\n", error.c_str());
        return false;
    }
    return StartTapdeck(manager, program);
}
