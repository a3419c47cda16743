#include "Trace.h"

#include <cstdarg>

#include "sysutil/TraceLine.h"

void TdTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteTraceLine("tapdeck", format, args);
    va_end(args);
}
