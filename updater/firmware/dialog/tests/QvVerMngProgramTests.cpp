// The program QvVerMng as the manager starts it, on simulated devices: what it tells
// every window on "Tapdeck FW Upadte Manager IPC Msg", and that it ends by itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "QvVerMngProcess.h"
#include "TempFolder.h"
#include "classlib/String.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

// Runs the program and lets this thread's messages through until it ends.
bool RunUpdater(LPCWSTR arguments, DWORD* exitCode) {
    HANDLE process = StartQvVerMng(arguments);
    if (!process) return false;
    const bool ended = PumpUntilEnded(process, 60000);
    if (!ended) TerminateProcess(process, 1);
    GetExitCodeProcess(process, exitCode);
    CloseHandle(process);
    return ended;
}

TEST(QvVerMngProgram, AsksWindowsForNoElevation) {
    // The manager starts it without elevation; its manifest says that is what it needs.
    HMODULE program = LoadLibraryExW(TestProgramFolder() + L"\\QvVerMng.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(program);
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(found);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(program, found)));
    const std::string manifest(text, SizeofResource(program, found));
    FreeLibrary(program);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos);
}

TEST(QvVerMngProgram, WithoutDevicesSaysSoAndEndsUnseen) {
    ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
    CFwBroadcastListener listener;
    DWORD exitCode = 1;
    ASSERT_TRUE(RunUpdater(L"/se:COMMON /lang:ENG", &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(CFwBroadcastListener::Heard(), (std::vector<FwBroadcast>{{2000, 0}, {1002, 0}}));
}

TEST(QvVerMngProgram, ASecondStartBringsTheFirstForwardAndEnds) {
    ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
    // A device in its boot loader that never answers the version query: the first
    // instance shows its error page and waits for the user.
    devicesim::HidIdentity bootLoader = devicesim::MakerHidDevice(0xFFFF, 0x0C80, 0xFFCC, 64, 64, -1);
    std::string error;
    auto device = devicesim::SimDevice::Plug(bootLoader, &error);
    ASSERT_TRUE(device) << error;
    CFwBroadcastListener listener;

    HANDLE first = StartQvVerMng(L"/se:COMMON");
    ASSERT_TRUE(first);
    const HWND shown = WaitForVisibleWindow(first, 60000);
    ASSERT_TRUE(shown);
    ShowWindow(shown, SW_MINIMIZE);

    HANDLE second = StartQvVerMng(L"/se:COMMON");
    ASSERT_TRUE(second);
    EXPECT_TRUE(PumpUntilEnded(second, 30000));
    DWORD secondExit = 1;
    GetExitCodeProcess(second, &secondExit);
    CloseHandle(second);
    EXPECT_EQ(secondExit, 0u);
    // The first one is restored and still runs.
    EXPECT_FALSE(IsIconic(shown));
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    // Only the first one listed the device.
    EXPECT_EQ(CFwBroadcastListener::Count({2000, 1}), 1u);

    // Finish on the error page ends it.
    PostMessageW(shown, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(shown, 1006)));
    EXPECT_TRUE(PumpUntilEnded(first, 30000));
    CloseHandle(first);
}

}  // namespace
