// The library object with its window on a simulated link and watcher: the exports'
// results, refreshes, touch events sent to a client window, hardware requests, and
// ending the library from inside the client's touch handler.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "TouchManagerFixture.h"

using linkpackets::HardwareRequest;

// Init has to finish the first scan itself, since no messages are pumped before the count is read.
// Monitor A was added first, yet B comes back at index 0 with id 0xF000 and A at index 1 with
// 0xF001, so listing order says nothing about index or id.
TEST_F(TouchManagerTest, InitListsTheDevicesBeforeItReturns) {
    ListMonitorA(hid);
    ListMonitorB(hid);
    ASSERT_EQ(Init(), PMR_OK);
    EXPECT_EQ(FindOwnMessageWindow(L"TouchManager"), Object().GetSafeHwnd());

    int count = -1;
    EXPECT_EQ(Object().GetNumDevice(&count), PMR_OK);
    EXPECT_EQ(count, 2);
    PMR_TOUCH_DEVICE_INFO info{};
    EXPECT_EQ(Object().GetDeviceInfo(0, &info), PMR_OK);
    EXPECT_EQ(info.deviceId, 0xF000);
    EXPECT_EQ(info.deviceType, 103);
    EXPECT_EQ(std::wstring(info.hidInstance), L"hid#vid_2f66&pid_30c0&mi_01#7&bbbb&0&0000");
    EXPECT_EQ(IdAt(1), 0xF001);

    // Two devices make 0 and 1 the valid indexes, and -1 and 2 lie just outside them. A bad index
    // and a null pointer give different results.
    EXPECT_EQ(Object().GetDeviceInfo(-1, &info), PMR_FAILED);
    EXPECT_EQ(Object().GetDeviceInfo(2, &info), PMR_FAILED);
    EXPECT_EQ(Object().GetDeviceInfo(0, nullptr), PMR_NULL_POINTER);
    EXPECT_EQ(Object().GetNumDevice(nullptr), PMR_NULL_POINTER);
    // The first refresh is not announced.
    PumpFor(50);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(TouchManagerTest, StartHandleRunsOnceUntilStoppedOrRefreshed) {
    ListMonitorA(hid);
    nextLink.Add(kPathA, 0x10800101);
    ASSERT_EQ(Init(), PMR_OK);
    EXPECT_EQ(Object().StartHandle(), PMR_OK);
    EXPECT_EQ(Object().StartHandle(), PMR_ALREADY_HANDLING);
    // The refused second call returned before it reached the link, so the link was initialised
    // just once.
    EXPECT_EQ(link->initCalls, 1);
    EXPECT_EQ(Object().StopHandle(), PMR_OK);
    EXPECT_EQ(Object().StartHandle(), PMR_OK);

    // A device change: the watcher asks for a refresh at the next tick, which stops
    // handling, renumbers the devices and tells the client.
    PostMessageW(Object().GetSafeHwnd(), PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 1);
    // The refresh comes out of the message loop some time after the post, so the test waits for
    // the client's notification before it looks at the new state.
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_DEVICELIST_CHANGED) == 1; }));
    EXPECT_FALSE(Object().IsHandling());
    // Numbering goes on across a refresh: the same monitor had 0xF000 and is now 0xF001. An id the
    // client kept from before the refresh therefore does not match the renumbered device.
    EXPECT_EQ(IdAt(0), 0xF001);
    EXPECT_EQ(Object().StartHandle(), PMR_OK);
}

// Two conditions are tried apart: hardware present with an init result of 1, then a result of 3
// with no hardware. StartHandle succeeds once the result is 3 and the hardware is there, and its
// earlier failures do not block the later try.
TEST_F(TouchManagerTest, StartHandleFailsWithoutOpenedLinkHardware) {
    ListMonitorA(hid);
    nextLink.initResult = 1;
    nextLink.Add(kPathA, 0x10800101);
    ASSERT_EQ(Init(), PMR_OK);
    EXPECT_EQ(Object().StartHandle(), PMR_FAILED);
    // MakeParts copied nextLink when Init ran, so from here on changes must go to link, the copy
    // the object owns. A change to nextLink would reach only a later Init.
    link->initResult = 3;
    link->hardware.clear();
    EXPECT_EQ(Object().StartHandle(), PMR_FAILED);
    link->Add(kPathA, 0x10800101);
    EXPECT_EQ(Object().StartHandle(), PMR_OK);
}

TEST_F(TouchManagerTest, TouchesReachTheClientAsOneStartTheMovesAndOneEnd) {
    ListMonitorA(hid);
    // This unlisted device takes hardware index 0 and pushes A to index 1, while A is still the
    // first listed device with id 0xF000. A mix-up of link index and device index would show in
    // the ids below.
    nextLink.Add(LinkPath(0x2C80, L"7&other&0&0000"), 0x2C800101);  // no record
    nextLink.Add(kPathA, 0x10800101);
    ASSERT_EQ(Init(), PMR_OK);
    ASSERT_EQ(Object().StartHandle(), PMR_OK);
    // Of the four samples at x 1000 the first three are eaten and the fourth makes the start. The
    // samples at 1010 and 1200 make the two moves, and the eight releases together make a single
    // end.
    PlayTouch(1);
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_TOUCH_END) == 1; }));
    ASSERT_EQ(client.Codes(), std::vector<UINT>({PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE, PMRNOTI_TOUCH_MOVE,
                                                 PMRNOTI_TOUCH_END}));
    for (const ClientCode& r : client.received) {
        EXPECT_EQ(r.event.deviceId, 0xF000);
        EXPECT_EQ(r.event.x, r.record.x);
        EXPECT_EQ(r.event.y, r.record.y);
    }
    const ClientCode& start = client.received[0];
    EXPECT_EQ(start.event.x, 1000);
    // The y axis is turned over on its way to the client: a packet's 2000 arrives as 4096 - 2000 =
    // 2096, while x keeps its direction.
    EXPECT_EQ(start.event.y, 4096 - 2000);
    EXPECT_EQ(start.record.state, PMR_MOTION_TOUCH);
    // The notification code and the record's state are separate: the mean went from 1000 to 1005,
    // which is sent as a move but recorded as a hold.
    EXPECT_EQ(client.received[1].record.state, PMR_MOTION_HOLD);
    EXPECT_EQ(client.received[1].event.x, 1005);  // the mean of 1000 and 1010
    // The end carries the last record.
    EXPECT_EQ(client.received[3].record.x, client.received[2].record.x);

    // Starting at -1, which is no expected answer, makes an output that was never written fail the
    // checks below.
    int longPress = -1, moved = -1, swipe = -1, few = -1;
    EXPECT_EQ(Object().GetCurTouchInfo(0xF000, &longPress, &moved, &swipe, &few), PMR_OK);
    EXPECT_EQ(few, 1);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(longPress, 0);
    EXPECT_EQ(swipe, 0);
}

TEST_F(TouchManagerTest, UninitFromInsideTheTouchHandlerEndsTheLibraryOnceTheSendReturns) {
    // An ASSERT inside the helper only leaves the helper. This wrapper ends the test as well, so
    // that it does not go on with an object that was not made.
    ASSERT_NO_FATAL_FAILURE(StartHandlingMonitorA());
    // The handle is taken now because Object() is null once Uninit has run, and the window's end
    // is what shows that the object is gone.
    const HWND managerWindow = Object().GetSafeHwnd();
    client.duringTouch = [&](UINT code) {
        if (code != PMRNOTI_TOUCH_START) return;
        // Uninit runs while the manager's own send to the client is still on the stack. It takes
        // the object out of reach at once, but the window has to outlive this handler because
        // control returns into it.
        EXPECT_EQ(touchlibrary::Uninit(), PMR_OK);
        EXPECT_EQ(touchlibrary::Object(), nullptr);
        // The object is still there below this handler.
        EXPECT_TRUE(IsWindow(managerWindow));
    };
    PlayTouch(0);  // the rest stays queued for the window
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(managerWindow); }));
    PumpFor(50);
    // The samples and releases still queued behind the start must not reach the client, so neither
    // a move nor an end follows.
    EXPECT_EQ(client.Codes(), std::vector<UINT>{PMRNOTI_TOUCH_START});
}

TEST_F(TouchManagerTest, InitAgainFromInsideTheTouchHandlerReplacesTheLibrary) {
    ASSERT_NO_FATAL_FAILURE(StartHandlingMonitorA());
    const HWND first = Object().GetSafeHwnd();
    client.duringTouch = [&](UINT code) {
        if (code == PMRNOTI_TOUCH_START) {
            // This runs MakeParts again, which points link at the new object's link. nextLink
            // still holds monitor A, so the new object can open it and StartHandle succeeds below.
            EXPECT_EQ(Init(), PMR_OK);
        }
    };
    PlayTouch(0);
    // The old object can go only after its send has returned, so for a while both windows exist.
    // Waiting for the first to vanish makes sure the checks below see the replacement alone.
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(first); }));
    ASSERT_NE(touchlibrary::Object(), nullptr);
    EXPECT_NE(Object().GetSafeHwnd(), first);
    EXPECT_EQ(IdAt(0), 0xF000);  // a new object numbers from the start
    EXPECT_EQ(Object().StartHandle(), PMR_OK);
}

TEST_F(TouchManagerTest, StopHandleFromInsideTheTouchHandlerStopsTheTouches) {
    ASSERT_NO_FATAL_FAILURE(StartHandlingMonitorA());
    client.duringTouch = [&](UINT code) {
        if (code == PMRNOTI_TOUCH_MOVE) {
            EXPECT_EQ(Object().StopHandle(), PMR_OK);
        }
    };
    // The samples are staged and their messages posted before pumping begins, so one is still
    // waiting when the handler stops. Samples 1000 to 1002 are eaten, 1003 is the start, 1004 the
    // move that stops handling, and 1005 must be dropped.
    for (int i = 0; i < 6; ++i) link->Stage(0, TouchPacket(1000 + i, 2000, 80));
    for (int i = 0; i < 6; ++i) PostMessageW(Object().GetSafeHwnd(), CTouchManager::WM_PMR_LINK_NOTIFY, 0x86, 0);
    // Nothing more is expected, so there is no event to wait for; a set time gives a wrongly sent
    // touch the chance to appear.
    PumpFor(100);
    EXPECT_EQ(client.Codes(), std::vector<UINT>({PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE}));
    EXPECT_FALSE(Object().IsHandling());
    // The trackers go away with the stop, so even a listed id has no touch summary until handling
    // starts again.
    EXPECT_EQ(Object().GetCurTouchInfo(0xF000, nullptr, nullptr, nullptr, nullptr), PMR_FAILED);
}

TEST_F(TouchManagerTest, HardwareRequestsGoToTheDevicesThatAnswerThem) {
    ASSERT_NO_FATAL_FAILURE(StartHandlingMonitorsAAndB());
    const WORD idB = 0xF000, idA = 0xF001, unknown = 0x1234;
    // Each row names the device by id but expects the link's hardware index in sentTo: B, 0xF000,
    // is 0 and A, 0xF001, is 1. The lead bytes are the report's first four.
    struct Case {
        HardwareRequest request;
        bool on;
        WORD id;
        int result;
        int sentTo;  // -1: nothing sent
        uint8_t lead[4];
    } const cases[] = {
        {HardwareRequest::BatteryChargeLevel, false, idA, PMR_OK, 1, {0x01, 0x04, 0x05, 0xA5}},
        {HardwareRequest::BatteryChargeStatus, false, idA, PMR_OK, 1, {0x01, 0x04, 0x06, 0xA5}},
        {HardwareRequest::UsbConnectionType, false, idA, PMR_OK, 1, {0x01, 0x04, 0x03, 0xA5}},
        {HardwareRequest::EarphoneStatus, false, idA, PMR_OK, 1, {0x01, 0x04, 0x08, 0xA5}},
        {HardwareRequest::BrandelPosition, false, idA, PMR_OK, 1, {0x01, 0x04, 0x04, 0xA5}},
        {HardwareRequest::BacklightStatus, false, idB, PMR_OK, 0, {0x01, 0x04, 0x09, 0x00}},
        {HardwareRequest::SetBacklight, true, idB, PMR_OK, 0, {0x01, 0x06, 0x01, 0x00}},
        {HardwareRequest::SetBacklight, false, idB, PMR_OK, 0, {0x01, 0x06, 0x00, 0x00}},
        {HardwareRequest::BatteryChargeLevel, false, idB, PMR_FAILED, -1, {}},
        {HardwareRequest::BacklightStatus, false, idA, PMR_FAILED, -1, {}},
        {HardwareRequest::EarphoneStatus, false, unknown, PMR_FAILED, -1, {}},
        {HardwareRequest::SetBacklight, true, 0, PMR_FAILED, -1, {}},
        // The docking position request answers 0 whatever happened.
        {HardwareRequest::BrandelPosition, false, idB, PMR_OK, -1, {}},
        {HardwareRequest::BrandelPosition, false, unknown, PMR_OK, -1, {}},
    };
    for (const Case& c : cases) {
        // The link keeps adding to its sent reports, so the list is emptied for each case;
        // otherwise an earlier report would count for a row that expects none.
        link->sent.clear();
        EXPECT_EQ(Object().SendHardwareRequest(c.id, c.request, c.on), c.result) << int(c.request) << " " << c.id;
        if (c.sentTo < 0) {
            EXPECT_TRUE(link->sent.empty()) << int(c.request) << " " << c.id;
            continue;
        }
        ASSERT_EQ(link->sent.size(), 1u);
        // The report starts out zeroed and only four bytes are copied in, so comparing it whole
        // also checks that the bytes after the lead are zero.
        LinkReport expected{};
        std::copy(std::begin(c.lead), std::end(c.lead), expected.begin());
        EXPECT_EQ(link->sent[0].report, expected) << int(c.request);
        EXPECT_EQ(link->sent[0].hardwareIndex, c.sentTo) << int(c.request);
    }
}

TEST_F(TouchManagerTest, ARequestForADeviceTheLinkDidNotOpenGoesNowhere) {
    // Both monitors are listed, but the link opened B alone (at hardware index 0):
    // A's requests must not reach B.
    ListMonitorA(hid);
    ListMonitorB(hid);
    nextLink.Add(kPathB, 0x30C00101);
    ASSERT_EQ(Init(), PMR_OK);
    ASSERT_EQ(Object().StartHandle(), PMR_OK);
    const WORD idA = 0xF001;
    EXPECT_EQ(Object().SendHardwareRequest(idA, HardwareRequest::BatteryChargeLevel), PMR_FAILED);
    // The result is PMR_OK although nothing was sent, so the caller cannot learn from it that the
    // device is out of reach; only the empty sent list below shows it.
    EXPECT_EQ(Object().SendHardwareRequest(idA, HardwareRequest::BrandelPosition), PMR_OK);
    EXPECT_TRUE(link->sent.empty());
}

TEST_F(TouchManagerTest, RepliesReachTheClientAndTheDockingRequestAsksAfresh) {
    ASSERT_NO_FATAL_FAILURE(StartHandlingMonitorA());
    const LinkPacket docking = ReplyPacket(2, 1);
    link->Notify(0, 0xF9, {}, &docking);
    // A docking reply that repeats the known position is not announced again. The wait below could
    // already end after the first one, so it is the final count of three that rules out a second
    // notification.
    link->Notify(0, 0xF9, {}, &docking);
    ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 1; }));
    // Asking for the position makes the library forget the one it knew, so the same reply counts
    // as news and gives the second notification.
    EXPECT_EQ(Object().SendHardwareRequest(0xF000, HardwareRequest::BrandelPosition), PMR_OK);
    link->Notify(0, 0xF9, {}, &docking);
    const LinkPacket level = ReplyPacket(3, 0x34, 0x01);
    link->Notify(0, 0xF9, {}, &level);
    ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 3; }));
    // The wait ends as soon as the third notification is in; this extra time lets a surplus one
    // arrive before the exact count is checked.
    PumpFor(20);
    ASSERT_EQ(client.received.size(), 3u);
    EXPECT_EQ(client.received[0].code, PMRNOTI_BRANDEL_POSITION);
    EXPECT_EQ(client.received[0].lParam, 0xF0000001u);
    EXPECT_EQ(client.received[1].code, PMRNOTI_BRANDEL_POSITION);
    EXPECT_EQ(client.received[2].code, PMRNOTI_BATTERY_CHARGE_LEVEL);
    // The high word of lParam is the device id and the low word the reply's value, low byte first:
    // 0x34 and 0x01 make 0x0134, and with id 0xF000 that is 0xF0000134.
    EXPECT_EQ(client.received[2].lParam, 0xF0000134u);

    // A stop forgets the position too.
    EXPECT_EQ(Object().StopHandle(), PMR_OK);
    ASSERT_EQ(Object().StartHandle(), PMR_OK);
    link->Notify(0, 0xF9, {}, &docking);
    ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 4; }));
}

TEST_F(TouchManagerTest, ASelectedDeviceTakesTheNotificationsOfEveryIndex) {
    ASSERT_NO_FATAL_FAILURE(StartHandlingMonitorsAAndB());
    EXPECT_EQ(Object().SelectDevice(0xF001), PMR_OK);  // A, link hardware 1
    EXPECT_EQ(link->restrictions, std::vector<CString>{kPathA});
    // The index keeps A's place from before the restriction, although the link itself now counts A
    // as 0. Without a selection, a notification of index 0 would belong to B, 0xF000.
    EXPECT_EQ(Object().SelectedHardwareIndex(), 1);
    // The link now has A alone, at index 0; its notifications count as A's.
    PlayTouch(0);
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_TOUCH_END) == 1; }));
    for (const ClientCode& r : client.received) EXPECT_EQ(r.event.deviceId, 0xF001);
    // An unknown id, and an id of before the last refresh, select nothing and leave
    // the link as it is.
    for (WORD stale : {WORD(0x1234), WORD(0)}) {
        EXPECT_EQ(Object().SelectDevice(stale), PMR_FAILED) << stale;
        EXPECT_EQ(Object().SelectedHardwareIndex(), 1) << stale;
        EXPECT_EQ(link->restrictions, std::vector<CString>{kPathA}) << stale;
    }
}

TEST_F(TouchManagerTest, TouchSummaryAndTrackOfADevice) {
    ListMonitorA(hid);
    nextLink.Add(kPathA, 0x10800101);
    ASSERT_EQ(Init(), PMR_OK);
    int few = -1;
    // No trackers before touch handling starts.
    EXPECT_EQ(Object().GetCurTouchInfo(0xF000, nullptr, nullptr, nullptr, &few), PMR_FAILED);
    ASSERT_EQ(Object().StartHandle(), PMR_OK);
    // An unknown id reports on hardware index 0.
    EXPECT_EQ(Object().GetCurTouchInfo(0x1234, nullptr, nullptr, nullptr, &few), PMR_OK);
    EXPECT_EQ(few, 1);

    CDWordArray directions, distances, counts;
    std::vector<std::vector<DWORD>> trackSeen;
    client.duringTouch = [&](UINT code) {
        if (code != PMRNOTI_TOUCH_MOVE) return;
        // With one of the three arrays missing the call still answers PMR_OK but fills none of
        // them, which the empty directions array shows.
        EXPECT_EQ(Object().GetCurrentMotionsTrack(0xF000, &directions, nullptr, &counts), PMR_OK);
        EXPECT_EQ(directions.GetSize(), 0);
        EXPECT_EQ(Object().GetCurrentMotionsTrack(0xF000, &directions, &distances, &counts), PMR_OK);
        trackSeen.push_back({});
        for (INT_PTR i = 0; i < directions.GetSize(); ++i) trackSeen.back().push_back(directions[i]);
        // Release empties the arrays it is given and accepts a null among them. The distances were
        // not passed, so they keep their entries and are emptied by hand to start the next move
        // clean.
        EXPECT_EQ(Object().ReleaseCurrentMotionsTrack(0xF000, &directions, nullptr, &counts), PMR_OK);
        EXPECT_EQ(directions.GetSize(), 0);
        EXPECT_EQ(counts.GetSize(), 0);
        EXPECT_GT(distances.GetSize(), 0);
        distances.RemoveAll();
    };
    PlayTouch(0);
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_TOUCH_END) == 1; }));
    // Start then hold; start, hold, then a move to the right.
    ASSERT_EQ(trackSeen.size(), 2u);
    EXPECT_EQ(trackSeen[0], (std::vector<DWORD>{PMR_MOTION_TOUCH, PMR_MOTION_HOLD}));
    EXPECT_EQ(trackSeen[1], (std::vector<DWORD>{PMR_MOTION_TOUCH, PMR_MOTION_HOLD, PMR_MOTION_RIGHT}));
}

TEST_F(TouchManagerTest, WithoutAClientMessageNothingReachesTheClient) {
    ListMonitorA(hid);
    nextLink.Add(kPathA, 0x10800101);
    // The window is valid and only the message number is 0. Handling still starts normally, and
    // touches, a reply and a screen flip request are then tried to see that none of them gets
    // through.
    ASSERT_EQ(Init(client.GetSafeHwnd(), 0), PMR_OK);
    ASSERT_EQ(Object().StartHandle(), PMR_OK);
    PlayTouch(0);
    const LinkPacket status = ReplyPacket(4, 1);
    link->Notify(0, 0xF9, {}, &status);
    Object().RequestScreenFlip(0xF000);
    PumpFor(100);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(TouchManagerTest, PrepareUnloadAtRestAnswersZeroAndStopsWatching) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    EXPECT_EQ(Object().RequestPrepareUnload(), PMR_OK);
    // No more refreshes: the ids stay.
    PostMessageW(Object().GetSafeHwnd(), PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 0);
    PumpFor(300);
    // A refresh would have renumbered A to 0xF001 and sent the client a list change, so the old id
    // and the empty list together show that none ran.
    EXPECT_EQ(IdAt(0), 0xF000);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(TouchManagerTest, InternalMessagesSentFromAnotherThreadAreIgnored) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    const HWND manager = Object().GetSafeHwnd();
    std::atomic<bool> done{false};
    std::thread other([&] {
        SendMessageW(manager, PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 0);
        done = true;
    });
    // A send from another thread blocks until the window's thread handles it, so this thread must
    // pump messages. Joining first would leave both threads waiting for each other.
    PumpUntil([&] { return done.load(); });
    other.join();
    EXPECT_EQ(IdAt(0), 0xF000);
    // The same message from the library's own thread refreshes at once.
    SendMessageW(manager, PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 0);
    EXPECT_EQ(IdAt(0), 0xF001);
}
