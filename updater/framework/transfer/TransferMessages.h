// The thread messages of the transfer objects, and their error codes.
#pragma once

#include <windows.h>

// Object -> owner: wParam an error code below, lParam 0.
constexpr UINT WM_AU_ERROR = WM_APP + 2;
// Object -> owner: wParam the step value (0..step count), lParam the step count.
constexpr UINT WM_AU_PROGRESS = WM_APP + 13;
// Object -> owner: wParam 0, lParam the caller's tag (the owner knows where it asked
// the file to go: no message carries an address).
constexpr UINT WM_AU_COMPLETE = WM_APP + 15;
// Download -> the object's own thread: wParam the caller's tag.
constexpr UINT WM_AU_START_TRANSFER = WM_APP + 17;

// WM_AU_ERROR codes.
enum TransferError : int {
    kErrFileNoSource = 5,          // file object: Download without an open source
    kErrFileCannotOpenSource = 6,  // file object: the source cannot be opened
    kErrFtpOrFileCopy = 7,         // FTP, file object: no destination, copy error, destination not opened
    kErrHttpNoDestination = 21,
    kErrHttpCopy = 22,
    kErrHttpStatus = 23,           // a status other than 200 (or 206 to a resume)
    kErrHttpLength = 24,           // the response's length cannot be found
    kErrHttpCannotOpenDestination = 25,
};
