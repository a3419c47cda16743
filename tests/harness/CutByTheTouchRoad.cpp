// A touch-interface test program whose only failure was a touch its program's touch
// road cut while the machine starved it, as such a test says it at its end: a "load:"
// line, then GoogleTest's summary of one failed test and its exit code.
//   CutByTheTouchRoad <run that passes, 0 for none> [crash | crash-after-summary]
// With "crash" it ends as a crash does after saying so, without the summary; with
// "crash-after-summary" it crashes on its way out after the summary (as a static
// destructor or a library's detach may).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RunCount.h"

int main(int argc, char** argv) {
    const int passingRun = argc > 1 ? std::atoi(argv[1]) : 0;
    const char* crash = argc > 2 ? argv[2] : "";
    const int run = CountThisRun();
    std::printf("Running main() from %s\n", __FILE__);
    if (run == passingRun) {
        std::printf("[  PASSED  ] 1 test.\n");
        return 0;
    }
    std::printf("load: a stroke along the row was taken for a tap, the test runs again: the touch road was starved\n");
    std::fflush(stdout);
    const int crashCode = static_cast<int>(0xC0000005);
    if (std::strcmp(crash, "crash") == 0) return crashCode;
    std::printf("[  FAILED  ] 1 test, listed below:\n");
    std::fflush(stdout);
    return std::strcmp(crash, "crash-after-summary") == 0 ? crashCode : 1;
}
