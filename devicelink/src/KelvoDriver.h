// The maker's remote-control kernel driver, reached as a driver device with
// buffered control codes. Older receivers and pad receivers both open it.
#pragma once

#include <windows.h>

#include "classlib/String.h"

namespace kelvo_driver {

// Control codes: device type 0x22, buffered, any access.
const DWORD kReadRecord = 0x222008;     // out: 100-byte record (older receiver)
const DWORD kSelectRemoteSet = 0x222010;  // in: 0xA0, flag (older receiver)
const DWORD kReadFirmware = 0x222014;   // out: 4-byte firmware word (older receiver)
const DWORD kSetRfId = 0x222018;        // in: a, b, c, 0, 0, 0, 0, 0x20 (pad receiver)
const DWORD kReadRawPacket = 0x222030;  // out: 8 bytes (pad receiver; fails on an older receiver)
const DWORD kAfterFirmware = 0x222034;  // out: 8 bytes, read once after the firmware wait

// "\\.\QVKELVO", or "\\.\QVKELVO_VA" when HKLM "SOFTWARE\OSTREL\Kelvo" "SE" is 106.
CString DevicePath();

// Opens the driver device for reading and writing. On failure the handle is null
// and the result says why: 1 not present, 0 access denied, 2 another error.
int Open(HANDLE& handle);

// One control call; true when it succeeded.
bool Control(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);

void Close(HANDLE& handle);

}  // namespace kelvo_driver
