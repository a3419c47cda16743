/* The device link library QV_RC (import library QV_RCU): the maker's HID devices and
   kernel-driver devices behind 40 plain C functions.

   A client initialises the library once with a window and a message (KelvoRC_Init) or
   with a callback (KelvoRC_InitPlugin), fetches packets when notified, sends reports,
   and ends with KelvoRC_Uninit. The thread that initialises must pump messages: device
   arrival and removal reach hidden windows made on it.

   Device index: 0..count-1 names a listed device; -1, any other negative index and any
   index at or beyond the count name the active device. */
#ifndef KELVORC_H
#define KELVORC_H

#include <windows.h>

#include "devicelink/KelvoRcIds.h"

#ifdef QV_RC_BUILD
#define KELVORC_API __declspec(dllexport)
#else
#define KELVORC_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The 8-byte packet every device produces: payload, mode byte, further payload, tag. */
typedef struct KelvoRcPacket {
    BYTE payload[4]; /* key code, coordinates or reply data */
    BYTE mode;       /* 1 press, 2 release, 3, 0xB0, 0xBE */
    BYTE extra[2];
    BYTE tag;        /* KELVORC_TAG_... */
} KelvoRcPacket;

#define KELVORC_PACKET_SIZE 8
/* GetPacket with this length returns the oldest queued reply (tag 0xF9) instead. */
#define KELVORC_REPLY_LENGTH 249
/* The touch client (KELVORC_TOUCH_CLIENT_KEY) only: its touch notifications (code
   0x86) carry a number in lParam (never 0), and GetPacket with this length and the
   buffer's first four bytes holding that number (low byte first) returns the packet
   of that notification, as it was when the notification was made, in
   KELVORC_PACKET_SIZE bytes: a client that comes to its notifications late still gets
   every sample in its order, not the newest one each time. The packets of the
   notifications before it go with it. The current packet when the library keeps none
   for that number (a notification another program posted, one of an earlier
   initialisation, one whose packet went because more than 1024 waited, one taken
   already) or when it is not the device's. For every other client this length is
   like any other: the current packet. */
#define KELVORC_NOTIFIED_TOUCH_LENGTH 247
/* Buffer sizes of the 100-byte record reads and of KelvoRC_GetDevicePath. */
#define KELVORC_RECORD_SIZE 100
#define KELVORC_PATH_CHARS 260

/* Tags (byte 7) of packets and notification codes. */
#define KELVORC_TAG_KEY 0x82
#define KELVORC_TAG_TOUCH 0x86
#define KELVORC_TAG_KEY2 0x88
#define KELVORC_TAG_EVENT 0x8C
#define KELVORC_TAG_REPLY 0xF9
#define KELVORC_TAG_REPLY2 0xF8

/* Results of KelvoRC_Init and KelvoRC_InitPlugin. */
#define KELVORC_INIT_ACCESS_DENIED 0 /* no device; the driver device refused access */
#define KELVORC_INIT_NOTHING 1       /* no device present */
#define KELVORC_INIT_OPEN_ERROR 2    /* no device; an open failed */
#define KELVORC_INIT_OK 3            /* at least one device opened; polling runs */
#define KELVORC_INIT_BAD_KEY 4       /* client key not accepted */

/* Change codes of KelvoRC_RefreshOnDeviceChange. */
#define KELVORC_CHANGE_HID_ARRIVAL 100
#define KELVORC_CHANGE_USB_ARRIVAL 102
#define KELVORC_CHANGE_HID_REMOVAL 200
#define KELVORC_CHANGE_USB_REMOVAL 202

/* Notification callback of KelvoRC_InitPlugin: (wParam, lParam, user value 0), as the
   window of KelvoRC_Init would receive them. */
typedef void(CALLBACK* KelvoRcNotifyCallback)(WPARAM code, LPARAM lParam, LPARAM user);
/* IR callback given as the IR parameter of KelvoRC_Init: (code, value). */
typedef void(CALLBACK* KelvoRcIrCallback)(int code, int value);

/* --- life cycle --- */
KELVORC_API int KelvoRC_Init(HWND clientWindow, UINT clientMessage, UINT clientKey, int irMode,
                             KelvoRcIrCallback irParameter, int indexInWParam);
KELVORC_API int KelvoRC_InitPlugin(KelvoRcNotifyCallback callback, UINT clientKey);
KELVORC_API void KelvoRC_Uninit(void);
KELVORC_API int KelvoRC_IsInited(void);
KELVORC_API int KelvoRC_GetOpendedHWNum(void);

/* --- packets --- */
KELVORC_API int KelvoRC_GetPacket(BYTE* buffer, int length, int deviceIndex);
KELVORC_API int KelvoRC_GetDeletedPacket(BYTE* buffer, int length);
KELVORC_API int KelvoRC_GetMoreStickPacket(BYTE* record100);
KELVORC_API int KelvoRC_GetPacket2(void);

/* --- devices --- */
/* 0xFFFFFFFF (-1) when the library is not initialised. */
KELVORC_API DWORD KelvoRC_GetFirmwareVer(int deviceIndex);
KELVORC_API int KelvoRC_GetHWType(void);
KELVORC_API int KelvoRC_GetDisplayType(int deviceIndex);
/* Writes at most KELVORC_PATH_CHARS units with the terminator, truncating. */
KELVORC_API int KelvoRC_GetDevicePath(int deviceIndex, WCHAR* path);
KELVORC_API int KelvoRC_CheckDriverVersion(void);
KELVORC_API void KelvoRC_SetActiveDevice(const WCHAR* path);
KELVORC_API void KelvoRC_SetDefaultIrHw(int deviceIndex, DWORD firmwareWord);
KELVORC_API int KelvoRC_UseOnlyOneDevice(const WCHAR* path);
KELVORC_API void KelvoRC_RefreshOnDeviceChange(int changeCode);
KELVORC_API int KelvoRC_IsWirelessTwin(void);

/* --- sending --- */
/* report: 8 bytes, or 64 bytes with longReport nonzero. */
KELVORC_API int KelvoRC_Hid_SendData(const BYTE* report, int longReport, int deviceIndex);
KELVORC_API int KelvoRC_Hid_SendOledData(const BYTE* data64, int deviceIndex, int channel);
KELVORC_API int KelvoRC_GetAtmegaFwVersion(void);

/* --- remote-control settings --- */
KELVORC_API void KelvoRC_ChangeKelvoRCSet(int remoteSet);
KELVORC_API void KelvoRC_ChangeRC6(int on);
KELVORC_API int KelvoRC_SetRFID(BYTE a, BYTE b, BYTE c);
KELVORC_API void KelvoRC_SetRFResponseTime(int pollCycles);
KELVORC_API int KelvoRC_GetLastRFMode(void);

/* --- IR modes and custom IR codes --- */
KELVORC_API void KelvoRC_SetIrRuntimeMode(void);
KELVORC_API void KelvoRC_SetIrLearnMode(void);
KELVORC_API void KelvoRC_InitIrLearnMode(int key);
KELVORC_API void KelvoRC_UninitIrLearnMode(void);
KELVORC_API void KelvoRC_SaveCustomIrData(void);
KELVORC_API void KelvoRC_SetCustomIrData(void);
KELVORC_API void KelvoRC_UseCustomIrData(int use, int flag);
/* registrations: 66 ints */
KELVORC_API void KelvoRC_GetCIRRegData(int* registrations);
KELVORC_API void KelvoRC_RemoveCustomIrData(int key);
KELVORC_API void KelvoRC_RemoveAllCustomIrData(void);

/* --- remote button names and stick packets --- */
/* name: KELVORC_PATH_CHARS units; pattern: 100 bytes. */
KELVORC_API void KelvoRC_GetRCBtnName(WCHAR* name, const BYTE* pattern);
KELVORC_API void KelvoRC_StickPacketCalib(BYTE* stickPattern12);
KELVORC_API void KelvoRC_MakeGirderPacket(BYTE* out101, const BYTE* in100);

#ifdef __cplusplus
}
#endif

#endif
