// What the device manager needs from the machine: device objects of each family,
// the time, waits and a periodic tick. The library uses the system's; tests give
// their own so that the poll can be driven cycle by cycle.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "HWComBase.h"

class CRcDeviceSource {
public:
    virtual ~CRcDeviceSource() = default;
    // A new, unopened device object of the family; null when the family is not served.
    virtual CHWComBase* Create(RcFamily family) = 0;
};

class CRcTimeSource {
public:
    virtual ~CRcTimeSource() = default;
    // Milliseconds of the system's multimedia time.
    virtual DWORD NowMs() = 0;
    virtual void Wait(DWORD ms) = 0;
    // Calls tick every periodMs on another thread until StopTicks, with the system
    // timer at resolutionMs meanwhile. A tick gives when the reports it took arrived
    // (performance counter, oldest first): the ticks' phase follows the arrivals
    // (CPollPhase).
    virtual void StartTicks(UINT periodMs, UINT resolutionMs, std::function<std::vector<LONGLONG>()> tick) = 0;
    // Stops the ticks; a tick in progress has finished when it returns, unless it is
    // called from inside that tick (the tick then ends its thread when it returns).
    virtual void StopTicks() = 0;
};

// The library's own: the real device classes; timeGetTime, Sleep and a poll thread
// (one per manager, CPollTicker).
CRcDeviceSource& SystemDeviceSource();
std::unique_ptr<CRcTimeSource> MakeSystemTimeSource();
