/*
 * Stores the first record apart from the later ones, so that trimming the deque at its front can
 * never drop it. Clear does not reset the ordinal counter, so an ordinal from an earlier touch
 * finds nothing.
 */
#include "MotionRecordList.h"

#include <algorithm>

// The minimum of 2 guarantees that m_rest has an entry to drop whenever the list is full.
CMotionRecordList::CMotionRecordList(size_t capacity) : m_capacity(std::max<size_t>(capacity, 2)) {}

PMR_MOTION_RECORD& CMotionRecordList::Append(const PMR_MOTION_RECORD& record) {
    const uint64_t ordinal = m_nextOrdinal++;
    if (!m_first) {
        m_first.emplace(Entry{record, ordinal});
        return m_first->record;
    }
    if (Size() >= m_capacity) m_rest.pop_front();
    m_rest.push_back(Entry{record, ordinal});
    return m_rest.back().record;
}

void CMotionRecordList::Clear() {
    m_first.reset();
    // Gives the blocks back, so a finished long press leaves nothing behind.
    std::deque<Entry>().swap(m_rest);
}

PMR_MOTION_RECORD* CMotionRecordList::Last() {
    if (!m_rest.empty()) return &m_rest.back().record;
    return m_first ? &m_first->record : nullptr;
}

const PMR_MOTION_RECORD* CMotionRecordList::Last() const {
    return const_cast<CMotionRecordList*>(this)->Last();
}

uint64_t CMotionRecordList::LastOrdinal() const {
    if (!m_rest.empty()) return m_rest.back().ordinal;
    return m_first ? m_first->ordinal : 0;
}

PMR_MOTION_RECORD* CMotionRecordList::Find(uint64_t ordinal) {
    if (m_first && m_first->ordinal == ordinal) return &m_first->record;
    if (m_rest.empty() || ordinal < m_rest.front().ordinal) return nullptr;
    // Consecutive ordinals make the distance from the front an index: with 1, 3 and 4 held,
    // ordinal 4 gives offset 1.
    const uint64_t offset = ordinal - m_rest.front().ordinal;
    return offset < m_rest.size() ? &m_rest[static_cast<size_t>(offset)].record : nullptr;
}
