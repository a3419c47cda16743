// A program whose first run ends before its main with exit code 1 and not a word, as
// a Wine process on a heavily loaded machine now and then does; later runs pass.
#include <windows.h>

#include <cstdio>

#include "RunCount.h"

namespace {

struct EndsTheFirstRun {
    EndsTheFirstRun() {
        if (CountThisRun() == 1) ExitProcess(1);
    }
} ends;

}  // namespace

int main() {
    std::printf("Running main() from %s\n", __FILE__);
    return 0;
}
