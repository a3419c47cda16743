// Whether tools/wine-test.sh may run a test again because the program's touch road
// cut a touch while the machine starved it, in a way the test cannot play again
// itself: decided once the test has ended, from every check it failed. Only a test
// whose one failure was that cut runs again; a check that failed before the cut, or
// any other failure of the run, is the test's verdict.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class CRerunVerdict : public ::testing::EmptyTestEventListener {
public:
    // The verdict of this test program, listening to GoogleTest (which owns it) from the
    // first call on; the fixtures call it before their tests run.
    static CRerunVerdict& Installed() {
        static CRerunVerdict* const verdict = [] {
            auto* listener = new CRerunVerdict;
            ::testing::UnitTest::GetInstance()->listeners().Append(listener);
            return listener;
        }();
        return *verdict;
    }

    // The running test is about to fail for a touch its touch road cut (what) while the
    // machine starved it (reason).
    void Cut(const std::string& what, const std::string& reason) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_failedBefore = test ? FailedChecks(*test->result()) : 1;
        m_what = what;
        m_reason = reason;
    }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (m_what.empty()) return;
        const int failed = FailedChecks(*test.result());
        // The line tools/wine-test.sh runs the test again on.
        if (m_failedBefore == 0 && failed == 1)
            std::printf("load: %s, the test runs again: %s\n", m_what.c_str(), m_reason.c_str());
        else
            std::printf("load: %s was cut, but the test does not run again: it failed %d other check(s)\n",
                        m_what.c_str(), failed - 1);
        std::fflush(stdout);
        m_what.clear();
    }

    static int FailedChecks(const ::testing::TestResult& result) {
        int failed = 0;
        for (int i = 0; i < result.total_part_count(); ++i) failed += result.GetTestPartResult(i).failed();
        return failed;
    }

private:
    CRerunVerdict() = default;

    std::string m_what, m_reason;
    int m_failedBefore = 0;
};
