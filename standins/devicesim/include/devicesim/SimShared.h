/* The control block shared by the simulation drivers (the HID minidriver and the kernel-driver
   stand-in) and the test client library: one named, paging-file-backed section that both sides
   map. The drivers create it when they load; a client creates it when it comes first.

   Only tests reach this block; the product under test sees the devices through Windows alone.
   C-compatible and built from fixed-width types, so drivers, the 64-bit tests and the 32-bit
   build all agree on its layout. */
#ifndef DEVICESIM_SIMSHARED_H
#define DEVICESIM_SIMSHARED_H

#include <stdint.h>

/* Kernel names of the shared objects; user mode reaches them as "Global\<name>". */
#define SIM_SECTION_NAME L"PalmoraDeviceSim"
#define SIM_HID_WAKE_EVENT_NAME L"PalmoraDeviceSimHidWake"
#define SIM_KELVO_WAKE_EVENT_NAME L"PalmoraDeviceSimKelvoWake"

#define SIM_MAGIC 0x4D495350u /* "PSIM" */
#define SIM_LAYOUT_VERSION 4u

#define SIM_MAX_DEVICES 16u
#define SIM_MAX_REPORT 128u   /* bytes of one report, its report id byte included */
#define SIM_INPUT_QUEUE 256u  /* input reports waiting for delivery, per device */
#define SIM_CAPTURE_LOG 1024u /* newest reports the product sent, per device */
#define SIM_ANSWER_SLOTS 8u   /* stored answers to get-feature and get-input-report requests */
#define SIM_RULE_SLOTS 16u
#define SIM_RULE_REPLIES 4u

/* Values of a device's registry key (its hardware key, "Device Parameters"), read by the
   minidriver when the device is added. */
#define SIM_REG_VENDOR_ID L"VendorId"
#define SIM_REG_PRODUCT_ID L"ProductId"
#define SIM_REG_VERSION L"VersionNumber"
#define SIM_REG_REPORT_DESCRIPTOR L"ReportDescriptor" /* REG_BINARY */
#define SIM_REG_INPUT_LENGTH L"InputLength"           /* data bytes, report id excluded */
#define SIM_REG_OUTPUT_LENGTH L"OutputLength"
#define SIM_REG_FEATURE_LENGTH L"FeatureLength"
#define SIM_REG_INPUT_REPORT_ID L"InputReportId" /* 0: the descriptor has no report ids */
#define SIM_REG_OUTPUT_REPORT_ID L"OutputReportId"
#define SIM_REG_FEATURE_REPORT_ID L"FeatureReportId"
#define SIM_REG_SLOT L"SimSlot"
#define SIM_REG_GENERATION L"SimGeneration"
#define SIM_REG_SERIAL L"SerialNumber" /* REG_SZ, the HID serial number string */
#define SIM_REG_PRODUCT_NAME L"ProductName"

/* Hardware id that the minidriver's INF matches. */
#define SIM_HID_HARDWARE_ID L"PalmoraSim\\HidDevice"

/* What a captured report was. */
enum SimCaptureKind {
    SIM_CAPTURE_WRITE = 1,      /* WriteFile on the HID handle */
    SIM_CAPTURE_SET_OUTPUT = 2, /* HidD_SetOutputReport */
    SIM_CAPTURE_SET_FEATURE = 3,
    SIM_CAPTURE_GET_FEATURE = 4, /* a request: the report id byte only */
    SIM_CAPTURE_GET_INPUT = 5    /* a request: the report id byte only */
};
#define SIM_CAPTURE_BIT(kind) (1u << (kind))
#define SIM_CAPTURE_SENT_REPORTS \
    (SIM_CAPTURE_BIT(SIM_CAPTURE_WRITE) | SIM_CAPTURE_BIT(SIM_CAPTURE_SET_OUTPUT) | SIM_CAPTURE_BIT(SIM_CAPTURE_SET_FEATURE))

/* Answer table entries: HID report types. */
#define SIM_ANSWER_INPUT 1u
#define SIM_ANSWER_FEATURE 3u

/* Slot states. */
#define SIM_SLOT_FREE 0u
#define SIM_SLOT_PLUGGED 1u

/* What the minidriver has done with a slot's device. */
#define SIM_DRIVER_NONE 0u
#define SIM_DRIVER_STARTED 1u
#define SIM_DRIVER_REMOVED 2u

/* Reply rule flags. */
#define SIM_RULE_ENABLED 1u
#define SIM_RULE_ONCE 2u

/* Kernel-driver stand-in modes and device names. */
#define SIM_KELVO_ABSENT 0u
#define SIM_KELVO_REFUSING 1u
#define SIM_KELVO_OLDER 2u
#define SIM_KELVO_PAD 3u
#define SIM_KELVO_NAME_PLAIN 1u /* "\\.\QVKELVO" */
#define SIM_KELVO_NAME_VA 2u    /* "\\.\QVKELVO_VA" */
#define SIM_KELVO_RECORD 100u
#define SIM_KELVO_PACKET 8u
#define SIM_KELVO_RECORD_QUEUE 64u
#define SIM_KELVO_PACKET_QUEUE 256u
#define SIM_KELVO_CALL_LOG 256u
#define SIM_KELVO_CALL_INPUT 16u
#define SIM_KELVO_CALL_OPEN 0u /* the "code" of a logged open of the device */

typedef struct SimReport {
    uint16_t length; /* bytes used, the report id byte included */
    uint16_t lateMs; /* input, once delivered: how long after its due time the minidriver handed it to the HID
                        class driver (at most 65535); what a loaded machine did to the controller's pace */
    uint32_t delayMs;    /* input: pause after the previous delivery; rule reply: pause after the match */
    int64_t enqueueTime; /* input: performance-counter ticks when queued */
    int64_t handedOver;  /* input, once delivered: performance-counter ticks when the minidriver handed it to the
                            HID class driver (0 before): where in time a pause of the controller lay */
    uint8_t bytes[SIM_MAX_REPORT];
} SimReport;

typedef struct SimCapture {
    int64_t time;  /* performance-counter ticks */
    uint32_t kind; /* SimCaptureKind */
    uint16_t length;
    uint16_t reserved;
    uint8_t bytes[SIM_MAX_REPORT];
} SimCapture;

typedef struct SimAnswer {
    uint8_t reportType; /* 0 unused, SIM_ANSWER_INPUT or SIM_ANSWER_FEATURE */
    uint8_t reportId;
    uint16_t length;
    uint8_t bytes[SIM_MAX_REPORT];
} SimAnswer;

/* "When the product sends a report of one of the trigger kinds whose first bytes are the
   prefix (and whose length is matchLength, unless 0), queue the replies as input." The first
   enabled matching rule wins. */
typedef struct SimRule {
    uint32_t flags;
    uint32_t triggerKinds; /* SIM_CAPTURE_BIT mask */
    uint16_t matchLength;
    uint16_t prefixLength;
    uint32_t replyCount;
    uint32_t hits;
    uint32_t reserved;
    uint8_t prefix[SIM_MAX_REPORT];
    SimReport replies[SIM_RULE_REPLIES];
} SimRule;

typedef struct SimDeviceSlot {
    uint32_t state;      /* SIM_SLOT_* */
    uint32_t generation; /* grows with every plug of this slot */
    uint32_t ownerProcessId;
    uint32_t driverState; /* SIM_DRIVER_* for driverGeneration */
    uint32_t driverGeneration;
    uint32_t inputHead; /* reports delivered, counting up; queue index = count % SIM_INPUT_QUEUE (a delivered
                           report's place keeps its record until a report queued later takes it) */
    uint32_t inputTail; /* reports queued */
    uint32_t inputDropped;
    uint32_t captureCount; /* reports captured; the newest SIM_CAPTURE_LOG are kept */
    uint32_t readsWaiting; /* read requests of the HID class driver waiting for input */
    int64_t lastDelivery;  /* performance-counter ticks */
    SimReport input[SIM_INPUT_QUEUE];
    SimCapture capture[SIM_CAPTURE_LOG];
    SimAnswer answers[SIM_ANSWER_SLOTS];
    SimRule rules[SIM_RULE_SLOTS];
} SimDeviceSlot;

typedef struct SimKelvoCall {
    int64_t time;
    uint32_t code; /* control code, or SIM_KELVO_CALL_OPEN */
    uint32_t name; /* SIM_KELVO_NAME_* of the device that was used */
    uint32_t inputLength;
    uint32_t outputLength;
    uint32_t status; /* NTSTATUS the stand-in answered */
    uint32_t reserved;
    uint8_t input[SIM_KELVO_CALL_INPUT];
} SimKelvoCall;

typedef struct SimKelvoState {
    uint32_t mode;  /* SIM_KELVO_* */
    uint32_t names; /* SIM_KELVO_NAME_* bits: which device names exist */
    uint32_t requestSequence; /* a client raises it after changing mode or names */
    uint32_t appliedSequence; /* the driver copies it once the change is in place */
    uint32_t firmwareWord;    /* answer of the older receiver's firmware code */
    uint32_t driverRunning;
    uint32_t recordHead, recordTail; /* older receiver's 100-byte records, counting up */
    uint32_t packetHead, packetTail; /* pad receiver's 8-byte packets */
    uint32_t callCount;
    uint32_t reserved;
    uint8_t records[SIM_KELVO_RECORD_QUEUE][SIM_KELVO_RECORD];
    uint8_t packets[SIM_KELVO_PACKET_QUEUE][SIM_KELVO_PACKET];
    SimKelvoCall calls[SIM_KELVO_CALL_LOG];
} SimKelvoState;

typedef struct SimSharedBlock {
    uint32_t magic;
    uint32_t layoutVersion;
    uint32_t blockSize;
    volatile int32_t lock; /* 0 free, 1 taken; see SimLock.h */
    SimKelvoState kelvo;
    SimDeviceSlot devices[SIM_MAX_DEVICES];
} SimSharedBlock;

#ifdef __cplusplus
#define SIM_STATIC_ASSERT static_assert
#else
#define SIM_STATIC_ASSERT _Static_assert
#endif
SIM_STATIC_ASSERT(sizeof(SimReport) == 152, "SimReport layout");
SIM_STATIC_ASSERT(sizeof(SimCapture) == 144, "SimCapture layout");
SIM_STATIC_ASSERT(sizeof(SimAnswer) == 132, "SimAnswer layout");
SIM_STATIC_ASSERT(sizeof(SimRule) == 24 + SIM_MAX_REPORT + SIM_RULE_REPLIES * 152, "SimRule layout");
SIM_STATIC_ASSERT(sizeof(SimKelvoCall) == 48, "SimKelvoCall layout");
SIM_STATIC_ASSERT(sizeof(SimDeviceSlot) == 48 + SIM_INPUT_QUEUE * 152 + SIM_CAPTURE_LOG * 144 +
                                               SIM_ANSWER_SLOTS * 132 + SIM_RULE_SLOTS * 760,
                  "SimDeviceSlot layout");

#endif
