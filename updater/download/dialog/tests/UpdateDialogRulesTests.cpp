/*
 * Checks the update dialog's pure rules by value, with no window, worker or file involved. Each
 * test feeds literal inputs to free functions and compares the results, so the cases share no
 * state and can run in any order.
 */
#include "dialog/UpdateDialogRules.h"

#include <gtest/gtest.h>

using namespace wizet;

namespace {

TEST(UpdateDialogRules, VersionsShowTheirBuildAfterADot) {
    // The last four digits become the build and keep their zeros, so 2.100007 shows as 2.10.0007.
    EXPECT_EQ(CStringA("1.00.1234"), VersionDisplayForm("1.001234"));
    EXPECT_EQ(CStringA("2.10.0007"), VersionDisplayForm("2.100007"));
    EXPECT_EQ(CStringA("1234"), VersionDisplayForm("1234"));
    EXPECT_EQ(CStringA(""), VersionDisplayForm(""));
}

TEST(UpdateDialogRules, TheTotalBarSplitsBetweenDownloadAndUnpacking) {
    struct Case {
        // Downloading fills the lower half and unpacking the upper, with halves cut off: 61 gives
        // 30, then 50 + 30 = 80. Installing passes its value through, capped at 100.
        int state, overall, bar;
    } cases[] = {{kStateDownloading, 61, 30}, {kStateDownloading, 100, 50}, {kStateUnpacking, 0, 50},
                 {kStateUnpacking, 61, 80},   {kStateUnpacking, 100, 100},  {kStateInstalling, 73, 73},
                 {kStateInstalling, 130, 100}};
    for (const Case& c : cases) EXPECT_EQ(c.bar, TotalBarValue(c.state, c.overall)) << c.state << " " << c.overall;
}

TEST(UpdateDialogRules, PatchProgressCountsTheItemsBeforeAndRounds) {
    int file = -1, overall = -1;
    // File is 50 of 200, or 25%; overall adds the 300 before it, (300 + 50) of 1000, or 35%.
    ASSERT_TRUE(PatchProgress(50, 200, 300, 1000, file, overall));
    EXPECT_EQ(25, file);
    EXPECT_EQ(35, overall);
    ASSERT_TRUE(PatchProgress(1, 3, 0, 3, file, overall));  // 33.3
    EXPECT_EQ(33, file);
    ASSERT_TRUE(PatchProgress(2, 3, 0, 3, file, overall));  // 66.7 rounds up
    EXPECT_EQ(67, overall);
    ASSERT_TRUE(PatchProgress(500, 200, 900, 1000, file, overall));
    EXPECT_EQ(100, file);
    EXPECT_EQ(100, overall);
    // A zero size, of the item or of the total, yields false instead of a percentage.
    EXPECT_FALSE(PatchProgress(5, 0, 0, 1000, file, overall));
    EXPECT_FALSE(PatchProgress(5, 10, 0, 0, file, overall));
}

TEST(UpdateDialogRules, CancelActsByState) {
    EXPECT_EQ(CancelAction::close, CancelActionFor(kStateOffer));
    EXPECT_EQ(CancelAction::stopDownload, CancelActionFor(kStateDownloading));
    EXPECT_EQ(CancelAction::close, CancelActionFor(kStateDownloaded));
    EXPECT_EQ(CancelAction::stopUnpack, CancelActionFor(kStateUnpacking));
    EXPECT_EQ(CancelAction::ignore, CancelActionFor(kStateInstalling));
    EXPECT_EQ(CancelAction::finish, CancelActionFor(kStateDone));
    EXPECT_EQ(CancelAction::finish, CancelActionFor(kStateError));
    EXPECT_EQ(CancelAction::close, CancelActionFor(kStateInstallPackage));
    EXPECT_EQ(15, CountdownLimit(true));
    EXPECT_EQ(5, CountdownLimit(false));
}

// A run deletes its temporary folder at its end: never one at a drive's top.
TEST(UpdateDialogRules, WhichTemporaryFoldersARunMayDelete) {
    for (const char* folder : {"C:\\Users\\u\\AppData\\Roaming\\Ostrel\\Tapdeck\\Temp", "C:\\Tapdeck\\Temp",
                               "D:\\Program Files\\Tapdeck\\TEMP\\"})
        EXPECT_TRUE(IsDeletableTempFolder(folder)) << folder;
    // C:Temp depends on the drive's current folder, and C:\a\..\Temp resolves to C:\Temp, so a
    // folder name before Temp is not enough.
    for (const char* folder : {"\\Temp", "C:\\Temp", "C:\\Temp\\", "C:Temp", "Temp", "", "C:\\Tapdeck\\Other",
                               "\\\\server\\share\\x\\Temp", "C:\\a\\..\\Temp", "C:\\a\\\\Temp"})
        EXPECT_FALSE(IsDeletableTempFolder(folder)) << folder;
}

}  // namespace
