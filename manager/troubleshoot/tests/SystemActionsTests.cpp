/*
 * Runs the launcher and the service calls against the real system, with cmd.exe as the tool and a
 * service name that no machine should have.
 */
#include "troubleshoot/SystemActions.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

TEST(RunElevated, WaitsForTheToolWhateverItsExitCode) {
    CTempFolder folder;
    const CString marker = folder / L"done.txt";
    // The shell writes the marker first and then ends with code 3, so the true result below shows
    // that a nonzero exit code still counts as run.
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
