// The main program's trace: time-stamped lines of what happens at start-up, on the
// touch road and at quit, written to the standard output the starter gave the
// program (nothing is written when it gave none).
#pragma once

void TdTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
