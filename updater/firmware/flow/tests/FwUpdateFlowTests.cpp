/*
 * Runs CFwUpdateFlow through start-up, offer, download, unpacking, flashing, errors and cancelling
 * against a ScriptedUpdateHost, so no real device, window or worker is involved. A test scripts
 * the host's answers, starts the flow and then moves it on by hand: Deliver passes on what the
 * flow posted, Fire runs a timer the flow has set, and the On... calls stand in for the user, the
 * tray, the touch library and the flasher. Results are read from the flow's phase and error code
 * and from what the host recorded. Answers must be scripted before the call that reads them, and
 * posted effects show only after Deliver.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "ScriptedUpdateHost.h"
#include "flow/FwUpdateFlow.h"

namespace {

// The touch devices in the tests carry the part between the second and third #, here 7&aa&0&0000,
// sometimes in upper case. That part ties a touch device to its path, so the comparison has to
// ignore case.
const wchar_t kControllerPath[] = L"\\\\?\\hid#vid_2f66&pid_3480&mi_01#7&aa&0&0000#{4d1e55b2}";
const wchar_t kWirelessPath[] = L"\\\\?\\hid#vid_2f66&pid_0c80&mi_01#7&bb&0&0000#{4d1e55b2}";
const wchar_t kBootPath[] = L"\\\\?\\hid#vid_2f66&pid_ffff#7&cc&0&0000#{4d1e55b2}";

class FwUpdateFlowTest : public testing::Test {
protected:
    // Devices are opened and version checks run inside this call, so host.devices, versionCheck
    // and the other answers must be set before it.
    void Start(const wchar_t* edition = L"COMMON", bool administrator = true, bool forceAll = false) {
        FwCommandLine commandLine;
        commandLine.edition = edition;
        commandLine.language = L"ENG";
        commandLine.forceAll = forceAll;
        flow.Start(commandLine, administrator);
    }
    // A controller with newer firmware on the server, on the second of two monitors.
    void StartWithNewerFirmware() {
        // The upper half of the firmware word, 3480, goes into the version-check key
        // (RELEASE_3480); the lower half holds the packed version.
        host.devices = {{0x34802323, kControllerPath}};
        host.touchDevices = {{5, L"7&AA&0&0000", {1024, 0, 1824, 480}}};
        host.versionCheck = [](const CString&, const CString&) { return 1; };
        Start();
    }
    // The first Deliver carries out the posted offer, which hides the dialog and shows the
    // balloon; only then is the flow waiting for an answer. The second Deliver carries out what
    // the click led to, up to showing the dialog.
    void AcceptOffer() {
        host.Deliver(flow);
        flow.OnTrayAnswer(true);
        host.Deliver(flow);
    }
    // Expects OnStart to have been called. The two scripted ends are used up in order, one by the
    // download poll and one by the unpack poll, so a test that needs a failure must queue its own
    // ends instead. The ASSERT_ macros return from the function they stand in, so they need a void
    // helper.
    void WorkersSucceed() {
        host.workerEnds = {{false, 0, 0}, {false, 0, 0}};
        ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
        ASSERT_TRUE(host.Fire(flow, kFwTimerPollDownload));
        ASSERT_TRUE(host.Fire(flow, kFwTimerPollUnpack));
    }
    // From the offer to flashing: Start, re-check of the chosen device, Start again.
    void RunUntilFlashing() {
        StartWithNewerFirmware();
        AcceptOffer();
        // Only re-checks the device and sets the start timer; the download itself begins when
        // WorkersSucceed fires that timer.
        flow.OnStart();
        ASSERT_EQ(flow.Phase(), kFwPhaseDownloading);
        WorkersSucceed();
        ASSERT_EQ(flow.Phase(), kFwPhaseFlashing);
    }

    // Must stay above flow: members are built in this order and destroyed in reverse, so the host
    // exists before the flow is given it and outlives it.
    ScriptedUpdateHost host;
    CFwUpdateFlow flow{host};
};

// --- start-up ---

TEST_F(FwUpdateFlowTest, NoDeviceOpenedEndsWithoutShowingAnything) {
    host.initResult = 1;
    Start();
    EXPECT_EQ(host.ended, IDOK);
    EXPECT_EQ(host.broadcasts, (std::vector<std::pair<WPARAM, LPARAM>>{{2000, 0}}));
    EXPECT_TRUE(host.pages.empty());
    EXPECT_FALSE(host.Called("show") || host.Called("show restored"));
}

// Two devices are opened, yet the broadcast reports 0: unflashable ones are dropped before the
// count is taken, and the run ends just as if nothing were connected.
TEST_F(FwUpdateFlowTest, OnlyUnflashableDevicesCountAsNone) {
    host.devices = {{0x31C20110, L"first-gen"}, {0x00004100, L"old"}};
    Start();
    EXPECT_EQ(host.ended, IDOK);
    EXPECT_EQ(host.broadcasts, (std::vector<std::pair<WPARAM, LPARAM>>{{2000, 0}}));
}

TEST_F(FwUpdateFlowTest, AccountWithoutAdministratorRightsEndsAtOnce) {
    host.devices = {{0x34800120, kControllerPath}};
    Start(L"COMMON", false);
    EXPECT_EQ(host.ended, IDOK);
    // The rights are tested before anything else, so the devices are not even opened and no count
    // is broadcast.
    EXPECT_EQ(host.opens, 0);
    EXPECT_TRUE(host.broadcasts.empty());
}

TEST_F(FwUpdateFlowTest, UpToDateDevicesAreCheckedUnderTheirKeysAndTheDialogCloses) {
    host.devices = {{0x34802323, kControllerPath}, {0x2C800120, L"second"}};
    // Neither answer means newer firmware: 2 for the first device, -1 for the second. Only an
    // answer of 1 leads to an offer in these tests.
    host.versionCheck = [](const CString& key, const CString&) { return key == L"RELEASE_3480" ? 2 : -1; };
    Start();
    ASSERT_EQ(host.checks.size(), 2u);
    // "COMMON" becomes "RELEASE"; the misreported version is corrected.
    EXPECT_EQ(host.checks[0], std::make_pair(CString(L"RELEASE_3480"), CString(L"1.010103")));
    // The lower half of the word packs the version in 3, 4, 4 and 5 bits. 0x0120 is 9 << 5, which
    // gives 0, 00, 09, 00 and so 0.000900. By the same rule the 0x2323 of the first device would
    // read 1.010903, which is why 1.010103 above counts as corrected.
    EXPECT_EQ(host.checks[1], std::make_pair(CString(L"RELEASE_2C80"), CString(L"0.000900")));
    // 2000 carries the number of devices. After it comes one message for each device with its
    // index as the value, its code chosen by the check's answer: 2002 for 2 and 2003 for -1. An
    // answer of 1 gives 2001, as the next group of tests shows.
    EXPECT_EQ(host.broadcasts, (std::vector<std::pair<WPARAM, LPARAM>>{{2000, 2}, {2002, 0}, {2003, 1}}));
    EXPECT_EQ(flow.Phase(), kFwPhaseClosing);
    EXPECT_TRUE(host.Called("close with fade"));
    EXPECT_FALSE(host.Called("start manager"));
    EXPECT_FALSE(host.Called("show") || host.Called("show restored"));
}

TEST_F(FwUpdateFlowTest, SwitchAllChecksEveryDeviceAsOutOfDate) {
    host.devices = {{0x34800120, kControllerPath}};
    Start(L"PRO", true, true);
    ASSERT_EQ(host.checks.size(), 1u);
    // The word 0x0120 would normally be checked as 0.000900; forceAll replaces it with zeros. The
    // edition PRO goes into the key unchanged, unlike COMMON.
    EXPECT_EQ(host.checks[0], std::make_pair(CString(L"PRO_3480"), CString(L"0.000000")));
}

// --- newer firmware: checks, offer and tray ---

TEST_F(FwUpdateFlowTest, NewerFirmwareIsOfferedInTheTrayWithoutShowingTheDialog) {
    StartWithNewerFirmware();
    EXPECT_EQ(host.broadcasts.back(), (std::pair<WPARAM, LPARAM>{2001, 0}));
    // Built from the display text Palmora_IvyW_EVALUATION by dropping the last part and turning
    // the underscore into a space; the item version 3.020405 is written as 3.02.0405.
    EXPECT_EQ(host.productLabel, L"Palmora IvyW   FW Version 3.02.0405");
    EXPECT_EQ(flow.Phase(), kFwPhaseReady);
    // Unloaded without the stop flag. The boot loader test expects the flag, because there touch
    // handling was started for the connection check.
    EXPECT_TRUE(host.Called("unload touch"));
    EXPECT_TRUE(host.Page().startEnabled);
    EXPECT_FALSE(host.Page().finishEnabled);

    // Start only posts the offer; the tray effects below appear when the message is delivered.
    host.Deliver(flow);
    EXPECT_TRUE(host.Called("skip au"));
    EXPECT_TRUE(host.Called("hide"));
    ASSERT_EQ(host.balloons.size(), 1u);
    EXPECT_EQ(host.balloons[0].first, L"Palmora IvyW Firmware Update");
    // Find returns 0 only when the balloon text begins with this sentence.
    EXPECT_EQ(host.balloons[0].second.Find(L"The newer firmware of Palmora IvyW is released. If you click"), 0);
    EXPECT_FALSE(flow.MayShow());
}

TEST_F(FwUpdateFlowTest, BalloonTimeOutClosesWithoutShowing) {
    StartWithNewerFirmware();
    host.Deliver(flow);
    // False stands for a balloon that went away without a click.
    flow.OnTrayAnswer(false);
    host.Deliver(flow);
    EXPECT_EQ(host.ended, IDOK);
    EXPECT_FALSE(flow.MayShow());
    EXPECT_FALSE(host.Called("show") || host.Called("show restored"));
    // A second answer after the wait ended changes nothing.
    flow.OnTrayAnswer(true);
    // An empty queue means the late click left nothing behind that could still bring up the
    // dialog.
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(FwUpdateFlowTest, TrayClickShowsTheDialogAndRedrawsOnceMore) {
    StartWithNewerFirmware();
    AcceptOffer();
    EXPECT_TRUE(flow.MayShow());
    EXPECT_TRUE(host.Called("show restored"));
    ASSERT_TRUE(host.Fire(flow, kFwTimerRedrawOnce));
    EXPECT_TRUE(host.Called("redraw"));
    // Fire leaves a timer set, so its absence proves that the flow killed it; otherwise the redraw
    // would keep repeating.
    EXPECT_FALSE(host.timers.count(kFwTimerRedrawOnce));
}

TEST_F(FwUpdateFlowTest, FailingLayeredDrawingQuits) {
    StartWithNewerFirmware();
    // Makes ShowDialog report failure, which the flow meets only once the offer has been accepted.
    host.showWorks = false;
    AcceptOffer();
    EXPECT_TRUE(host.Called("quit"));
}

TEST_F(FwUpdateFlowTest, TrayIconThatIsNotThereYetGetsTheBalloonWhenRetried) {
    host.trayWorks = false;
    StartWithNewerFirmware();
    host.Deliver(flow);
    // No balloon can be shown without an icon, so the flow sets a retry timer and keeps it until
    // AddTrayIcon succeeds. The balloon then follows at once, with no further message to deliver.
    EXPECT_TRUE(host.balloons.empty());
    ASSERT_TRUE(host.timers.count(kFwTimerTrayRetry));
    ASSERT_TRUE(host.Fire(flow, kFwTimerTrayRetry));  // still failing: keeps trying
    EXPECT_TRUE(host.timers.count(kFwTimerTrayRetry));
    host.trayWorks = true;
    ASSERT_TRUE(host.Fire(flow, kFwTimerTrayRetry));
    EXPECT_FALSE(host.timers.count(kFwTimerTrayRetry));
    ASSERT_EQ(host.balloons.size(), 1u);
    EXPECT_EQ(host.balloons[0].first, L"Palmora IvyW Firmware Update");
}

TEST_F(FwUpdateFlowTest, FailedSizeQueryEndsTheDialog) {
    // A negative size means the query failed. Start then ends the dialog itself and posts no
    // offer, although the version check found newer firmware.
    host.measured = -1;
    StartWithNewerFirmware();
    EXPECT_EQ(host.ended, IDOK);
    EXPECT_TRUE(host.posted.empty());
}

// One monitor layout and the page it must give. firstText is the first of two consecutive text ids
// that make up the label: 172 stands for texts 172 and 173.
struct MonitorCase {
    const char* what;
    int monitors;
    int bestMonitor;
    int phase;
    int firstText;
};

class FwMonitorPages : public FwUpdateFlowTest, public testing::WithParamInterface<MonitorCase> {};

TEST_P(FwMonitorPages, OfferAPageThatOnlyFinishes) {
    const MonitorCase& c = GetParam();
    // StartWithNewerFirmware leaves the monitor answers alone, so values set here survive it.
    host.monitors = c.monitors;
    host.bestMonitor = c.bestMonitor;
    StartWithNewerFirmware();
    EXPECT_EQ(flow.Phase(), c.phase) << c.what;
    const FwPageView& page = host.Page();
    EXPECT_FALSE(page.startEnabled);
    EXPECT_FALSE(page.cancelEnabled);
    EXPECT_TRUE(page.finishEnabled);
    EXPECT_EQ(page.label, FwBuiltInText(c.firstText) + L"\r\n\r\n" + FwBuiltInText(c.firstText + 1));
    // The user still sees the offer; Finish then ends the run.
    EXPECT_EQ(host.posted.size(), 1u);
    host.Deliver(flow);
    flow.OnTrayAnswer(true);
    host.Deliver(flow);
    flow.OnFinish();
    EXPECT_EQ(flow.Phase(), kFwPhaseClosing);
    EXPECT_TRUE(host.Called("close with fade"));
}

// In the second row there are two monitors, but the best one for the device is 0, the same as the
// primary, so it gets its own page with texts 177 and 178.
INSTANTIATE_TEST_SUITE_P(Table, FwMonitorPages,
                         testing::Values(MonitorCase{"only one monitor", 1, 0, kFwPhaseOneMonitor, 172},
                                         MonitorCase{"device on the primary monitor", 2, 0, kFwPhasePrimaryMonitor,
                                                     177}));

// --- boot loader and connection check ---

TEST_F(FwUpdateFlowTest, BootLoaderIsCheckedUnderItsVersionAndNeedsTheConnectionCheck) {
    // The upper half FFFF marks a boot loader. It stands second here on purpose, so that the check
    // order below shows it being moved to the front.
    host.devices = {{0x2C800120, kControllerPath}, {0xFFFF0C80, kBootPath}};
    // Only the second entry matches kBootPath, through 7&CC&0&0000, so the connection request must
    // go to touch id 7.
    host.touchDevices = {{3, L"7&dd", {}}, {7, L"7&CC&0&0000", {1024, 0, 1824, 480}}};
    // Newer firmware exists for the boot loader's key alone, which makes it the chosen device even
    // though the controller is checked too.
    host.versionCheck = [](const CString& key, const CString&) { return key == L"RELEASE_0C80" ? 1 : 2; };
    BYTE reply[8] = {0xF9, 0x01, 145, 0, 0, 0, 0, 0xF9};
    memcpy(host.packet, reply, 8);
    // The reply arrives during the third pump, while the flow is waiting for it inside Start; the
    // flow then fetches the packet prepared above.
    host.onPump = [this] {
        if (host.pumps == 3) flow.OnLinkNotification(0xF9);
    };
    Start();
    // The boot loader is listed first and answered 145, the loader of version 3200.
    ASSERT_FALSE(host.checks.empty());
    // 3200 is 0x0C80, hence the key. A boot loader has no firmware version to compare, so it is
    // checked as 0.000000.
    EXPECT_EQ(host.checks[0], std::make_pair(CString(L"RELEASE_0C80"), CString(L"0.000000")));
    EXPECT_TRUE(host.Called("sleep 500"));
    EXPECT_TRUE(host.Called("connection request 7"));
    EXPECT_TRUE(host.timers.count(kFwTimerConnectionType));
    // The offer is held back until the connection type is known, because the page behind it
    // depends on that.
    EXPECT_TRUE(host.posted.empty());

    // A reply for another touch device is not this one's.
    flow.OnTouchNotification(kFwConnectionTypeReply, MAKELPARAM(2, 3));
    EXPECT_TRUE(host.timers.count(kFwTimerConnectionType));
    // The low word is the connection type, the high word the touch id. Type 2 leads to the
    // wireless page; type 1, in the next test, to the start page.
    flow.OnTouchNotification(kFwConnectionTypeReply, MAKELPARAM(2, 7));
    EXPECT_FALSE(host.timers.count(kFwTimerConnectionType));
    EXPECT_TRUE(host.Called("unload touch with stop"));
    EXPECT_EQ(flow.Phase(), kFwPhaseWireless);
    EXPECT_EQ(host.Page().label, FwBuiltInText(174) + L"\r\n\r\n" + FwBuiltInText(175));
    EXPECT_EQ(host.posted.size(), 1u);  // the offer
}

TEST_F(FwUpdateFlowTest, WiredConnectionGivesTheStartPage) {
    // A device with ordinary firmware goes through the connection check as well when its model is
    // 0C80, not just a boot loader.
    host.devices = {{0x0C800120, kWirelessPath}};
    host.touchDevices = {{9, L"7&bb&0&0000", {}}};
    host.versionCheck = [](const CString&, const CString&) { return 1; };
    Start();
    flow.OnTouchNotification(kFwConnectionTypeReply, MAKELPARAM(1, 9));
    EXPECT_EQ(flow.Phase(), kFwPhaseReady);
    EXPECT_TRUE(host.Page().startEnabled);
    EXPECT_TRUE(flow.SelectedMode());  // Start re-checks only this device
}

TEST_F(FwUpdateFlowTest, UnansweredBootLoaderQueryShowsError202) {
    host.devices = {{0xFFFF0C80, kBootPath}};
    host.versionCheck = [](const CString&, const CString&) { return 1; };
    Start();
    // With no onPump scripted nothing answers, so this is the full length of the wait: the flow
    // gives up after 100 pumps. Without the answer the key is unknown, hence no version check.
    EXPECT_EQ(host.pumps, 100);
    EXPECT_TRUE(host.checks.empty());
    EXPECT_TRUE(host.Called("banner"));
    // The error was only posted during Start; the error page and the visible dialog come with its
    // delivery.
    host.Deliver(flow);
    EXPECT_EQ(flow.Phase(), kFwPhaseError);
    EXPECT_EQ(flow.ErrorCode(), 202);
    // Errors of the check make the hidden dialog visible.
    EXPECT_TRUE(flow.MayShow());
    EXPECT_TRUE(host.Called("show restored"));
}

// One way for the connection check to fail. The fields follow its steps: match a touch device,
// start touch handling, request the type, wait for the reply.
struct ConnectionCase {
    const char* what;
    bool touchMatches;
    int startHandle;
    int request;
    int replyType;  // 0: no reply, the time-out fires
    int error;
};

class FwConnectionErrors : public FwUpdateFlowTest, public testing::WithParamInterface<ConnectionCase> {};

TEST_P(FwConnectionErrors, EndOnTheErrorPageAndShowIt) {
    const ConnectionCase& c = GetParam();
    host.devices = {{0x0C800120, kWirelessPath}};
    host.touchDevices = {{9, c.touchMatches ? L"7&BB&0&0000" : L"7&zz", {}}, {10, L"", {}}};
    host.startHandleResult = c.startHandle;
    host.connectionRequestResult = c.request;
    host.versionCheck = [](const CString&, const CString&) { return 1; };
    Start();
    // The timer is set only after an accepted request, so the first three rows of the table skip
    // this block and already have their error posted.
    if (host.timers.count(kFwTimerConnectionType)) {
        if (c.replyType) flow.OnTouchNotification(kFwConnectionTypeReply, MAKELPARAM(c.replyType, 9));
        else host.Fire(flow, kFwTimerConnectionType);
    }
    host.Deliver(flow);
    EXPECT_EQ(flow.ErrorCode(), c.error) << c.what;
    EXPECT_EQ(flow.Phase(), kFwPhaseError);
    CString expected;
    expected.Format(L"Fail to update. (Error : %d).\n", c.error);
    EXPECT_EQ(host.Page().label, expected + FwBuiltInText(168));
    EXPECT_EQ(host.Page().startCaption, 171);
    EXPECT_TRUE(host.Page().startEnabled);
    EXPECT_TRUE(host.Page().finishEnabled);
    EXPECT_TRUE(flow.MayShow());
    EXPECT_TRUE(host.Called("clean temp"));
}

// Each row passes the steps before its own and fails at the next one, so the errors run from 210
// to 214 in the order of the steps. Any nonzero result from starting touch handling, 1 or -1,
// gives 211.
INSTANTIATE_TEST_SUITE_P(
    Table, FwConnectionErrors,
    testing::Values(ConnectionCase{"no touch device matches", false, 0, 0, 0, 210},
                    ConnectionCase{"touch handling refused", true, 1, 0, 0, 211},
                    ConnectionCase{"touch handling entry missing", true, -1, 0, 0, 211},
                    ConnectionCase{"request refused", true, 0, 1, 0, 212},
                    ConnectionCase{"unknown connection type", true, 0, 0, 5, 213},
                    ConnectionCase{"no reply in time", true, 0, 0, 0, 214}));

// --- the update run ---

TEST_F(FwUpdateFlowTest, StartRechecksTheChosenDeviceThenDownloadsUnpacksAndFlashes) {
    host.kelvoRuns = true;
    RunUntilFlashing();
    // The second check ran for the chosen device only, without the touch library.
    EXPECT_EQ(host.opens, 2);
    EXPECT_EQ(host.loads, 1);
    // One check in Start and one in the re-check made by OnStart.
    EXPECT_EQ(host.checks.size(), 2u);
    EXPECT_TRUE(host.Called("close devices"));
    EXPECT_TRUE(host.Called("start download"));
    EXPECT_TRUE(host.Called("start unpack"));
    EXPECT_TRUE(host.Called("close programs"));
    ASSERT_EQ(host.flashes.size(), 1u);
    // The target is the item version 3.020405 packed like a firmware word: 3 << 13 | 2 << 9 | 4 <<
    // 5 | 5 = 0x6485.
    EXPECT_EQ(host.flashes[0], std::make_pair(CString(L"C:\\t\\fw.bin"), WORD(0x6485)));
    EXPECT_TRUE(host.timers.count(kFwTimerFlashWatchdog));
    EXPECT_EQ(host.Page().picture, 1008);
    EXPECT_FALSE(host.Page().startEnabled || host.Page().cancelEnabled || host.Page().finishEnabled);

    // The flow turns the flasher's code 3 into a posted progress message, so the bars move only
    // after Deliver. With a single image the item and the total are equal.
    flow.OnFlashCode(3, 50);
    host.Deliver(flow);
    EXPECT_EQ(host.Page().itemBar, 50);
    EXPECT_EQ(host.Page().totalBar, 50);
    EXPECT_EQ(host.Page().totalText, L"Total : 50%");

    flow.OnFlashCode(7, 0);
    // Killed as soon as code 7 arrives, before its message is delivered, so the watchdog cannot
    // report a finished flasher as silent.
    EXPECT_FALSE(host.timers.count(kFwTimerFlashWatchdog));
    host.Deliver(flow);
    EXPECT_TRUE(host.Called("delete C:\\t\\fw.bin"));
    EXPECT_EQ(flow.Phase(), kFwPhaseFinished);
    EXPECT_TRUE(host.Page().finishEnabled);
    EXPECT_EQ(host.Page().label, L"Update completed successfully.");
    EXPECT_FALSE(host.Page().totalShown);

    // Finish lists the devices again; the flashed one is now up to date.
    host.versionCheck = [](const CString&, const CString&) { return 2; };
    flow.OnFinish();
    // Opened by Start, by the re-check and now by Finish.
    EXPECT_EQ(host.opens, 3);
    EXPECT_EQ(flow.Phase(), kFwPhaseClosing);
    EXPECT_EQ(host.Page().picture, 1009);
    // The host reported both programs as running when they were closed before flashing
    // (managerRuns is true by default), so both are started again.
    EXPECT_TRUE(host.Called("start manager"));
    EXPECT_TRUE(host.Called("start kelvo"));
    EXPECT_FALSE(host.Called("restart windows"));
    EXPECT_TRUE(host.Called("close with fade"));
}

TEST_F(FwUpdateFlowTest, ImageAskingForARestartRestartsWindowsInsteadOfThePrograms) {
    RunUntilFlashing();
    // A value of 2 asks for the restart; the next test passes 1 and simply goes on. Calling
    // OnImageDone directly skips the flasher code and the posted message.
    flow.OnImageDone(3, 2);
    EXPECT_TRUE(flow.RebootNeeded());
    EXPECT_EQ(host.Page().label, FwBuiltInText(157));
    EXPECT_TRUE(host.Page().totalShown);
    EXPECT_EQ(host.Page().totalText, FwBuiltInText(156));
    host.versionCheck = [](const CString&, const CString&) { return 2; };
    flow.OnFinish();
    EXPECT_TRUE(host.Called("restart windows"));
    EXPECT_FALSE(host.Called("start manager"));
}

TEST_F(FwUpdateFlowTest, EveryImageIsFlashedInTurn) {
    host.items = {{L"3.020405", L"a.bin"}, {L"3.020406", L"b.bin"}};
    RunUntilFlashing();
    // With an image left, the flow starts the next flash from within this call and the phase stays
    // the same; only the last image leads to the finished page.
    flow.OnImageDone(3, 1);
    ASSERT_EQ(host.flashes.size(), 2u);
    EXPECT_EQ(host.flashes[1], std::make_pair(CString(L"b.bin"), WORD(0x6486)));
    EXPECT_EQ(flow.Phase(), kFwPhaseFlashing);
    flow.OnImageDone(3, 1);
    EXPECT_EQ(flow.Phase(), kFwPhaseFinished);
}

// One way for flashing to fail. A test row may combine a flasher code with the watchdog: the code
// is sent first, then the timer fires.
struct FlashFailureCase {
    const char* what;
    const wchar_t* version;
    bool accepted;
    int code;   // 0: none
    int value;
    bool watchdog;
    int error;
};

class FwFlashFailures : public FwUpdateFlowTest, public testing::WithParamInterface<FlashFailureCase> {};

TEST_P(FwFlashFailures, EndOnTheErrorPage) {
    const FlashFailureCase& c = GetParam();
    host.items = {{c.version, L"fw.bin"}};
    host.flashAccepted = c.accepted;
    // This also asserts the flashing phase for an image that is refused at once: error 201 is only
    // posted, so the phase changes no earlier than the Deliver below.
    RunUntilFlashing();
    if (c.code) flow.OnFlashCode(c.code, c.value);
    if (c.watchdog) {
        ASSERT_TRUE(host.Fire(flow, kFwTimerFlashWatchdog));
    }
    host.Deliver(flow);
    EXPECT_EQ(flow.Phase(), kFwPhaseError) << c.what;
    EXPECT_EQ(flow.ErrorCode(), c.error);
    EXPECT_FALSE(host.timers.count(kFwTimerFlashWatchdog));
    EXPECT_FALSE(host.Called("start manager"));
}

// 9.990000 does not fit the packed form: 9 exceeds the 3 bits (at most 7) and 99 the 4 bits (at
// most 15), so it ends like a refused image. Code 8 with value 3 becomes error 303. In the last
// row code 4 leaves the watchdog set, so silence after it still ends in 203.
INSTANTIATE_TEST_SUITE_P(
    Table, FwFlashFailures,
    testing::Values(FlashFailureCase{"image refused", L"3.020405", false, 0, 0, false, 201},
                    FlashFailureCase{"version the device cannot hold", L"9.990000", true, 0, 0, false, 201},
                    FlashFailureCase{"flashing failed", L"3.020405", true, 8, 3, false, 303},
                    FlashFailureCase{"flasher went silent", L"3.020405", true, 0, 0, true, 203},
                    FlashFailureCase{"silent after a block", L"3.020405", true, 4, 20, true, 203}));

TEST_F(FwUpdateFlowTest, SilentFlasherIsStopped) {
    RunUntilFlashing();
    ASSERT_TRUE(host.Fire(flow, kFwTimerFlashWatchdog));
    host.Deliver(flow);
    EXPECT_TRUE(host.Called("cancel flash"));
}

TEST_F(FwUpdateFlowTest, FailedDownloadShowsItsErrorAndRetryChecksTheDeviceAgain) {
    StartWithNewerFirmware();
    AcceptOffer();
    flow.OnStart();
    // The third value is the error the page must show; the unpack worker must not start after it.
    host.workerEnds = {{false, -1, 4}};
    ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollDownload));
    EXPECT_EQ(flow.Phase(), kFwPhaseError);
    EXPECT_EQ(flow.ErrorCode(), 4);
    EXPECT_FALSE(host.Called("start unpack"));

    const size_t checks = host.checks.size();
    flow.OnStart();  // Retry
    // Retry does not resume the download but begins with the version check again, so the count
    // grows by one.
    EXPECT_EQ(host.checks.size(), checks + 1);
    EXPECT_EQ(flow.Phase(), kFwPhaseDownloading);
}

TEST_F(FwUpdateFlowTest, FinishOnTheErrorPageEndsTheRunInsteadOfTryingAgain) {
    StartWithNewerFirmware();
    AcceptOffer();
    flow.OnStart();
    // The download ends well and the unpack worker fails with 31; the fourth value marks an image
    // refused for its origin.
    host.workerEnds = {{false, 0, 0}, {false, -1, 31, true}};
    ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollDownload));
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollUnpack));
    ASSERT_EQ(flow.Phase(), kFwPhaseError);
    // An image refused for its origin says so rather than blame the cable.
    EXPECT_NE(host.Page().label.Find(L"could not be verified"), -1);

    const size_t checks = host.checks.size();
    flow.OnFinish();
    // Unlike Finish after a successful update, this one must neither list and check the devices
    // again nor start another download.
    EXPECT_EQ(host.checks.size(), checks);
    EXPECT_EQ(host.Count("start download"), 1);
    EXPECT_EQ(flow.Phase(), kFwPhaseClosing);
    EXPECT_TRUE(host.Called("close with fade"));
}

TEST_F(FwUpdateFlowTest, RetryWhenTheDeviceHasGoneSaysSo) {
    StartWithNewerFirmware();
    AcceptOffer();
    // The device vanishes between the offer and Start, so the re-check finds nothing and posts
    // error 200.
    host.devices.clear();
    flow.OnStart();
    host.Deliver(flow);
    EXPECT_EQ(flow.Phase(), kFwPhaseError);
    EXPECT_EQ(flow.ErrorCode(), 200);
}

// --- cancel ---

TEST_F(FwUpdateFlowTest, CancelWhileDownloadingStopsTheWorkerAndCloses) {
    StartWithNewerFirmware();
    AcceptOffer();
    flow.OnStart();
    ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
    // Only asks the worker to stop. The flow stays in its phase until a poll reports that the
    // worker has ended, which is why the poll timer still has to fire below.
    flow.OnCancel();
    EXPECT_TRUE(host.Called("stop download"));
    flow.OnCancel();  // a second cancel is ignored
    EXPECT_EQ(host.Count("stop download"), 1);
    host.workerEnds = {{false, 3, 0}};
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollDownload));
    EXPECT_EQ(flow.Phase(), kFwPhaseCancelled);
    EXPECT_EQ(host.Page().label, L"Fail to update.");
    // The cancelled page stays up until this timer fires; nothing closes before that.
    ASSERT_TRUE(host.Fire(flow, kFwTimerClose));
    EXPECT_TRUE(host.Called("close with fade"));
}

TEST_F(FwUpdateFlowTest, CancelBeforeTheDownloadStartsNeverStartsIt) {
    StartWithNewerFirmware();
    AcceptOffer();
    flow.OnStart();
    flow.OnCancel();
    // The timer set by OnStart still fires after the cancel, so its handler has to notice the
    // cancel and end the run rather than start the worker.
    ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
    EXPECT_FALSE(host.Called("start download"));
    EXPECT_EQ(flow.Phase(), kFwPhaseCancelled);
}

TEST_F(FwUpdateFlowTest, CancelWhileUnpackingStopsTheUnpackWorker) {
    StartWithNewerFirmware();
    AcceptOffer();
    flow.OnStart();
    host.workerEnds = {{false, 0, 0}};
    ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollDownload));
    ASSERT_EQ(flow.Phase(), kFwPhaseUnpacking);
    flow.OnCancel();
    EXPECT_TRUE(host.Called("stop unpack"));
    host.workerEnds = {{false, 0, 0}};  // it finished anyway: the run still stops
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollUnpack));
    EXPECT_EQ(flow.Phase(), kFwPhaseCancelled);
    EXPECT_TRUE(host.flashes.empty());
}

TEST_F(FwUpdateFlowTest, CancelWhileFlashingIsIgnoredAndOnTheStartPageCloses) {
    RunUntilFlashing();
    flow.OnCancel();
    EXPECT_EQ(flow.Phase(), kFwPhaseFlashing);

    // A second host and flow, because the fixture's own flow is already flashing and cannot return
    // to the start page.
    ScriptedUpdateHost other;
    CFwUpdateFlow start(other);
    other.devices = {{0x34800120, kControllerPath}};
    other.touchDevices = {{5, L"7&aa&0&0000", {}}};
    other.versionCheck = [](const CString&, const CString&) { return 1; };
    start.Start(FwCommandLine{L"COMMON", L"ENG", false}, true);
    start.OnCancel();
    EXPECT_EQ(start.Phase(), kFwPhaseCancelled);
    // No worker is running on the start page, so the cancel takes effect at once and only the
    // closing timer is left.
    EXPECT_TRUE(other.timers.count(kFwTimerClose));
}

// --- progress and device changes ---

TEST_F(FwUpdateFlowTest, ProgressIsScaledByPhaseAndRepeatsAreNotRedrawn) {
    StartWithNewerFirmware();
    AcceptOffer();
    flow.OnStart();
    flow.OnProgress(40, 60);
    // The total of 60 is halved while downloading.
    EXPECT_EQ(host.Page().totalBar, 30);  // downloading: the first half
    const size_t pages = host.pages.size();
    flow.OnProgress(40, 60);
    EXPECT_EQ(host.pages.size(), pages);
    host.workerEnds = {{false, 0, 0}};
    ASSERT_TRUE(host.Fire(flow, kFwTimerStartDownload));
    ASSERT_TRUE(host.Fire(flow, kFwTimerPollDownload));
    flow.OnProgress(40, 60);
    // Unpacking adds the finished half: 50 + 60 / 2 = 80.
    EXPECT_EQ(host.Page().totalBar, 80);  // unpacking: the second half
    flow.OnProgress(100, 140);
    // 50 + 140 / 2 would be 120.
    EXPECT_EQ(host.Page().totalBar, 100);  // capped
}

TEST_F(FwUpdateFlowTest, DownloadProgressCountsTheItemsBefore) {
    host.items = {{L"3.020405", L"a.bin", 100}, {L"3.020405", L"b.bin", 300}};
    host.currentDownloadItem = 1;
    // Works without Start, since the percentages come from the host's items alone.
    flow.OnDownloadProgress(150, 300);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].w, 50u);   // item: 150 of 300
    // The first item's 100 plus 150 make 250 of 400, or 62.5 percent.
    EXPECT_EQ(host.posted[0].l, 63);    // total: 250 of 400, rounded
    flow.OnDownloadProgress(150, 0);
    // A size of 0 allows no percentage, so nothing new is posted.
    EXPECT_EQ(host.posted.size(), 1u);
}

TEST_F(FwUpdateFlowTest, LinkChangesReachTheFlasherOnlyWhenTheDeviceCountChanges) {
    host.devices = {{0x34800120, kControllerPath}, {0x2C800120, L"b"}};
    // The host keeps both devices for codes below 200, so the link is refreshed but the flasher is
    // not told.
    flow.OnDeviceChange(100);
    EXPECT_TRUE(host.Called("refresh link 100"));
    EXPECT_FALSE(host.Called("flash device change"));
    // From 200 on the host drops a device during the refresh; the flow sees the count fall from 2
    // to 1 and tells the flasher.
    flow.OnDeviceChange(202);
    EXPECT_TRUE(host.Called("flash device change"));
    flow.OnDeviceChange(302);
    EXPECT_FALSE(host.Called("refresh link 302"));
}

TEST_F(FwUpdateFlowTest, RepliesOutsideTheBootQueryGoToTheFlasher) {
    // The flow was never started, so no boot query is waiting for a reply. Two of these three
    // notifications must be passed on.
    flow.OnLinkNotification(MAKEWPARAM(0xF8, 0));
    flow.OnLinkNotification(MAKEWPARAM(0xF9, 1));
    flow.OnLinkNotification(MAKEWPARAM(0x86, 0));
    EXPECT_EQ(host.Count("flash packet"), 2);
}

}  // namespace
