/* Kernel side of the shared control block: both simulation drivers map it, create their wake
   event and run one worker thread that a client wakes (or that wakes itself on a timeout). */
#ifndef DEVICESIM_SIMKERNELBLOCK_H
#define DEVICESIM_SIMKERNELBLOCK_H

#include <ntddk.h>

#include "devicesim/SimShared.h"

typedef void (*SimWorkerStep)(void);

typedef struct SimKernelBlock {
    SimSharedBlock* block; /* NULL when the section could not be mapped or has another layout */
    HANDLE section;
    HANDLE wakeEvent;
    HANDLE thread;
    volatile LONG stop;
    LONGLONG ticksPerMs;
    SimWorkerStep step;       /* run by the worker after every wake */
    ULONG (*nextWaitMs)(void); /* how long the worker may sleep at most */
} SimKernelBlock;

/* Maps the block (creating it when no one has) and creates the named wake event. */
NTSTATUS SimKernelOpen(SimKernelBlock* kb, const WCHAR* wakeEventName);
/* Starts the worker thread that calls step() after every wake. */
NTSTATUS SimKernelStartWorker(SimKernelBlock* kb, SimWorkerStep step, ULONG (*nextWaitMs)(void));
/* Stops the worker, unmaps the block and closes the handles. */
void SimKernelClose(SimKernelBlock* kb);
void SimKernelWake(SimKernelBlock* kb);

LONGLONG SimKernelNow(void); /* performance-counter ticks */
void SimKernelLock(SimSharedBlock* block);
void SimKernelUnlock(SimSharedBlock* block);

#endif
