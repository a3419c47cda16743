/* HID minidriver serving any number of simulated devices of the maker. Each device is a
   root-enumerated device node whose registry key gives its identity and report descriptor; the
   HID class driver above turns it into an ordinary HID interface. Input reports, answers and
   reply rules come from the device's slot of the shared control block, and every report the
   product sends is logged there. */
#include "SimHidDevice.h"

#include "SimKernelBlock.h"
#include "devicesim/SimSlot.h"

static SimKernelBlock g_shared;
/* The device list and every device's pending reads. Written for Wine's kernel, where a spin lock
   does not raise the IRQL: the shared block (paging-file memory, with its own spin lock that
   yields) is touched while it is held. Lock order: this lock, then the block's. */
static KSPIN_LOCK g_devicesLock;
static LIST_ENTRY g_devices;

static SimHidDevice* DeviceOf(PDEVICE_OBJECT fdo) {
    return (SimHidDevice*)((PHID_DEVICE_EXTENSION)fdo->DeviceExtension)->MiniDeviceExtension;
}

static PDEVICE_OBJECT LowerOf(PDEVICE_OBJECT fdo) {
    return ((PHID_DEVICE_EXTENSION)fdo->DeviceExtension)->NextDeviceObject;
}

/* The device's slot, when the shared block is there and the slot still belongs to the plug that
   created this device (a device left over from an earlier session has none). Lock held. */
static SimDeviceSlot* SlotOf(SimHidDevice* device) {
    if (!g_shared.block || !device->configured || device->identity.slot >= SIM_MAX_DEVICES) return NULL;
    SimDeviceSlot* slot = &g_shared.block->devices[device->identity.slot];
    if (slot->state != SIM_SLOT_PLUGGED || slot->generation != device->identity.generation) return NULL;
    return slot;
}

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

/* ---- input ---- */

/* Copies a queued report into a read request's buffer. Without report ids the HID class driver
   wants the data alone. */
static ULONG FillRead(SimHidDevice* device, PIRP irp, const SimReport* report) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG capacity = stack->Parameters.DeviceIoControl.OutputBufferLength;
    const UCHAR* source = report->bytes;
    ULONG length = report->length;
    if (device->identity.reportId[SIM_REPORT_INPUT] == 0 && length > 0) {
        ++source;
        --length;
    }
    if (length > capacity) length = capacity;
    RtlCopyMemory(irp->UserBuffer, source, length);
    return length;
}

/* Takes the oldest due report of a device. Devices lock held. */
static BOOLEAN TakeDueInput(SimHidDevice* device, SimReport* report) {
    BOOLEAN taken = FALSE;
    if (!g_shared.block) return FALSE;
    SimKernelLock(g_shared.block);
    SimDeviceSlot* slot = SlotOf(device);
    if (slot) taken = (BOOLEAN)SimSlotTakeInput(slot, SimKernelNow(), g_shared.ticksPerMs, report);
    SimKernelUnlock(g_shared.block);
    return taken;
}

static VOID NTAPI CancelRead(PDEVICE_OBJECT fdo, PIRP irp) {
    (void)fdo;
    IoReleaseCancelSpinLock(irp->CancelIrql);
    KIRQL irql;
    KeAcquireSpinLock(&g_devicesLock, &irql);
    const BOOLEAN queued = !IsListEmpty(&irp->Tail.Overlay.ListEntry);
    if (queued) {
        RemoveEntryList(&irp->Tail.Overlay.ListEntry);
        InitializeListHead(&irp->Tail.Overlay.ListEntry);
    }
    KeReleaseSpinLock(&g_devicesLock, irql);
    /* A request already taken off the list is completed by whoever took it. */
    if (queued) Complete(irp, STATUS_CANCELLED, 0);
}

/* Takes a waiting read off a device's list; NULL when none is left. Devices lock held. */
static PIRP TakeWaitingRead(SimHidDevice* device) {
    while (!IsListEmpty(&device->pendingReads)) {
        PLIST_ENTRY entry = RemoveHeadList(&device->pendingReads);
        InitializeListHead(entry);
        PIRP irp = CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry);
        if (IoSetCancelRoutine(irp, NULL)) return irp;
        /* Its cancel routine runs now and finds it off the list: it is ours to complete. */
        Complete(irp, STATUS_CANCELLED, 0);
    }
    return NULL;
}

#define SIM_DELIVERY_BATCH 16

/* Worker step: hands due input to waiting reads. IRPs are completed outside the lock, since the
   class driver sends its next read from the completion. */
static void DeliverDueInput(void) {
    for (;;) {
        PIRP irps[SIM_DELIVERY_BATCH];
        ULONG lengths[SIM_DELIVERY_BATCH];
        ULONG count = 0;
        KIRQL irql;
        KeAcquireSpinLock(&g_devicesLock, &irql);
        for (PLIST_ENTRY e = g_devices.Flink; e != &g_devices && count < SIM_DELIVERY_BATCH; e = e->Flink) {
            SimHidDevice* device = CONTAINING_RECORD(e, SimHidDevice, link);
            SimReport report;
            if (IsListEmpty(&device->pendingReads) || !TakeDueInput(device, &report)) continue;
            PIRP irp = TakeWaitingRead(device);
            if (!irp) continue; /* the report is dropped: its reader was cancelled meanwhile */
            lengths[count] = FillRead(device, irp, &report);
            irps[count++] = irp;
        }
        KeReleaseSpinLock(&g_devicesLock, irql);
        for (ULONG i = 0; i < count; ++i) Complete(irps[i], STATUS_SUCCESS, lengths[i]);
        if (count < SIM_DELIVERY_BATCH) return;
    }
}

/* The worker sleeps at most until the earliest queued report is due. */
static ULONG NextWaitMs(void) {
    const ULONG idleMs = 50;
    if (!g_shared.block) return idleMs;
    LONGLONG earliest = -1;
    const LONGLONG now = SimKernelNow();
    SimKernelLock(g_shared.block);
    for (ULONG i = 0; i < SIM_MAX_DEVICES; ++i) {
        SimDeviceSlot* slot = &g_shared.block->devices[i];
        if (slot->state != SIM_SLOT_PLUGGED) continue;
        const LONGLONG due = SimSlotInputDue(slot, g_shared.ticksPerMs);
        if (due >= 0 && (earliest < 0 || due < earliest)) earliest = due;
    }
    SimKernelUnlock(g_shared.block);
    /* A report already due waits for the class driver's next read, which takes it at once. */
    if (earliest < 0 || earliest <= now) return idleMs;
    const LONGLONG waitMs = (earliest - now + g_shared.ticksPerMs - 1) / g_shared.ticksPerMs;
    return waitMs < idleMs ? (ULONG)waitMs : idleMs;
}

static NTSTATUS ReadReport(SimHidDevice* device, PIRP irp) {
    KIRQL irql;
    KeAcquireSpinLock(&g_devicesLock, &irql);
    if (device->removed) {
        KeReleaseSpinLock(&g_devicesLock, irql);
        return Complete(irp, STATUS_DEVICE_NOT_CONNECTED, 0);
    }
    SimReport report;
    if (IsListEmpty(&device->pendingReads) && TakeDueInput(device, &report)) {
        KeReleaseSpinLock(&g_devicesLock, irql);
        return Complete(irp, STATUS_SUCCESS, FillRead(device, irp, &report));
    }
    IoSetCancelRoutine(irp, CancelRead);
    if (irp->Cancel && IoSetCancelRoutine(irp, NULL)) {
        KeReleaseSpinLock(&g_devicesLock, irql);
        return Complete(irp, STATUS_CANCELLED, 0);
    }
    IoMarkIrpPending(irp);
    InsertTailList(&device->pendingReads, &irp->Tail.Overlay.ListEntry);
    KeReleaseSpinLock(&g_devicesLock, irql);
    /* The head report may be due only later: the worker plans its next wake. */
    SimKernelWake(&g_shared);
    return STATUS_PENDING;
}

static void FailWaitingReads(SimHidDevice* device) {
    for (;;) {
        KIRQL irql;
        KeAcquireSpinLock(&g_devicesLock, &irql);
        PIRP irp = TakeWaitingRead(device);
        KeReleaseSpinLock(&g_devicesLock, irql);
        if (!irp) return;
        Complete(irp, STATUS_DEVICE_NOT_CONNECTED, 0);
    }
}

/* ---- reports the product sends and requests it makes ---- */

/* A transfer packet's report as the product wrote it: report id byte first. The class driver
   may pass the data alone when the descriptor has no report ids. */
static ULONG NormaliseReport(const SimHidDevice* device, int type, const SIM_HID_XFER_PACKET* packet,
                             UCHAR* out) {
    ULONG length = packet->reportBufferLen;
    const BOOLEAN hasIdByte = length == device->identity.dataLength[type] + 1 || length == 0;
    ULONG used = 0;
    if (!hasIdByte) out[used++] = packet->reportId;
    if (length > SIM_MAX_REPORT - used) length = SIM_MAX_REPORT - used;
    RtlCopyMemory(out + used, packet->reportBuffer, length);
    return used + length;
}

/* The transfer packet of a write or get/set request: at the user buffer, where the class
   driver puts it for every one of these codes. */
static SIM_HID_XFER_PACKET* PacketOf(PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (irp->UserBuffer) return (SIM_HID_XFER_PACKET*)irp->UserBuffer;
    return (SIM_HID_XFER_PACKET*)stack->Parameters.DeviceIoControl.Type3InputBuffer;
}

static NTSTATUS SendReport(SimHidDevice* device, PIRP irp, ULONG captureKind, int type) {
    SIM_HID_XFER_PACKET* packet = PacketOf(irp);
    if (!packet || !packet->reportBuffer) return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    UCHAR report[SIM_MAX_REPORT];
    const ULONG length = NormaliseReport(device, type, packet, report);
    BOOLEAN replied = FALSE;
    if (g_shared.block) {
        SimKernelLock(g_shared.block);
        SimDeviceSlot* slot = SlotOf(device);
        if (slot) {
            const LONGLONG now = SimKernelNow();
            SimSlotCapture(slot, captureKind, report, length, now);
            if (captureKind == SIM_CAPTURE_SET_FEATURE) SimSlotStoreAnswer(slot, SIM_ANSWER_FEATURE, report, length);
            replied = SimSlotApplyRules(slot, captureKind, report, length, now) >= 0;
        }
        SimKernelUnlock(g_shared.block);
    }
    if (replied) SimKernelWake(&g_shared);
    /* The whole report counts as written, its report id byte included, as a USB device's
       driver answers: the product checks that WriteFile wrote the report length. */
    return Complete(irp, STATUS_SUCCESS, length);
}

/* Get-feature and get-input-report: the stored answer for the report id, else zeros. */
static NTSTATUS GetReport(SimHidDevice* device, PIRP irp, ULONG captureKind, int type, ULONG answerType) {
    SIM_HID_XFER_PACKET* packet = PacketOf(irp);
    if (!packet || !packet->reportBuffer) return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    const ULONG dataLength = device->identity.dataLength[type];
    const BOOLEAN withIdByte = packet->reportBufferLen >= dataLength + 1;
    UCHAR report[SIM_MAX_REPORT];
    RtlZeroMemory(report, sizeof(report));
    report[0] = packet->reportId;
    if (g_shared.block) {
        SimKernelLock(g_shared.block);
        SimDeviceSlot* slot = SlotOf(device);
        if (slot) {
            SimSlotCapture(slot, captureKind, report, 1, SimKernelNow());
            const SimAnswer* answer = SimSlotFindAnswer(slot, answerType, packet->reportId);
            if (answer) RtlCopyMemory(report, answer->bytes, answer->length);
        }
        SimKernelUnlock(g_shared.block);
    }
    ULONG length = withIdByte ? dataLength + 1 : dataLength;
    if (length > packet->reportBufferLen) length = packet->reportBufferLen;
    if (length > SIM_MAX_REPORT - 1) length = SIM_MAX_REPORT - 1;
    RtlCopyMemory(packet->reportBuffer, withIdByte ? report : report + 1, length);
    return Complete(irp, STATUS_SUCCESS, length);
}

/* ---- descriptors and strings ---- */

static NTSTATUS CopyOut(PIRP irp, const void* data, ULONG length) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->Parameters.DeviceIoControl.OutputBufferLength < length || !irp->UserBuffer) {
        return Complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
    }
    RtlCopyMemory(irp->UserBuffer, data, length);
    return Complete(irp, STATUS_SUCCESS, length);
}

static NTSTATUS GetDeviceDescriptor(SimHidDevice* device, PIRP irp) {
    HID_DESCRIPTOR descriptor;
    RtlZeroMemory(&descriptor, sizeof(descriptor));
    descriptor.bLength = sizeof(descriptor);
    descriptor.bDescriptorType = SIM_HID_HID_DESCRIPTOR_TYPE;
    descriptor.bcdHID = 0x0111;
    descriptor.bNumDescriptors = 1;
    descriptor.DescriptorList[0].bReportType = SIM_HID_REPORT_DESCRIPTOR_TYPE;
    descriptor.DescriptorList[0].wReportLength = (USHORT)device->identity.descriptorLength;
    return CopyOut(irp, &descriptor, sizeof(descriptor));
}

static NTSTATUS GetAttributes(SimHidDevice* device, PIRP irp) {
    HID_DEVICE_ATTRIBUTES attributes;
    RtlZeroMemory(&attributes, sizeof(attributes));
    attributes.Size = sizeof(attributes);
    attributes.VendorID = device->identity.vendorId;
    attributes.ProductID = device->identity.productId;
    attributes.VersionNumber = device->identity.version;
    return CopyOut(irp, &attributes, sizeof(attributes));
}

static NTSTATUS GetString(SimHidDevice* device, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG id = (ULONG)(ULONG_PTR)stack->Parameters.DeviceIoControl.Type3InputBuffer & 0xFFFF;
    const WCHAR* text = NULL;
    if (id == SIM_HID_STRING_ID_ISERIALNUMBER || id == SIM_WINE_STRING_ID_SERIAL) text = device->identity.serial;
    else if (id == SIM_HID_STRING_ID_IPRODUCT || id == SIM_WINE_STRING_ID_PRODUCT) text = device->identity.product;
    else if (id == SIM_HID_STRING_ID_IMANUFACTURER || id == SIM_WINE_STRING_ID_MANUFACTURER) {
        text = L"Palmora device simulation";
    }
    if (!text || !text[0]) return Complete(irp, STATUS_NOT_SUPPORTED, 0);
    return CopyOut(irp, text, (ULONG)(wcslen(text) + 1) * sizeof(WCHAR));
}

static NTSTATUS NTAPI DispatchInternalControl(PDEVICE_OBJECT fdo, PIRP irp) {
    SimHidDevice* device = DeviceOf(fdo);
    if (!device->configured) return Complete(irp, STATUS_DEVICE_NOT_READY, 0);
    switch (IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode) {
    case SIM_IOCTL_HID_GET_DEVICE_DESCRIPTOR: return GetDeviceDescriptor(device, irp);
    case SIM_IOCTL_HID_GET_REPORT_DESCRIPTOR:
        return CopyOut(irp, device->identity.descriptor, device->identity.descriptorLength);
    case SIM_IOCTL_HID_GET_DEVICE_ATTRIBUTES: return GetAttributes(device, irp);
    case SIM_IOCTL_HID_GET_STRING: return GetString(device, irp);
    case SIM_IOCTL_HID_READ_REPORT: return ReadReport(device, irp);
    case SIM_IOCTL_HID_WRITE_REPORT: return SendReport(device, irp, SIM_CAPTURE_WRITE, SIM_REPORT_OUTPUT);
    case SIM_IOCTL_HID_SET_OUTPUT_REPORT: return SendReport(device, irp, SIM_CAPTURE_SET_OUTPUT, SIM_REPORT_OUTPUT);
    case SIM_IOCTL_HID_SET_FEATURE: return SendReport(device, irp, SIM_CAPTURE_SET_FEATURE, SIM_REPORT_FEATURE);
    case SIM_IOCTL_HID_GET_FEATURE:
        return GetReport(device, irp, SIM_CAPTURE_GET_FEATURE, SIM_REPORT_FEATURE, SIM_ANSWER_FEATURE);
    case SIM_IOCTL_HID_GET_INPUT_REPORT:
        return GetReport(device, irp, SIM_CAPTURE_GET_INPUT, SIM_REPORT_INPUT, SIM_ANSWER_INPUT);
    case SIM_IOCTL_HID_ACTIVATE_DEVICE:
    case SIM_IOCTL_HID_DEACTIVATE_DEVICE: return Complete(irp, STATUS_SUCCESS, 0);
    default: return Complete(irp, STATUS_NOT_SUPPORTED, 0);
    }
}

/* ---- plug and play ---- */

static void SetDriverState(SimHidDevice* device, ULONG state) {
    if (!g_shared.block) return;
    SimKernelLock(g_shared.block);
    SimDeviceSlot* slot = SlotOf(device);
    if (slot) {
        slot->driverState = state;
        slot->driverGeneration = device->identity.generation;
    }
    SimKernelUnlock(g_shared.block);
}

static void Started(SimHidDevice* device) {
    KIRQL irql;
    KeAcquireSpinLock(&g_devicesLock, &irql);
    if (!device->listed) {
        InsertTailList(&g_devices, &device->link);
        device->listed = TRUE;
    }
    KeReleaseSpinLock(&g_devicesLock, irql);
    SetDriverState(device, SIM_DRIVER_STARTED);
}

static void Removed(SimHidDevice* device) {
    KIRQL irql;
    KeAcquireSpinLock(&g_devicesLock, &irql);
    device->removed = TRUE;
    if (device->listed) {
        RemoveEntryList(&device->link);
        device->listed = FALSE;
    }
    KeReleaseSpinLock(&g_devicesLock, irql);
    FailWaitingReads(device);
    SetDriverState(device, SIM_DRIVER_REMOVED);
}

static NTSTATUS NTAPI DispatchPnp(PDEVICE_OBJECT fdo, PIRP irp) {
    SimHidDevice* device = DeviceOf(fdo);
    switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE: Started(device); break;
    case IRP_MN_SURPRISE_REMOVAL: Removed(device); break;
    case IRP_MN_REMOVE_DEVICE:
        Removed(device);
        SimHidFreeIdentity(&device->identity);
        device->configured = FALSE;
        break;
    default: break;
    }
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(LowerOf(fdo), irp);
}

static NTSTATUS NTAPI DispatchPower(PDEVICE_OBJECT fdo, PIRP irp) {
    PoStartNextPowerIrp(irp);
    IoSkipCurrentIrpStackLocation(irp);
    return PoCallDriver(LowerOf(fdo), irp);
}

static NTSTATUS NTAPI AddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT fdo) {
    (void)driver;
    PHID_DEVICE_EXTENSION hid = (PHID_DEVICE_EXTENSION)fdo->DeviceExtension;
    SimHidDevice* device = DeviceOf(fdo);
    RtlZeroMemory(device, sizeof(*device));
    InitializeListHead(&device->pendingReads);
    device->configured = NT_SUCCESS(SimHidReadIdentity(hid->PhysicalDeviceObject, &device->identity));
    if (!device->configured) DbgPrint("palmsimhid: device without a usable identity\n");
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

static VOID NTAPI Unload(PDRIVER_OBJECT driver) {
    (void)driver;
    SimKernelClose(&g_shared);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    KeInitializeSpinLock(&g_devicesLock);
    InitializeListHead(&g_devices);
    NTSTATUS status = SimKernelOpen(&g_shared, SIM_HID_WAKE_EVENT_NAME);
    if (NT_SUCCESS(status)) status = SimKernelStartWorker(&g_shared, DeliverDueInput, NextWaitMs);
    if (!NT_SUCCESS(status)) {
        /* Devices still appear, with nothing to say; the client library reports the fault. */
        DbgPrint("palmsimhid: no control block (%08lx)\n", (unsigned long)status);
    }

    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = DispatchInternalControl;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
    driver->DriverExtension->AddDevice = AddDevice;
    driver->DriverUnload = Unload;

    HID_MINIDRIVER_REGISTRATION registration;
    RtlZeroMemory(&registration, sizeof(registration));
    registration.Revision = SIM_HID_REVISION;
    registration.DriverObject = driver;
    registration.RegistryPath = registryPath;
    registration.DeviceExtensionSize = sizeof(SimHidDevice);
    registration.DevicesArePolled = FALSE;
    return HidRegisterMinidriver(&registration);
}
