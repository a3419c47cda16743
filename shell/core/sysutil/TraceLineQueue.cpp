#include "TraceLineQueue.h"

#include <cstring>

static_assert((CTraceLineQueue::kCapacity & (CTraceLineQueue::kCapacity - 1)) == 0, "the ring wraps by a mask");

namespace {

constexpr size_t kMask = CTraceLineQueue::kCapacity - 1;

// How far a slot's turn is ahead of the one wanted (negative: behind).
ptrdiff_t Ahead(size_t turn, size_t wanted) { return static_cast<ptrdiff_t>(turn - wanted); }

}  // namespace

CTraceLineQueue::CTraceLineQueue() {
    for (size_t i = 0; i < kCapacity; ++i) m_slots[i].turn.store(i, std::memory_order_relaxed);
}

// A slot is claimed by moving the push position past it, then filled and handed over
// by its turn: a thread stopped between the two holds up only the taker, never
// another thread that queues.
bool CTraceLineQueue::Push(const char* text, size_t length) {
    const uint32_t leftOut = TakeLeftOut();
    size_t at = m_pushAt.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;) {
        slot = &m_slots[at & kMask];
        const ptrdiff_t ahead = Ahead(slot->turn.load(std::memory_order_acquire), at);
        if (ahead == 0) {
            if (m_pushAt.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) break;
        } else if (ahead < 0) {
            m_leftOut.fetch_add(leftOut + 1);  // full: the taker has not freed the slot of a turn ago
            return false;
        } else {
            at = m_pushAt.load(std::memory_order_relaxed);
        }
    }
    if (length > kLineBytes) length = kLineBytes;
    std::memcpy(slot->line.text, text, length);
    slot->line.length = static_cast<uint32_t>(length);
    slot->line.leftOutBefore = leftOut;
    slot->turn.store(at + 1, std::memory_order_release);
    return true;
}

bool CTraceLineQueue::Pop(Line& line) {
    size_t at = m_popAt.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;) {
        slot = &m_slots[at & kMask];
        const ptrdiff_t ahead = Ahead(slot->turn.load(std::memory_order_acquire), at + 1);
        if (ahead == 0) {
            if (m_popAt.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) break;
        } else if (ahead < 0) {
            return false;
        } else {
            at = m_popAt.load(std::memory_order_relaxed);
        }
    }
    line.leftOutBefore = slot->line.leftOutBefore;
    line.length = slot->line.length;
    std::memcpy(line.text, slot->line.text, line.length);
    slot->turn.store(at + kCapacity, std::memory_order_release);
    return true;
}
