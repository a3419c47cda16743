#include "troubleshoot/SystemActions.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

void SetWriteTime(LPCWSTR path, ULONGLONG fileTime) {
    HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    FILETIME time = {static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

DWORD FileSize(LPCWSTR path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

TEST(DeployTool, CopiesOnAFirstRunForAMissingCopyOrANewerSource) {
    const ULONGLONG older = 130000000000000000ULL, newer = older + 10000000ULL;
    const struct {
        const char* name;
        bool source, target;
        ULONGLONG sourceTime, targetTime;
        DWORD firstRun;
        bool copied;
    } cases[] = {
        {"first run", true, true, older, newer, 1, true},
        {"no copy yet", true, false, older, 0, 0, true},
        {"source newer", true, true, newer, older, 0, true},
        {"same age", true, true, older, older, 0, false},
        {"copy newer", true, true, older, newer, 0, false},
        {"no source", false, true, 0, older, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CString source = folder / L"source.exe", target = folder / L"target.exe";
        if (c.source) {
            CTempFolder::WriteBytes(source, "source", 6);
            SetWriteTime(source, c.sourceTime);
        }
        if (c.target) {
            CTempFolder::WriteBytes(target, "old", 3);
            SetWriteTime(target, c.targetTime);
        }
        EXPECT_EQ(c.copied, DeployTool(source, target, c.firstRun) != FALSE);
        if (c.source || c.target) {
            EXPECT_EQ(c.copied ? 6u : 3u, FileSize(target));
        }
    }
}

TEST(RunElevated, WaitsForTheToolWhateverItsExitCode) {
    CTempFolder folder;
    const CString marker = folder / L"done.txt";
    CString parameters = L"/c echo done> \"" + marker + L"\" & exit 3";
    ASSERT_TRUE(RunElevated(L"cmd.exe", parameters, folder.Path()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker));  // it had ended before the return
    EXPECT_FALSE(RunElevated(folder / L"missing.exe", L"", folder.Path()));
}

TEST(ServiceState, AMissingServiceIsNotPresent) {
    const ServiceState state = ReadServiceState(L"palmora_no_such_service");
    EXPECT_FALSE(state.present);
    StopAndSetDemandStart(L"palmora_no_such_service");  // nothing to do, nothing breaks
    SetAutoStartAndStart(L"palmora_no_such_service");
}

}  // namespace
