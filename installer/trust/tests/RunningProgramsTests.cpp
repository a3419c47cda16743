// A program counts as running while a process runs it from its path, in whatever form
// of that path (case, a short name) the process was started: a process of another file
// that bears its name counts for nothing.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"
#include "LingeringProgram.h"
#include "RunningPrograms.h"
#include "TempFolder.h"

using namespace installtrust;

namespace {

std::wstring Wide(const CString& text) { return std::wstring(text.GetString()); }

std::wstring ShortForm(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : path;
}

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

TEST(RunningPrograms, AProgramRunsWhileAProcessRunsItFromItsPath) {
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
        EXPECT_TRUE(AnyProgramRuns({Lower(updater)}));
        EXPECT_TRUE(AnyProgramRuns({ShortForm(updater)}));
        EXPECT_FALSE(AnyProgramRuns({missing}));
    }
    EXPECT_FALSE(AnyProgramRuns({updater, missing})) << "an ended process counted";
}

}  // namespace
