#include "Trace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void TdTrace(const char* format, ...) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) return;
    char line[1024];
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    int length = std::snprintf(line, sizeof(line), "tapdeck: %02u:%02u:%02u.%03u ", now.wHour, now.wMinute,
                               now.wSecond, now.wMilliseconds);
    va_list args;
    va_start(args, format);
    const int more = std::vsnprintf(line + length, sizeof(line) - length - 1, format, args);
    va_end(args);
    if (more > 0) length += (more < static_cast<int>(sizeof(line)) - length - 1) ? more : static_cast<int>(sizeof(line)) - length - 2;
    line[length++] = '\n';
    DWORD written = 0;
    ::WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr);
}
