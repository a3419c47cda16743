// A program counts as running while a process runs its very file: a process of
// another file that bears its name counts for nothing.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "LingeringProgram.h"
#include "RunningPrograms.h"
#include "TempFolder.h"

using namespace installtrust;

namespace {

std::wstring Wide(const CString& text) { return std::wstring(text.GetString()); }

TEST(RunningPrograms, AProgramRunsWhileAProcessRunsItsVeryFile) {
    CTempFolder installation, elsewhere;
    const std::wstring updater = Wide(installation / L"QvAUDnldMng.exe");
    const std::wstring missing = Wide(installation / L"QvVerMng.exe");
    ASSERT_TRUE(CopyFileW((Wide(TestProgramFolder()) + L"\\install_trust_lingerer.exe").c_str(), updater.c_str(),
                          FALSE));
    EXPECT_FALSE(AnyProgramRuns({updater, missing}));

    CChildProcess namesake;
    ASSERT_TRUE(StartLingeringProgramAt(Wide(elsewhere / L"QvAUDnldMng.exe"), &namesake));
    EXPECT_FALSE(AnyProgramRuns({updater, missing})) << "a file of the same name elsewhere counted";

    {
        CChildProcess real;
        ASSERT_TRUE(StartLingeringProgramAt(updater, &real));
        EXPECT_TRUE(AnyProgramRuns({missing, updater}));
        EXPECT_TRUE(AnyProgramRuns({updater}));
        EXPECT_FALSE(AnyProgramRuns({missing}));
    }
    EXPECT_FALSE(AnyProgramRuns({updater, missing})) << "an ended process counted";
}

}  // namespace
