/* One simulated HID device as the minidriver keeps it: its identity, read from the device's
   registry key when the device is added, and the read requests of the HID class driver that
   wait for input. */
#ifndef SIMHID_SIMHIDDEVICE_H
#define SIMHID_SIMHIDDEVICE_H

#include "HidMinidriver.h"

#define SIM_HID_STRING_CHARS 64

typedef struct SimHidIdentity {
    USHORT vendorId;
    USHORT productId;
    USHORT version;
    ULONG dataLength[3]; /* input, output, feature: data bytes without the report id */
    UCHAR reportId[3];   /* 0 when the descriptor has no report ids */
    ULONG slot;
    ULONG generation;
    PUCHAR descriptor; /* pool memory */
    ULONG descriptorLength;
    WCHAR serial[SIM_HID_STRING_CHARS];
    WCHAR product[SIM_HID_STRING_CHARS];
} SimHidIdentity;

enum { SIM_REPORT_INPUT = 0, SIM_REPORT_OUTPUT = 1, SIM_REPORT_FEATURE = 2 };

typedef struct SimHidDevice {
    LIST_ENTRY link;   /* in the driver's device list while started */
    BOOLEAN listed;
    BOOLEAN removed;
    BOOLEAN configured; /* the registry key gave a usable identity */
    SimHidIdentity identity;
    LIST_ENTRY pendingReads; /* IRPs, linked through Tail.Overlay.ListEntry */
} SimHidDevice;

/* Reads the identity from the device's registry key. */
NTSTATUS SimHidReadIdentity(PDEVICE_OBJECT physicalDevice, SimHidIdentity* identity);
void SimHidFreeIdentity(SimHidIdentity* identity);

#endif
