/* Stand-in of the maker's remote-control kernel driver: the devices "\\.\QVKELVO" and
   "\\.\QVKELVO_VA" with their buffered control codes. A test chooses through the shared control
   block whether the devices exist and whether they answer as the older receiver (100-byte
   records, firmware word) or as the pad receiver (8-byte raw packets), and fills the queues those
   codes read. Every open and control call is logged (Wine delivers an open to the driver after
   CreateFile has returned). A refused open is staged by the client library. */
#include "SimKernelBlock.h"

/* Answers opens and control codes from a control block shared with the test. DispatchControl holds
   the block's lock while Answer forms the reply from the mode and the queues and LogCall records
   it, then completes the request after unlocking; DispatchCreate takes the same path with a status
   chosen from the mode alone. Apart from these calls, a worker runs ApplyMode, which makes the
   symbolic links match the requested mode and names and then reports the request as applied.
   DriverEntry must open the block before it creates the devices and starts the worker. */
#define KELVO_READ_RECORD 0x222008u
#define KELVO_SELECT_SET 0x222010u
#define KELVO_FIRMWARE_WORD 0x222014u
#define KELVO_RF_IDENTIFIER 0x222018u
#define KELVO_READ_PACKET 0x222030u
#define KELVO_READ_AFTER_WAIT 0x222034u

#define KELVO_NAMES 2

/* The device extension. DriverEntry stores 1 << i in it, so the name in a logged call uses the
   same bits as the names mask that ApplyMode tests. */
typedef struct KelvoDevice {
    ULONG name; /* SIM_KELVO_NAME_PLAIN or SIM_KELVO_NAME_VA */
} KelvoDevice;

/* One index i ties together a device name, its link name, g_devices[i], g_linked[i] and bit i of
   the names mask, so the order must agree in all of them. */
static const WCHAR* const kDeviceNames[KELVO_NAMES] = {L"\\Device\\QvKelvoStandIn", L"\\Device\\QvKelvoStandInVa"};
static const WCHAR* const kLinkNames[KELVO_NAMES] = {L"\\DosDevices\\QVKELVO", L"\\DosDevices\\QVKELVO_VA"};

static SimKernelBlock g_shared;
static PDEVICE_OBJECT g_devices[KELVO_NAMES];
/* Whether link i exists, as far as SetLink's last create or delete told. */
static BOOLEAN g_linked[KELVO_NAMES];

/* The request must not be touched after IoCompleteRequest, so the status is returned from the
   parameter. For buffered calls, information is the number of bytes copied back to the caller. */
static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

/* Lock held. */
static void LogCall(ULONG code, ULONG name, const UCHAR* input, ULONG inputLength, ULONG outputLength,
                    NTSTATUS status) {
    SimKelvoState* kelvo = &g_shared.block->kelvo;
    /* callCount is a running total and only the index wraps, so once the log is full the newest
       call overwrites the oldest. */
    SimKelvoCall* call = &kelvo->calls[kelvo->callCount % SIM_KELVO_CALL_LOG];
    /* Clears the input bytes of the entry that used this slot before, which a shorter input would
       otherwise leave standing. */
    RtlZeroMemory(call, sizeof(*call));
    call->time = SimKernelNow();
    call->code = code;
    call->name = name;
    call->inputLength = inputLength;
    call->outputLength = outputLength;
    call->status = (uint32_t)status;
    /* Only the stored bytes are capped; call->inputLength keeps the full length the caller gave. */
    if (input) RtlCopyMemory(call->input, input, inputLength < SIM_KELVO_CALL_INPUT ? inputLength : SIM_KELVO_CALL_INPUT);
    ++kelvo->callCount;
}

static NTSTATUS NTAPI DispatchCreate(PDEVICE_OBJECT deviceObject, PIRP irp) {
    const KelvoDevice* device = (const KelvoDevice*)deviceObject->DeviceExtension;
    if (!g_shared.block) return Complete(irp, STATUS_OBJECT_NAME_NOT_FOUND, 0);
    SimKernelLock(g_shared.block);
    const ULONG mode = g_shared.block->kelvo.mode;
    const NTSTATUS status = mode == SIM_KELVO_REFUSING ? STATUS_ACCESS_DENIED
                            : mode == SIM_KELVO_ABSENT ? STATUS_OBJECT_NAME_NOT_FOUND
                                                       : STATUS_SUCCESS;
    LogCall(SIM_KELVO_CALL_OPEN, device->name, NULL, 0, 0, status);
    SimKernelUnlock(g_shared.block);
    return Complete(irp, status, 0);
}

static NTSTATUS NTAPI DispatchClose(PDEVICE_OBJECT deviceObject, PIRP irp) {
    (void)deviceObject;
    return Complete(irp, STATUS_SUCCESS, 0);
}

/* The answer of one control code in the current mode, into the buffered system buffer. Lock held. */
static NTSTATUS Answer(SimKelvoState* kelvo, ULONG code, UCHAR* buffer, ULONG inputLength, ULONG outputLength,
                       ULONG_PTR* information) {
    /* Checked on every call, because a handle opened in a receiver mode stays open when the test
       changes the mode. */
    if (kelvo->mode == SIM_KELVO_ABSENT) return STATUS_DEVICE_NOT_CONNECTED;
    if (kelvo->mode == SIM_KELVO_REFUSING) return STATUS_ACCESS_DENIED;
    /* Any mode that gets this far and is not the older one answers as the pad receiver. */
    const BOOLEAN older = kelvo->mode == SIM_KELVO_OLDER;
    switch (code) {
    case KELVO_READ_RECORD:
        /* A code of the other receiver ends in STATUS_INVALID_DEVICE_REQUEST, just like an unknown
           code. */
        if (!older) break;
        if (outputLength < SIM_KELVO_RECORD) return STATUS_BUFFER_TOO_SMALL;
        /* Head and tail are running counts, equal when the queue is empty. With head 3 and tail 5
           two records wait; this read takes the one at index 3 modulo the queue size and leaves
           head at 4. */
        if (kelvo->recordHead != kelvo->recordTail) {
            RtlCopyMemory(buffer, kelvo->records[kelvo->recordHead++ % SIM_KELVO_RECORD_QUEUE], SIM_KELVO_RECORD);
        } else {
            RtlZeroMemory(buffer, SIM_KELVO_RECORD);
            buffer[0] = buffer[1] = 2; /* the empty record */
        }
        *information = SIM_KELVO_RECORD;
        return STATUS_SUCCESS;
    case KELVO_SELECT_SET:
        if (!older) break;
        /* Only the input length is checked; information stays 0, so no bytes go back. */
        return inputLength < 2 ? STATUS_BUFFER_TOO_SMALL : STATUS_SUCCESS;
    case KELVO_FIRMWARE_WORD:
        if (!older) break;
        if (outputLength < sizeof(uint32_t)) return STATUS_BUFFER_TOO_SMALL;
        RtlCopyMemory(buffer, &kelvo->firmwareWord, sizeof(uint32_t));
        *information = sizeof(uint32_t);
        return STATUS_SUCCESS;
    case KELVO_READ_PACKET:
        if (older) break;
        if (outputLength < SIM_KELVO_PACKET) return STATUS_BUFFER_TOO_SMALL;
        if (kelvo->packetHead != kelvo->packetTail) {
            RtlCopyMemory(buffer, kelvo->packets[kelvo->packetHead++ % SIM_KELVO_PACKET_QUEUE], SIM_KELVO_PACKET);
        } else {
            RtlZeroMemory(buffer, SIM_KELVO_PACKET);
            /* An empty queue is still a successful read of full length; only this last byte marks
               it. */
            buffer[7] = 0xF0; /* nothing to read */
        }
        *information = SIM_KELVO_PACKET;
        return STATUS_SUCCESS;
    case KELVO_READ_AFTER_WAIT:
        if (older) break;
        if (outputLength < SIM_KELVO_PACKET) return STATUS_BUFFER_TOO_SMALL;
        /* Answers at once with zeros and leaves the packet queue as it is. */
        RtlZeroMemory(buffer, SIM_KELVO_PACKET);
        *information = SIM_KELVO_PACKET;
        return STATUS_SUCCESS;
    case KELVO_RF_IDENTIFIER:
        if (older) break;
        return inputLength < 8 ? STATUS_BUFFER_TOO_SMALL : STATUS_SUCCESS;
    default: break;
    }
    return STATUS_INVALID_DEVICE_REQUEST;
}

static NTSTATUS NTAPI DispatchControl(PDEVICE_OBJECT deviceObject, PIRP irp) {
    const KelvoDevice* device = (const KelvoDevice*)deviceObject->DeviceExtension;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    const ULONG inputLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG outputLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    /* The low two bits of these control codes are 0 (METHOD_BUFFERED), so input and output share
       this one system buffer. */
    UCHAR* buffer = (UCHAR*)irp->AssociatedIrp.SystemBuffer;
    if (!g_shared.block) return Complete(irp, STATUS_DEVICE_NOT_CONNECTED, 0);

    UCHAR input[SIM_KELVO_CALL_INPUT];
    const ULONG logged = inputLength < SIM_KELVO_CALL_INPUT ? inputLength : SIM_KELVO_CALL_INPUT;
    /* Copied before Answer runs, since its reply overwrites the input in the shared buffer and the
       log needs the bytes as sent. */
    if (buffer && logged) RtlCopyMemory(input, buffer, logged);
    ULONG_PTR information = 0;
    SimKernelLock(g_shared.block);
    /* The answer and its log entry are made under one hold of the lock, so a holder of that lock
       finds a queue's head and the log in step. */
    const NTSTATUS status = Answer(&g_shared.block->kelvo, code, buffer, inputLength, outputLength, &information);
    LogCall(code, device->name, buffer ? input : NULL, inputLength, outputLength, status);
    SimKernelUnlock(g_shared.block);
    return Complete(irp, status, information);
}

static void SetLink(ULONG i, BOOLEAN wanted) {
    /* Makes repeated calls harmless: creating a link that already exists would fail and wrongly
       record it as missing. */
    if (wanted == g_linked[i]) return;
    UNICODE_STRING link, target;
    RtlInitUnicodeString(&link, kLinkNames[i]);
    RtlInitUnicodeString(&target, kDeviceNames[i]);
    /* A failed creation leaves FALSE and a failed deletion leaves TRUE, so the next call with the
       same wish tries again. */
    if (wanted) g_linked[i] = NT_SUCCESS(IoCreateSymbolicLink(&link, &target));
    else g_linked[i] = !NT_SUCCESS(IoDeleteSymbolicLink(&link));
}

/* Worker step: a device name leads to the device in the receiver modes when the test named it.
   In the refusing mode the names are the client library's business: Wine does not wait for a
   driver's answer to an open, so a refusal cannot come from here. */
static void ApplyMode(void) {
    /* Mode, names and sequence are read together, then the lock is released for the link calls. A
       request arriving meanwhile is not reported as applied, because only the sequence read here
       is written back. */
    SimKernelLock(g_shared.block);
    const ULONG mode = g_shared.block->kelvo.mode;
    const ULONG names = g_shared.block->kelvo.names;
    const ULONG sequence = g_shared.block->kelvo.requestSequence;
    SimKernelUnlock(g_shared.block);

    const BOOLEAN receiver = mode == SIM_KELVO_OLDER || mode == SIM_KELVO_PAD;
    /* With names 2 in a receiver mode, only bit 1 is set: the QVKELVO_VA link is made and the
       QVKELVO link removed if present. In other modes both go. */
    for (ULONG i = 0; i < KELVO_NAMES; ++i) SetLink(i, receiver && (names & (1u << i)) != 0);

    SimKernelLock(g_shared.block);
    /* Written after the links, so a test that sees its sequence here knows they have been dealt
       with. */
    g_shared.block->kelvo.appliedSequence = sequence;
    SimKernelUnlock(g_shared.block);
}

static ULONG IdleWaitMs(void) {
    return 50;
}

static void DeleteDevices(void) {
    for (ULONG i = 0; i < KELVO_NAMES; ++i) {
        SetLink(i, FALSE);
        /* Entries may be NULL when DriverEntry stopped partway through creating the devices. */
        if (g_devices[i]) IoDeleteDevice(g_devices[i]);
        g_devices[i] = NULL;
    }
}

static VOID NTAPI Unload(PDRIVER_OBJECT driver) {
    (void)driver;
    if (g_shared.block) {
        SimKernelLock(g_shared.block);
        /* Must come before SimKernelClose, while the block can still be written. */
        g_shared.block->kelvo.driverRunning = 0;
        SimKernelUnlock(g_shared.block);
    }
    SimKernelClose(&g_shared);
    DeleteDevices();
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    (void)registryPath;
    NTSTATUS status = SimKernelOpen(&g_shared, SIM_KELVO_WAKE_EVENT_NAME);
    if (!NT_SUCCESS(status)) {
        DbgPrint("qvkelvo: no control block (%08lx)\n", (unsigned long)status);
        SimKernelClose(&g_shared);
        return status;
    }
    /* Stops at the first failure; later entries stay NULL and DeleteDevices skips them. */
    for (ULONG i = 0; i < KELVO_NAMES && NT_SUCCESS(status); ++i) {
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, kDeviceNames[i]);
        status = IoCreateDevice(driver, sizeof(KelvoDevice), &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &g_devices[i]);
        if (NT_SUCCESS(status)) {
            ((KelvoDevice*)g_devices[i]->DeviceExtension)->name = 1u << i;
            g_devices[i]->Flags |= DO_BUFFERED_IO;
            g_devices[i]->Flags &= ~DO_DEVICE_INITIALIZING;
        }
    }
    /* Started only once both devices exist, since the links ApplyMode makes point to them. */
    if (NT_SUCCESS(status)) status = SimKernelStartWorker(&g_shared, ApplyMode, IdleWaitMs);
    if (!NT_SUCCESS(status)) {
        DbgPrint("qvkelvo: cannot create the devices (%08lx)\n", (unsigned long)status);
        /* Windows does not call DriverUnload after a failed DriverEntry, so everything is undone
           here. */
        SimKernelClose(&g_shared);
        DeleteDevices();
        return status;
    }
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    driver->DriverUnload = Unload;

    SimKernelLock(g_shared.block);
    /* Set last, when the devices, worker and dispatch routines are in place, so a test that waits
       for it finds the driver ready for calls. */
    g_shared.block->kelvo.driverRunning = 1;
    SimKernelUnlock(g_shared.block);
    SimKernelWake(&g_shared);
    return STATUS_SUCCESS;
}
