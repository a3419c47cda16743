// Where the manager's tests find the stand-in main program, and what it wrote.
#pragma once

#include <windows.h>

#include <string>

#include "TempFolder.h"
#include "classlib/String.h"

// The stub is built beside the test programs.
inline CString StubTapdeckPath() { return TestProgramFolder() + L"\\manager_stub_tapdeck.exe"; }

// The stub's log (its command line, then the codes it got), read whole.
inline std::string ReadStubLog(LPCWSTR path) {
    std::string text;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}
