// The main program's trace: time-stamped lines of what happens at start-up, on the
// touch road and at quit, written to the standard output the starter gave the
// program (nothing is written when it gave none).
#pragma once

#include <windows.h>

#include <string>

void TdTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The line of a touch the program handles (phase 0 its start, 1 a move, 2 its end): the
// controller's raw point, the monitor pixel it stands for, and the performance counter
// when it arrived. The touch tests read where a touch went from these lines.
std::string TouchTraceLine(int phase, POINT raw, POINT screen, long long arrived);
