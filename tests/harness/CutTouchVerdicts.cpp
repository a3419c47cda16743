// A touch-interface test program as the test command meets it: its tests fail around a
// touch the program's touch road cut while the machine held it up, and the touch
// tests' verdict (CRerunVerdict) decides at each test's end whether it may run again.
// Every run after the first passes, so that a test run again shows as passed.
#include <gtest/gtest.h>

#include "RerunVerdict.h"
#include "RunCount.h"

namespace {

bool FirstRun() {
    static const int run = CountThisRun();
    return run <= 1;
}

void CutATouch() {
    CRerunVerdict::Installed().Cut("a stroke along the row was taken for a tap", "the machine held the touch road up");
    ADD_FAILURE() << "a stroke along the row was taken for a tap";
}

}  // namespace

TEST(CutTouch, IsTheOnlyFailure) {
    if (FirstRun()) CutATouch();
}

TEST(CutTouch, AfterAFailedCheck) {
    if (!FirstRun()) return;
    ADD_FAILURE() << "a check before the cut";
    CutATouch();
}

TEST(CutTouch, BeforeAFailedCheck) {
    if (!FirstRun()) return;
    CutATouch();
    ADD_FAILURE() << "a check after the cut";
}
