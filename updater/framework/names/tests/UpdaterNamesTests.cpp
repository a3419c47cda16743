/*
 * Checks that the shared names work at both ends: a message registered by its narrow name gets the
 * identifier of the wide one, and the option names match what the command-line parser stores.
 */
#include <gtest/gtest.h>

#include "cmdline/CmdLineParser.h"
#include "framework/names/UpdaterNames.h"

namespace {

TEST(UpdaterNames, RegisteredMessagesMatchWhatOtherProgramsRegister) {
    RegisterUpdaterMessages();
    // The manager registers the protocol by its wide name; both must meet.
    EXPECT_EQ(RegisterWindowMessageW(L"Tapdeck AUTOUPDATE Apps IPC Msg"), AutoUpdateIpcMessage());
    EXPECT_EQ(RegisterWindowMessageW(L"Tapdeck_QVUPDATER_ARE_YOU_ME"), DownloadManagerProbeMessage());
    EXPECT_EQ(RegisterWindowMessageW(L"Tapdeck_QVUPDATERCPY_ARE_YOU_ME"), CopyManagerProbeMessage());
    EXPECT_EQ(RegisterWindowMessageW(L"TaskbarCreated"), TaskbarCreatedMessage());
    // Registered messages lie from 0xC000 up, so this also catches the 0 of a failed registration,
    // which the comparisons above would miss if both sides failed.
    EXPECT_GE(AutoUpdateIpcMessage(), 0xC000u);
    EXPECT_NE(DownloadManagerProbeMessage(), CopyManagerProbeMessage());
}

TEST(UpdaterNames, OptionsAreFoundWhateverTheirSpelling) {
    const CCmdLineParserA parser("QvAUDnldMng.exe /SE:PRO /Lang:ENU /AutoMode:1 /quorra:0");
    EXPECT_STREQ("PRO", parser.GetVal(aunames::kOptionEdition));
    EXPECT_STREQ("ENU", parser.GetVal(aunames::kOptionLanguage));
    EXPECT_STREQ("1", parser.GetVal(aunames::kOptionAutoMode));
    EXPECT_STREQ("0", parser.GetVal(aunames::kOptionQuorra));
    // An option missing from the command line gives null, not an empty string.
    EXPECT_EQ(nullptr, parser.GetVal(aunames::kOptionSource));
}

}  // namespace
