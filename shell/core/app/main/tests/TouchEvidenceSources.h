// What the touch evidence (CTouchEvidence) reads of the two ends of a touch's road:
// the simulated controller that played the samples and the program they were played
// to. The touch tests read the real ones; a test of the evidence's own rules reads a
// recorded road.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The simulated touch controller's own record of the input reports it played.
class ITouchControllerRecord {
public:
    // A report it handed over: its bytes, how late (ms after it was due, rounded down)
    // and when (performance counter).
    struct HandedOver {
        std::vector<uint8_t> bytes;
        uint32_t lateMs = 0;
        LONGLONG at = 0;
    };
    // The number the next queued input report gets.
    virtual uint32_t InputQueued() = 0;
    // The reports first..end-1 it has handed over, oldest first. Those not handed over
    // yet are left out at the end; the oldest, whose record it no longer keeps, at the
    // start, counted in *forgotten: nothing is known of them but that they were handed over.
    virtual std::vector<HandedOver> InputHandedOver(uint32_t first, uint32_t end, uint32_t* forgotten) = 0;
    // Whether the touch library waits twenty times as long before it ends a touch of
    // this controller, whose model reports releases in bursts (EndsTouchesLate below).
    virtual bool EndsTouchesLate(bool handlingStartedAgain) = 0;
    // The controller's USB product id, by which the program's device link names it in
    // its trace.
    virtual uint16_t ProductId() = 0;

protected:
    ~ITouchControllerRecord() = default;
};

// Whether the touch library ends the touches of a controller of the model twenty times
// later than others. It does so for the model 108, and for the model 109 when that is
// its current device as its handling of touches starts: the device the program chose,
// which it has not chosen yet when it first starts the handling, only when it starts
// it again (after the library renewed its device list).
inline bool EndsTouchesLate(int model, bool handlingStartedAgain) {
    return model == 108 || (model == 109 && handlingStartedAgain);
}

// The program the touches were played to: its trace, and whether it is still there
// to be given a touch again.
class ITracedProgram {
public:
    // Every trace line so far.
    virtual std::vector<std::string> Lines() = 0;
    // Waits until a trace line from index mark on contains text; false when the time
    // ran out.
    virtual bool WaitForLineAfter(size_t mark, const std::string& text, DWORD timeoutMs) = 0;
    // Why no touch can be played to it again: it ended (with its exit code), or its
    // main thread does not answer now; empty while it runs and answers.
    virtual std::string WhyNotAnswering() = 0;

protected:
    ~ITracedProgram() = default;
};
