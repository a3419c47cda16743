// The input side of a HID device object: joining the items of one input report into
// the bytes the library works with, and the queue of joined reports.
#pragma once

#include <windows.h>

#include <deque>
#include <vector>

#include "HidRecord.h"
#include "classlib/Sync.h"

// The joined report of one read, or empty when the layout is not one the library
// knows. Products 0x3CC0 and 0x4080 (and objects of no HID kind) join every item,
// last to first; the others send a value byte and an array of reportLength - 1
// bytes, joined as the value byte followed by the array.
std::vector<BYTE> JoinInputReport(const std::vector<HidDataItem>& items, WORD productId, int kind, size_t reportLength);

// Joined reports, oldest first, each with the time it arrived, shared by the reader
// thread and the poll.
class CHidInputQueue {
public:
    // A consumer that does not keep up loses the oldest reports first.
    static constexpr size_t kCapacity = 101;

    // arrivedAt: performance-counter ticks.
    void Push(std::vector<BYTE> report, LONGLONG arrivedAt = 0);
    // Copies the oldest report into buffer (at most length bytes) and drops it, and
    // tells when it arrived; false when the queue is empty.
    bool Pop(BYTE* buffer, size_t length, LONGLONG* arrivedAt = nullptr);
    void Clear();
    size_t Size() const;

private:
    struct Queued {
        std::vector<BYTE> report;
        LONGLONG arrivedAt;
    };
    mutable CCriticalSection m_lock;
    std::deque<Queued> m_reports;
};
