#include "PollClock.h"

namespace {

class CSystemPollClock : public CPollClock {
public:
    LONGLONG Now() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    LONGLONG Frequency() override {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }
    // A plain sleep, not a wait on an object: under Wine a wait with a time-out goes
    // through the server and wakes later on a busy machine.
    void Sleep(DWORD ms) override { ::Sleep(ms); }
};

}  // namespace

std::shared_ptr<CPollClock> SystemPollClock() { return std::make_shared<CSystemPollClock>(); }
