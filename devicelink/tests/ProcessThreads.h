// The threads of the test's own process: which ones a piece of the link started.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <iterator>
#include <vector>

// The ids of this process's threads, in order.
inline std::vector<DWORD> ThreadIds() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
    CloseHandle(snapshot);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The threads started between two lists of ids.
inline std::vector<DWORD> ThreadsStarted(const std::vector<DWORD>& before, const std::vector<DWORD>& after) {
    std::vector<DWORD> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started));
    return started;
}
