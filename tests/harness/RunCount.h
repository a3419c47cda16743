// Each run of a harness program adds a line to the file PALMORA_RUN_COUNT names, so a
// test of the test command can tell how often it was started.
#pragma once

#include <windows.h>

// Returns which run this is (1 for the first; 0 without a count file).
inline int CountThisRun() {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"PALMORA_RUN_COUNT", path, MAX_PATH)) return 0;
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    WriteFile(file, "run\n", 4, &written, nullptr);
    const DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size == INVALID_FILE_SIZE ? 0 : static_cast<int>(size / 4);
}
