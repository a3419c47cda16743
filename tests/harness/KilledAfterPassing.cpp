// A test program that says its verdict, as GoogleTest does at its end, and then waits
// to be killed from outside: "passed" (the default) or "failed".
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "RunCount.h"

int main(int argc, char** argv) {
    const bool failed = argc > 1 && std::strcmp(argv[1], "failed") == 0;
    std::printf("Running main() from %s\n", __FILE__);
    std::printf(failed ? "[  FAILED  ] 1 test, listed below:\n" : "[  PASSED  ] 1 test.\n");
    std::fflush(stdout);
    CountThisRun();  // the judge kills this run once it is counted
    Sleep(INFINITE);
    return 0;
}
