// A line of a program's trace, "who: hh:mm:ss.mmm text", written to the standard
// output the program's starter gave it (nothing is written when it gave none). The
// main program traces start-up, its touch road and its quit this way, and the device
// link what held its reading up.
#pragma once

#include <cstdarg>

void WriteTraceLine(const char* who, const char* format, va_list args);

// The same with the text's arguments given directly.
void TraceLine(const char* who, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
