/*
 * Turns the unpacked items of an input report into one run of bytes and holds such runs until they
 * are taken. The joining functions keep no state, so threads meet only at the queue, whose methods
 * each take its lock. A report's arrival time enters and leaves the queue with it.
 */
#include "HidInput.h"

#include <algorithm>
#include <cstring>

#include "HWComBase.h"

namespace {

bool JoinsEveryItem(WORD productId, int kind) {
    return productId == 0x3CC0 || productId == 0x4080 ||
           (kind != kKindHid1 && kind != kKindHid2 && kind != kKindHid1Coded);
}

// Button usages take two bytes, low byte first, so 0x0123 becomes 23 01; a single value gives only
// its low byte.
void AppendItem(const HidDataItem& item, std::vector<BYTE>& out) {
    if (item.isButton) {
        for (USAGE usage : item.usageList) {
            out.push_back(static_cast<BYTE>(usage & 0xFF));
            out.push_back(static_cast<BYTE>(usage >> 8));
        }
    } else if (item.IsArray()) {
        out.insert(out.end(), item.array.begin(), item.array.end());
    } else {
        out.push_back(static_cast<BYTE>(item.value & 0xFF));
    }
}

}  // namespace

std::vector<BYTE> JoinInputReport(const std::vector<HidDataItem>& items, WORD productId, int kind, size_t reportLength) {
    std::vector<BYTE> joined;
    if (JoinsEveryItem(productId, kind)) {
        for (auto it = items.rbegin(); it != items.rend(); ++it) AppendItem(*it, joined);
        return joined;
    }
    if (items.size() < 2 || reportLength == 0) return joined;
    const HidDataItem& array = items[0];
    const HidDataItem& value = items[1];
    // With a reportLength of 8 the array must hold exactly 7 bytes, which makes 8 joined bytes;
    // another shape returns empty.
    if (array.isButton || value.isButton || array.array.size() != reportLength - 1 || value.array.size() > 1)
        return joined;
    joined.push_back(static_cast<BYTE>(value.value & 0xFF));
    joined.insert(joined.end(), array.array.begin(), array.array.end());
    return joined;
}

void CHidInputQueue::Push(std::vector<BYTE> report, LONGLONG arrivedAt) {
    CSingleLock lock(&m_lock, TRUE);
    if (m_reports.size() >= kCapacity) m_reports.pop_front();
    m_reports.push_back({std::move(report), arrivedAt});
}

bool CHidInputQueue::Pop(BYTE* buffer, size_t length, LONGLONG* arrivedAt) {
    CSingleLock lock(&m_lock, TRUE);
    if (m_reports.empty()) return false;
    const Queued& queued = m_reports.front();
    // A shorter report leaves the rest of buffer as it was; a longer one loses its tail.
    std::memcpy(buffer, queued.report.data(), std::min(length, queued.report.size()));
    if (arrivedAt) *arrivedAt = queued.arrivedAt;
    m_reports.pop_front();
    return true;
}

void CHidInputQueue::Clear() {
    CSingleLock lock(&m_lock, TRUE);
    m_reports.clear();
}

size_t CHidInputQueue::Size() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_reports.size();
}
