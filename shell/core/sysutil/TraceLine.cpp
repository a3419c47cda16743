#include "TraceLine.h"

#include <windows.h>

#include <cstdio>

void WriteTraceLine(const char* who, const char* format, va_list args) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!out || out == INVALID_HANDLE_VALUE) return;
    char line[1024];
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    int length = std::snprintf(line, sizeof(line), "%s: %02u:%02u:%02u.%03u ", who, now.wHour, now.wMinute,
                               now.wSecond, now.wMilliseconds);
    if (length < 0 || length >= static_cast<int>(sizeof(line)) - 1) return;
    const int room = static_cast<int>(sizeof(line)) - length - 1;  // one byte kept for the line's end
    const int more = std::vsnprintf(line + length, static_cast<size_t>(room) + 1, format, args);
    if (more > 0) length += more < room ? more : room;
    line[length++] = '\n';
    DWORD written = 0;
    // One write per line: lines of several threads never mix.
    ::WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr);
}

void TraceLine(const char* who, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteTraceLine(who, format, args);
    va_end(args);
}
