/* Slot operations shared by the minidriver and the client library (see SimSlot.h). Freestanding
   C: no C runtime beyond memcpy and memset, which the kernel exports too. */
#include "devicesim/SimSlot.h"

#include <string.h>

void SimSlotReset(SimDeviceSlot* slot, uint32_t ownerProcessId, uint32_t generationSeed) {
    uint32_t generation = slot->generation + 1;
    if (slot->generation == 0) generation = generationSeed ? generationSeed : 1;
    memset(slot, 0, sizeof(*slot));
    slot->state = SIM_SLOT_PLUGGED;
    slot->generation = generation;
    slot->ownerProcessId = ownerProcessId;
}

int SimSlotQueueInput(SimDeviceSlot* slot, const uint8_t* bytes, uint32_t length, uint32_t delayMs, int64_t now) {
    if (length == 0 || length > SIM_MAX_REPORT || slot->inputTail - slot->inputHead >= SIM_INPUT_QUEUE) {
        ++slot->inputDropped;
        return 0;
    }
    SimReport* entry = &slot->input[slot->inputTail % SIM_INPUT_QUEUE];
    memset(entry, 0, sizeof(*entry));
    entry->length = (uint16_t)length;
    entry->delayMs = delayMs;
    entry->enqueueTime = now;
    memcpy(entry->bytes, bytes, length);
    ++slot->inputTail;
    return 1;
}

int64_t SimSlotInputDue(const SimDeviceSlot* slot, int64_t ticksPerMs) {
    if (slot->inputHead == slot->inputTail) return -1;
    const SimReport* entry = &slot->input[slot->inputHead % SIM_INPUT_QUEUE];
    /* The pause runs from the later of queueing and the previous delivery, so a burst keeps its
       spacing however late the reader comes, and a lone report waits its pause from queueing. */
    const int64_t start = entry->enqueueTime > slot->lastDelivery ? entry->enqueueTime : slot->lastDelivery;
    return start + (int64_t)entry->delayMs * ticksPerMs;
}

int SimSlotTakeInput(SimDeviceSlot* slot, int64_t now, int64_t ticksPerMs, SimReport* out) {
    const int64_t due = SimSlotInputDue(slot, ticksPerMs);
    if (due < 0 || due > now) return 0;
    SimReport* entry = &slot->input[slot->inputHead % SIM_INPUT_QUEUE];
    /* Kept in the queue's place until it is reused, for a client that asks how late its reports came. */
    const int64_t lateMs = ticksPerMs > 0 ? (now - due) / ticksPerMs : 0;
    entry->lateMs = (uint16_t)(lateMs > 0xFFFF ? 0xFFFF : lateMs);
    entry->handedOver = now;
    *out = *entry;
    ++slot->inputHead;
    slot->lastDelivery = now;
    return 1;
}

void SimSlotCapture(SimDeviceSlot* slot, uint32_t kind, const uint8_t* bytes, uint32_t length, int64_t now) {
    SimCapture* entry = &slot->capture[slot->captureCount % SIM_CAPTURE_LOG];
    memset(entry, 0, sizeof(*entry));
    if (length > SIM_MAX_REPORT) length = SIM_MAX_REPORT;
    entry->time = now;
    entry->kind = kind;
    entry->length = (uint16_t)length;
    memcpy(entry->bytes, bytes, length);
    ++slot->captureCount;
}

static int RuleMatches(const SimRule* rule, uint32_t kind, const uint8_t* bytes, uint32_t length) {
    if (!(rule->flags & SIM_RULE_ENABLED) || !(rule->triggerKinds & SIM_CAPTURE_BIT(kind))) return 0;
    if (rule->matchLength != 0 && rule->matchLength != length) return 0;
    if (rule->prefixLength > length) return 0;
    return memcmp(rule->prefix, bytes, rule->prefixLength) == 0;
}

int SimSlotApplyRules(SimDeviceSlot* slot, uint32_t kind, const uint8_t* bytes, uint32_t length, int64_t now) {
    for (uint32_t i = 0; i < SIM_RULE_SLOTS; ++i) {
        SimRule* rule = &slot->rules[i];
        if (!RuleMatches(rule, kind, bytes, length)) continue;
        ++rule->hits;
        if (rule->flags & SIM_RULE_ONCE) rule->flags &= ~SIM_RULE_ENABLED;
        for (uint32_t r = 0; r < rule->replyCount && r < SIM_RULE_REPLIES; ++r) {
            const SimReport* reply = &rule->replies[r];
            SimSlotQueueInput(slot, reply->bytes, reply->length, reply->delayMs, now);
        }
        return (int)i;
    }
    return -1;
}

const SimAnswer* SimSlotFindAnswer(const SimDeviceSlot* slot, uint32_t reportType, uint8_t reportId) {
    for (uint32_t i = 0; i < SIM_ANSWER_SLOTS; ++i) {
        const SimAnswer* answer = &slot->answers[i];
        if (answer->reportType == reportType && answer->reportId == reportId) return answer;
    }
    return 0;
}

int SimSlotStoreAnswer(SimDeviceSlot* slot, uint32_t reportType, const uint8_t* bytes, uint32_t length) {
    if (length == 0 || length > SIM_MAX_REPORT) return 0;
    SimAnswer* target = (SimAnswer*)SimSlotFindAnswer(slot, reportType, bytes[0]);
    for (uint32_t i = 0; !target && i < SIM_ANSWER_SLOTS; ++i) {
        if (slot->answers[i].reportType == 0) target = &slot->answers[i];
    }
    if (!target) return 0;
    memset(target, 0, sizeof(*target));
    target->reportType = (uint8_t)reportType;
    target->reportId = bytes[0];
    target->length = (uint16_t)length;
    memcpy(target->bytes, bytes, length);
    return 1;
}

int SimSlotAddRule(SimDeviceSlot* slot, const SimRule* rule) {
    if (rule->prefixLength > SIM_MAX_REPORT || rule->replyCount > SIM_RULE_REPLIES) return -1;
    for (uint32_t r = 0; r < rule->replyCount; ++r) {
        if (rule->replies[r].length == 0 || rule->replies[r].length > SIM_MAX_REPORT) return -1;
    }
    for (uint32_t i = 0; i < SIM_RULE_SLOTS; ++i) {
        if (slot->rules[i].flags == 0 && slot->rules[i].hits == 0 && slot->rules[i].triggerKinds == 0) {
            slot->rules[i] = *rule;
            slot->rules[i].flags |= SIM_RULE_ENABLED;
            slot->rules[i].hits = 0;
            return (int)i;
        }
    }
    return -1;
}
