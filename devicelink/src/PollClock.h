// CPollClock: the time and the sleeps of the poll's ticker. The library uses the
// performance counter and Sleep; tests give a clock of their own, which moves when the
// ticker sleeps, so that a whole poll can be played through without waiting.
#pragma once

#include <windows.h>

#include <memory>

class CPollClock {
public:
    virtual ~CPollClock() = default;
    // Performance-counter ticks, and how many of them make a second.
    virtual LONGLONG Now() = 0;
    virtual LONGLONG Frequency() = 0;
    virtual void Sleep(DWORD ms) = 0;
};

std::shared_ptr<CPollClock> SystemPollClock();
