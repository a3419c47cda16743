/*
 * Passes printf-style trace lines to the shared writer under one tag, and builds a touch's line as
 * text for its caller.
 */
#include "Trace.h"

#include <cstdarg>
#include <cstdio>

#include "sysutil/TraceLine.h"

void TdTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteTraceLine("tapdeck", format, args);
    va_end(args);
}

std::string TouchTraceLine(int phase, POINT raw, POINT screen, long long arrived) {
    static const char* const kPhases[] = {"start", "move", "end"};
    char line[160];
    // A phase outside 0..2 reads as "end", so the table is never overrun.
    std::snprintf(line, sizeof(line), "touch %s at raw %ld,%ld -> %ld,%ld on the monitor (counter %lld)",
                  kPhases[phase < 0 || phase > 2 ? 2 : phase], raw.x, raw.y, screen.x, screen.y, arrived);
    return line;
}
