// CTraceLineQueue: trace lines waiting for the output, a bounded number of them, in
// the order they were queued. Any thread may queue without ever waiting for another:
// a line that finds no room is counted as left out, and the count goes with the next
// line that finds room (or stays for whoever takes the lines to tell it). No memory
// is taken while queueing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class CTraceLineQueue {
public:
    static constexpr size_t kCapacity = 32;  // a power of two
    static constexpr size_t kLineBytes = 1024;

    struct Line {
        uint32_t leftOutBefore;  // lines that found no room just before this one
        uint32_t length;
        char text[kLineBytes];
    };

    CTraceLineQueue();
    CTraceLineQueue(const CTraceLineQueue&) = delete;
    CTraceLineQueue& operator=(const CTraceLineQueue&) = delete;

    // Queues the text (cut to kLineBytes); false when it found no room and was left out.
    bool Push(const char* text, size_t length);
    // Takes the oldest line; false when none waits.
    bool Pop(Line& line);
    // The lines left out since the last line that found room, now told: zero afterwards.
    uint32_t TakeLeftOut() { return m_leftOut.exchange(0); }
    uint32_t LeftOut() const { return m_leftOut.load(); }

private:
    struct Slot {
        // Which turn of the ring the slot is ready for: its position when free to fill,
        // one more when filled.
        std::atomic<size_t> turn;
        Line line;
    };
    Slot m_slots[kCapacity];
    std::atomic<size_t> m_pushAt{0};
    std::atomic<size_t> m_popAt{0};
    std::atomic<uint32_t> m_leftOut{0};
};
