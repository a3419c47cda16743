// A touch-interface test program whose test found the program's touch road fell
// behind, as such a test says it: a "load:" line, then its failure.
//   CutByTheTouchRoad <run that passes, 0 for none> [crash]
// With "crash" it ends as a crash does after saying so, without GoogleTest's summary.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RunCount.h"

int main(int argc, char** argv) {
    const int passingRun = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool crash = argc > 2 && std::strcmp(argv[2], "crash") == 0;
    const int run = CountThisRun();
    std::printf("Running main() from %s\n", __FILE__);
    if (run == passingRun) {
        std::printf("[  PASSED  ] 1 test.\n");
        return 0;
    }
    std::printf("load: a stroke along the row was cut into a tap, the test runs again: the touch road fell behind\n");
    std::fflush(stdout);
    if (crash) return static_cast<int>(0xC0000005);
    std::printf("[  FAILED  ] 1 test, listed below:\n");
    return 1;
}
