/* Kernel side of the shared control block (see SimKernelBlock.h). */
#include "SimKernelBlock.h"

/* Documented kernel calls that ntddk.h of MinGW does not declare. */
NTSYSAPI NTSTATUS NTAPI ZwYieldExecution(void);
NTSYSAPI NTSTATUS NTAPI ZwCreateEvent(PHANDLE event, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                      EVENT_TYPE type, BOOLEAN initialState);
NTSYSAPI NTSTATUS NTAPI ZwSetEvent(HANDLE event, PLONG previousState);
NTSYSAPI NTSTATUS NTAPI ZwWaitForSingleObject(HANDLE handle, BOOLEAN alertable, PLARGE_INTEGER timeout);

/* Starts at 1 so that NowMs has a divisor before SimKernelOpen has measured the real rate. */
static LONGLONG g_ticksPerMs = 1;

LONGLONG SimKernelNow(void) {
    return KeQueryPerformanceCounter(NULL).QuadPart;
}

static uint64_t NowMs(void) {
    return (uint64_t)(SimKernelNow() / g_ticksPerMs);
}

#define SIM_LOCK_NOW_MS() NowMs()
#define SIM_LOCK_YIELD() ZwYieldExecution()
#include "devicesim/SimLock.h"

/* The lock does not nest: a thread that takes it again while holding it spins until the takeover
   time has passed. */
void SimKernelLock(SimSharedBlock* block) {
    SimLockAcquire(block);
}

void SimKernelUnlock(SimSharedBlock* block) {
    SimLockRelease(block);
}

/* The string points into the caller's buffer, so the buffer must live as long as the name is used.
   The prefix takes 18 characters, which leaves 78 of the 96 for the name; the append results are
   not looked at. */
static void InitObjectName(UNICODE_STRING* out, WCHAR* buffer, USHORT bufferChars, const WCHAR* name) {
    RtlInitEmptyUnicodeString(out, buffer, (USHORT)(bufferChars * sizeof(WCHAR)));
    RtlAppendUnicodeToString(out, L"\\BaseNamedObjects\\");
    RtlAppendUnicodeToString(out, name);
}

NTSTATUS SimKernelOpen(SimKernelBlock* kb, const WCHAR* wakeEventName) {
    LARGE_INTEGER frequency;
    KeQueryPerformanceCounter(&frequency);
    /* A 10 MHz counter gives 10000 ticks per millisecond; one slower than 1000 Hz would give 0 and
       is raised to 1. This comes before the lock is first taken, because the lock's takeover time
       is measured with it. */
    g_ticksPerMs = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
    kb->ticksPerMs = g_ticksPerMs;

    WCHAR nameBuffer[96];
    UNICODE_STRING name;
    OBJECT_ATTRIBUTES attributes;
    InitObjectName(&name, nameBuffer, 96, SIM_SECTION_NAME);
    /* OBJ_OPENIF opens the section when a client made it first, which NT_SUCCESS also counts as
       success. */
    InitializeObjectAttributes(&attributes, &name, OBJ_OPENIF | OBJ_KERNEL_HANDLE, NULL, NULL);
    LARGE_INTEGER size;
    size.QuadPart = sizeof(SimSharedBlock);
    NTSTATUS status = ZwCreateSection(&kb->section, SECTION_ALL_ACCESS, &attributes, &size, PAGE_READWRITE,
                                      SEC_COMMIT, NULL);
    if (!NT_SUCCESS(status)) return status;

    PVOID view = NULL;
    SIZE_T viewSize = 0;
    status = ZwMapViewOfSection(kb->section, NtCurrentProcess(), &view, 0, 0, NULL, &viewSize, ViewUnmap, 0,
                                PAGE_READWRITE);
    if (!NT_SUCCESS(status)) return status;
    SimSharedBlock* block = (SimSharedBlock*)view;
    /* An existing section keeps its own size whatever was asked for, so a smaller one is turned
       away before its header is touched. */
    if (viewSize < sizeof(SimSharedBlock)) return STATUS_REVISION_MISMATCH;
    SimKernelLock(block);
    /* A new paging-file section is filled with zeros, so magic 0 means nobody has set it up. The
       header is written under the lock, so the next opener finds all of it. */
    if (block->magic == 0) {
        block->layoutVersion = SIM_LAYOUT_VERSION;
        block->blockSize = sizeof(SimSharedBlock);
        block->magic = SIM_MAGIC;
    }
    const BOOLEAN ours = block->magic == SIM_MAGIC && block->layoutVersion == SIM_LAYOUT_VERSION &&
                         block->blockSize == sizeof(SimSharedBlock);
    SimKernelUnlock(block);
    if (!ours) {
        ZwUnmapViewOfSection(NtCurrentProcess(), view);
        return STATUS_REVISION_MISMATCH;
    }
    kb->block = block;

    InitObjectName(&name, nameBuffer, 96, wakeEventName);
    InitializeObjectAttributes(&attributes, &name, OBJ_OPENIF | OBJ_KERNEL_HANDLE, NULL, NULL);
    return ZwCreateEvent(&kb->wakeEvent, EVENT_ALL_ACCESS, &attributes, SynchronizationEvent, FALSE);
}

static VOID NTAPI WorkerThread(PVOID context) {
    SimKernelBlock* kb = (SimKernelBlock*)context;
    while (!kb->stop) {
        LARGE_INTEGER timeout;
        /* A negative timeout is relative, in units of 100 ns: 5 ms becomes -50000. */
        timeout.QuadPart = -10000LL * (LONGLONG)kb->nextWaitMs();
        /* Wake-ups set before this wait merge into one, so a step has to deal with everything
           pending. A timeout runs the step as well. */
        ZwWaitForSingleObject(kb->wakeEvent, FALSE, &timeout);
        if (kb->stop) break;
        kb->step();
    }
    PsTerminateSystemThread(STATUS_SUCCESS);
}

NTSTATUS SimKernelStartWorker(SimKernelBlock* kb, SimWorkerStep step, ULONG (*nextWaitMs)(void)) {
    kb->step = step;
    kb->nextWaitMs = nextWaitMs;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, NULL, OBJ_KERNEL_HANDLE, NULL, NULL);
    /* The thread may run at once, so both callbacks are stored before this call. */
    return PsCreateSystemThread(&kb->thread, THREAD_ALL_ACCESS, &attributes, NULL, NULL, WorkerThread, kb);
}

void SimKernelWake(SimKernelBlock* kb) {
    if (kb->wakeEvent) ZwSetEvent(kb->wakeEvent, NULL);
}

/* Expects kb to have been zeroed before SimKernelOpen, since it tells from each member what there
   is to release. The worker is waited for before the block is unmapped, as its step may still be
   using it. Must run in the process that mapped the view. */
void SimKernelClose(SimKernelBlock* kb) {
    if (kb->thread) {
        InterlockedExchange(&kb->stop, 1);
        SimKernelWake(kb);
        ZwWaitForSingleObject(kb->thread, FALSE, NULL);
        ZwClose(kb->thread);
        kb->thread = NULL;
    }
    if (kb->block) ZwUnmapViewOfSection(NtCurrentProcess(), kb->block);
    kb->block = NULL;
    if (kb->section) ZwClose(kb->section);
    kb->section = NULL;
    if (kb->wakeEvent) ZwClose(kb->wakeEvent);
    kb->wakeEvent = NULL;
}
