/*
 * Opens and drives a kernel driver device through synchronous Win32 calls. The device name depends
 * on a registry value read at each Open. A null handle means closed throughout: Open leaves null
 * on failure, Control refuses it and Close restores it.
 */
#include "KelvoDriver.h"

#include "HWComBase.h"

namespace kelvo_driver {

namespace {

const DWORD kVaEdition = 106;

DWORD ReadEdition() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OSTREL\\Kelvo", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, size = sizeof(value), type = 0;
    const LONG status = RegQueryValueExW(key, L"SE", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A missing value or one of another type counts as 0, which selects the plain device name.
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

}  // namespace

CString DevicePath() {
    return ReadEdition() == kVaEdition ? CString(L"\\\\.\\QVKELVO_VA") : CString(L"\\\\.\\QVKELVO");
}

int Open(HANDLE& handle) {
    handle = nullptr;
    HANDLE h = CreateFileW(DevicePath(), FILE_READ_DATA | FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so the result is tested
    // before it reaches the caller's handle.
    if (h == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return kOpenNotPresent;
        case ERROR_ACCESS_DENIED:
            return kOpenAccessDenied;
        default:
            return kOpenError;
        }
    }
    handle = h;
    return kOpened;
}

bool Control(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize) {
    if (!handle) return false;
    // A call without an OVERLAPPED needs somewhere to put the byte count. The count is dropped, so
    // true does not tell how much of out was filled.
    DWORD returned = 0;
    return DeviceIoControl(handle, code, const_cast<void*>(in), inSize, out, outSize, &returned, nullptr) != FALSE;
}

void Close(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace kelvo_driver
