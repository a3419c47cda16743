// What the poll's periodic ticks call (CPollTicker, CRcTimeSource).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

struct PollCalls {
    // One poll cycle; gives when the reports it took arrived (performance counter,
    // oldest first), which the ticks' phase follows.
    std::function<std::vector<LONGLONG>()> tick;
    // Whether a report waits to be taken: a tick that waits for a report the phase
    // expects asks this until one has come.
    std::function<bool()> reportWaiting;
};
