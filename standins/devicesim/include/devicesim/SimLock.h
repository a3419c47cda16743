/* The spin lock of the shared control block, used by the drivers and the client library alike.
   Holders only copy a few kilobytes under it. A holder that died with the lock taken (a test
   process killed at the wrong moment) must not stall every later test, so a waiter that has
   waited SIM_LOCK_STEAL_MS takes the lock over.

   The includer defines SIM_LOCK_NOW_MS() (a millisecond clock) and SIM_LOCK_YIELD() first. */
#ifndef DEVICESIM_SIMLOCK_H
#define DEVICESIM_SIMLOCK_H

#include "SimShared.h"

#define SIM_LOCK_STEAL_MS 2000u

static inline void SimLockAcquire(SimSharedBlock* block) {
    uint64_t waitStart = 0;
    for (unsigned spins = 0;; ++spins) {
        if (InterlockedCompareExchange((volatile LONG*)&block->lock, 1, 0) == 0) return;
        if (spins < 64) continue;
        if (waitStart == 0) waitStart = SIM_LOCK_NOW_MS();
        else if (SIM_LOCK_NOW_MS() - waitStart > SIM_LOCK_STEAL_MS) return;
        SIM_LOCK_YIELD();
    }
}

static inline void SimLockRelease(SimSharedBlock* block) {
    InterlockedExchange((volatile LONG*)&block->lock, 0);
}

#endif
