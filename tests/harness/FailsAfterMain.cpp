// A test program that reaches its main and fails, as a test program with a failing
// test does: its exit code is its verdict.
#include <cstdio>

#include "RunCount.h"

int main() {
    CountThisRun();
    std::printf("Running main() from %s\n", __FILE__);
    return 1;
}
