// The millisecond clock that stamps motion records. The library uses the
// multimedia system time; tests and the benchmark inject a clock of their own.
#pragma once

#include <cstdint>

class ITickClock {
public:
    virtual uint32_t NowMs() const = 0;

protected:
    ~ITickClock() = default;
};

// Multimedia system time (timeGetTime), wrapping every 49.7 days.
class CMultimediaClock final : public ITickClock {
public:
    uint32_t NowMs() const override;
};
