// CMotionRecordList: the motion records of the current touch, oldest first.
//
// A finger held down for minutes reports thousands of samples a minute, so the list
// is capped: when full, the oldest record but the first makes room. The first stays
// because the touch summary measures the press from it and the track starts with it.
// Records keep their address while held, and every record has an ordinal that is
// never reused, so code that handed a record out (and let the client run) can check
// afterwards whether that record is still held before it writes to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "touchapi/PmrTouchTypes.h"

class CMotionRecordList {
public:
    static constexpr size_t kDefaultCapacity = 10000;

    // capacity: at least 2 (the first record and the newest).
    explicit CMotionRecordList(size_t capacity = kDefaultCapacity);

    // Appends a copy and returns the held record; the oldest but the first is
    // dropped when the list is full.
    PMR_MOTION_RECORD& Append(const PMR_MOTION_RECORD& record);
    void Clear();

    size_t Size() const { return (m_first ? 1 : 0) + m_rest.size(); }
    bool IsEmpty() const { return !m_first; }
    // Null when empty.
    PMR_MOTION_RECORD* Last();
    const PMR_MOTION_RECORD* Last() const;
    const PMR_MOTION_RECORD* First() const { return m_first ? &m_first->record : nullptr; }
    // Ordinal of the newest record (0 when empty; real ordinals start at 1).
    uint64_t LastOrdinal() const;
    // The record with that ordinal, or null when it was dropped or cleared.
    PMR_MOTION_RECORD* Find(uint64_t ordinal);

    // Calls f(const PMR_MOTION_RECORD&) for every record, oldest first.
    template <typename F>
    void ForEach(F&& f) const {
        if (!m_first) return;
        f(m_first->record);
        for (const Entry& entry : m_rest) f(entry.record);
    }

private:
    struct Entry {
        PMR_MOTION_RECORD record;
        uint64_t ordinal;
    };

    size_t m_capacity;
    uint64_t m_nextOrdinal = 1;
    std::optional<Entry> m_first;
    // Consecutive ordinals; push_back and pop_front keep the others' addresses.
    std::deque<Entry> m_rest;
};
