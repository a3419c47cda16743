// What the device manager needs from the machine: device objects of each family,
// the time, waits and a periodic tick. The library uses the system's; tests give
// their own so that the poll can be driven cycle by cycle.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "HWComBase.h"
#include "PollCalls.h"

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
    // Calls calls.tick every periodMs on another thread until StopTicks, with the
    // system timer at resolutionMs meanwhile. A tick gives when the reports it took
    // arrived: the ticks' phase follows the arrivals, and a tick may wait a little for
    // a report expected any moment (CPollPhase, CPollTicker).
    virtual void StartTicks(UINT periodMs, UINT resolutionMs, PollCalls calls) = 0;
    // Stops the ticks; a call in progress has returned when it returns, unless it is
    // called from inside that call (the ticks' thread then ends when it returns).
    virtual void StopTicks() = 0;
    // The same, waiting at most waitMs for a call in progress: true when none is in
    // progress any more (or when called from inside it) and none will start; false
    // when one still ran, and then afterCall runs on the ticks' thread once it has
    // returned. After false, afterCall may delete this object at any moment.
    virtual bool StopTicksWithin(DWORD waitMs, std::function<void()> afterCall) = 0;
};

// The library's own: the real device classes; timeGetTime, Sleep and a poll thread
// (one per manager, CPollTicker).
CRcDeviceSource& SystemDeviceSource();
std::unique_ptr<CRcTimeSource> MakeSystemTimeSource();
