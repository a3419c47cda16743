// A program that crashes in a static initialiser, before its main.
#include <cstdio>

#include "RunCount.h"

namespace {

struct CrashesWhenMade {
    CrashesWhenMade() {
        CountThisRun();
        *static_cast<volatile int*>(nullptr) = 1;
    }
} crashes;

}  // namespace

int main() {
    std::printf("Running main() from %s\n", __FILE__);
    return 0;
}
