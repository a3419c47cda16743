/* Reading a simulated device's identity from its registry key. */
#include "SimHidDevice.h"

#include "devicesim/SimShared.h"

/* Fills a SimHidIdentity from the registry values of a simulated device and later releases the one
   buffer that structure owns. SimHidReadIdentity opens the device's key and fetches each value
   through QueryValue, whose pool copy is freed once the data has been taken over. Numbers and
   strings are optional and fall back to a default, while the report descriptor is required and
   decides the returned status. The descriptor then belongs to the identity until
   SimHidFreeIdentity is called. */
#define SIM_POOL_TAG 0x486D6953u /* "SimH" */

/* A value's data in pool memory; the caller frees it. */
static NTSTATUS QueryValue(HANDLE key, const WCHAR* name, KEY_VALUE_PARTIAL_INFORMATION** info) {
    UNICODE_STRING valueName;
    RtlInitUnicodeString(&valueName, name);
    ULONG size = 0;
    /* Asks with no buffer first, only to learn the size, which covers the structure's header as
       well as the data. */
    NTSTATUS status = ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, NULL, 0, &size);
    if (status != STATUS_BUFFER_TOO_SMALL && status != STATUS_BUFFER_OVERFLOW) return status;
    *info = (KEY_VALUE_PARTIAL_INFORMATION*)ExAllocatePoolWithTag(PagedPool, size, SIM_POOL_TAG);
    if (!*info) return STATUS_INSUFFICIENT_RESOURCES;
    status = ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, *info, size, &size);
    if (!NT_SUCCESS(status)) {
        ExFreePoolWithTag(*info, SIM_POOL_TAG);
        *info = NULL;
    }
    return status;
}

static ULONG QueryDword(HANDLE key, const WCHAR* name, ULONG fallback) {
    KEY_VALUE_PARTIAL_INFORMATION* info = NULL;
    ULONG value = fallback;
    if (NT_SUCCESS(QueryValue(key, name, &info))) {
        /* Type and length must both match, so a number stored as REG_SZ gives the fallback too. */
        if (info->Type == REG_DWORD && info->DataLength == sizeof(ULONG)) value = *(ULONG*)info->Data;
        ExFreePoolWithTag(info, SIM_POOL_TAG);
    }
    return value;
}

static void QueryString(HANDLE key, const WCHAR* name, WCHAR* out, ULONG outChars) {
    KEY_VALUE_PARTIAL_INFORMATION* info = NULL;
    /* Set first, so a missing value or one of another type leaves an empty string. */
    out[0] = 0;
    if (!NT_SUCCESS(QueryValue(key, name, &info))) return;
    if (info->Type == REG_SZ) {
        ULONG chars = info->DataLength / sizeof(WCHAR);
        /* Longer text is cut to keep room for the terminator: with outChars 8, at most 7
           characters are copied and out[7] stays free for the 0. */
        if (chars >= outChars) chars = outChars - 1;
        RtlCopyMemory(out, info->Data, chars * sizeof(WCHAR));
        out[chars] = 0;
    }
    ExFreePoolWithTag(info, SIM_POOL_TAG);
}

NTSTATUS SimHidReadIdentity(PDEVICE_OBJECT physicalDevice, SimHidIdentity* identity) {
    HANDLE key = NULL;
    /* Leaves descriptor NULL on every failing path, so SimHidFreeIdentity may also follow a failed
       read. */
    RtlZeroMemory(identity, sizeof(*identity));
    NTSTATUS status = IoOpenDeviceRegistryKey(physicalDevice, PLUGPLAY_REGKEY_DEVICE, KEY_READ, &key);
    if (!NT_SUCCESS(status)) return status;

    identity->vendorId = (USHORT)QueryDword(key, SIM_REG_VENDOR_ID, 0);
    identity->productId = (USHORT)QueryDword(key, SIM_REG_PRODUCT_ID, 0);
    identity->version = (USHORT)QueryDword(key, SIM_REG_VERSION, 0);
    identity->dataLength[SIM_REPORT_INPUT] = QueryDword(key, SIM_REG_INPUT_LENGTH, 0);
    identity->dataLength[SIM_REPORT_OUTPUT] = QueryDword(key, SIM_REG_OUTPUT_LENGTH, 0);
    identity->dataLength[SIM_REPORT_FEATURE] = QueryDword(key, SIM_REG_FEATURE_LENGTH, 0);
    identity->reportId[SIM_REPORT_INPUT] = (UCHAR)QueryDword(key, SIM_REG_INPUT_REPORT_ID, 0);
    identity->reportId[SIM_REPORT_OUTPUT] = (UCHAR)QueryDword(key, SIM_REG_OUTPUT_REPORT_ID, 0);
    identity->reportId[SIM_REPORT_FEATURE] = (UCHAR)QueryDword(key, SIM_REG_FEATURE_REPORT_ID, 0);
    /* MAXULONG tells a missing slot from a stored 0. */
    identity->slot = QueryDword(key, SIM_REG_SLOT, MAXULONG);
    identity->generation = QueryDword(key, SIM_REG_GENERATION, 0);
    QueryString(key, SIM_REG_SERIAL, identity->serial, SIM_HID_STRING_CHARS);
    QueryString(key, SIM_REG_PRODUCT_NAME, identity->product, SIM_HID_STRING_CHARS);

    KEY_VALUE_PARTIAL_INFORMATION* info = NULL;
    status = QueryValue(key, SIM_REG_REPORT_DESCRIPTOR, &info);
    if (NT_SUCCESS(status)) {
        if (info->Type == REG_BINARY && info->DataLength > 0) {
            /* QueryValue's copy is in paged pool; this one is nonpaged and so can also be read at
               raised IRQL. */
            identity->descriptor = (PUCHAR)ExAllocatePoolWithTag(NonPagedPool, info->DataLength, SIM_POOL_TAG);
            if (identity->descriptor) {
                RtlCopyMemory(identity->descriptor, info->Data, info->DataLength);
                identity->descriptorLength = info->DataLength;
            } else {
                status = STATUS_INSUFFICIENT_RESOURCES;
            }
        } else {
            status = STATUS_INVALID_PARAMETER;
        }
        ExFreePoolWithTag(info, SIM_POOL_TAG);
    }
    ZwClose(key);
    return status;
}

void SimHidFreeIdentity(SimHidIdentity* identity) {
    if (identity->descriptor) ExFreePoolWithTag(identity->descriptor, SIM_POOL_TAG);
    /* Cleared so that a second call frees nothing. */
    identity->descriptor = NULL;
    identity->descriptorLength = 0;
}
