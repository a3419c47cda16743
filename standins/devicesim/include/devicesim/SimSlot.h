/* Operations on one simulated HID device's slot of the shared control block: the input queue
   with its pauses, the capture log, the stored answers and the reply rules. Pure C over the slot
   memory, so the minidriver, the client library and user-mode tests share one implementation.
   Every call expects the block's lock to be held. Times are performance-counter ticks;
   ticksPerMs converts pauses. */
#ifndef DEVICESIM_SIMSLOT_H
#define DEVICESIM_SIMSLOT_H

#include "SimShared.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Empties queues, log, answers and rules and marks the slot plugged for a new generation. A
   fresh block's slot starts its generations at the seed, so that a device left over from an
   earlier Wine session (whose registry key names an old generation) is never taken for a new one. */
void SimSlotReset(SimDeviceSlot* slot, uint32_t ownerProcessId, uint32_t generationSeed);

/* Queues one input report (id byte first). delayMs: the least pause after the previous
   delivery (or after now, when nothing was delivered since). 0 when the report does not fit
   or the queue is full (counted in inputDropped). */
int SimSlotQueueInput(SimDeviceSlot* slot, const uint8_t* bytes, uint32_t length, uint32_t delayMs, int64_t now);

/* When the oldest queued report may be delivered, or -1 when the queue is empty. */
int64_t SimSlotInputDue(const SimDeviceSlot* slot, int64_t ticksPerMs);

/* When the oldest queued report is due at `now`, moves it to *out and returns 1; otherwise 0. Its place in
   the queue keeps how late it came (lateMs) and when (handedOver) until the place is reused. */
int SimSlotTakeInput(SimDeviceSlot* slot, int64_t now, int64_t ticksPerMs, SimReport* out);

void SimSlotCapture(SimDeviceSlot* slot, uint32_t kind, const uint8_t* bytes, uint32_t length, int64_t now);

/* Runs the reply rules on a report the product sent; the first enabled match queues its
   replies. Returns the index of the rule that fired, or -1. */
int SimSlotApplyRules(SimDeviceSlot* slot, uint32_t kind, const uint8_t* bytes, uint32_t length, int64_t now);

/* The stored answer of a report type and id, or NULL. */
const SimAnswer* SimSlotFindAnswer(const SimDeviceSlot* slot, uint32_t reportType, uint8_t reportId);

/* Stores (replaces) the answer of a report type and the id in bytes[0]. 0 when it does not fit. */
int SimSlotStoreAnswer(SimDeviceSlot* slot, uint32_t reportType, const uint8_t* bytes, uint32_t length);

/* Adds a rule; returns its index, or -1 when all rule slots are taken or it is malformed. */
int SimSlotAddRule(SimDeviceSlot* slot, const SimRule* rule);

#ifdef __cplusplus
}
#endif

#endif
