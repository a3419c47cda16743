// Refreshes with the USB tree and the display control library: pairing each device
// with its display and monitor, the display exports and the flip, display property
// changes, and what a client may do from its handlers while a refresh waits for the
// displays (prepare-unload, uninitialise, initialise again, ask for another refresh).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TouchManagerFixture.h"

namespace {

// A code the tests post to their own client so that its handler runs inside the
// display wait of the refresh they start next.
constexpr UINT kPoke = 777;

const RECT kDisplay1 = {0, 0, 1024, 768};
// Right and bottom are exclusive edges, so this monitor is 800 by 480 and begins at x 1024, where
// the first one ends.
const RECT kDisplay2 = {1024, 0, 1824, 480};
const RECT kNoRect = {0, 0, 0, 0};

// RECT has no equality operator, so EXPECT_EQ cannot compare two of them directly.
bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// The order of calls matters: DuringNextRefresh posts a message that stays queued, then the test
// starts a refresh, and the pumping inside the display wait delivers the message. The handler
// therefore runs with the refresh still on the stack below it.
class RefreshTest : public TouchManagerTest {
protected:
    // Runs during the next refresh: the test's handler runs from the display wait,
    // since the library does not announce its displays on its own now.
    void DuringNextRefresh(std::function<void()> action) {
        // This stays off after the refresh. A test that needs a later display library
        // initialisation to announce by itself has to switch it on again.
        varu.announceOnInit = false;
        // The action is kept by copy because it runs after this method has returned. What the
        // action itself captured by reference belongs to the test body, so the refresh has to run
        // before that scope ends.
        client.onCode = [this, action](UINT code, uint32_t) {
            if (code == kPoke) action();
        };
        // Posted, not sent: a send would run the action right here, before any refresh has begun.
        PostMessageW(client, kClientMessage, kPoke, 0);
    }
    // A refresh now, as the watcher's binding asks for one.
    void RefreshNow() { SendMessageW(Object().GetSafeHwnd(), PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 0); }
    // The display library tells its binding of every display it has.
    void AnnounceDisplays() {
        // Handlers call this to let the waiting refresh pair its devices, since DuringNextRefresh
        // has turned the automatic announcement off.
        for (size_t i = 0; i < varu.displays.size(); ++i) varu.Notify(_Noti_Need_Refresh_List);
    }
    // Strips the test's own kPoke from the record and keeps the arrival order, so that a
    // comparison sees just what the library sent.
    std::vector<UINT> CodesOtherThan(UINT ignored) const {
        std::vector<UINT> codes;
        for (UINT code : client.Codes())
            if (code != ignored) codes.push_back(code);
        return codes;
    }
};

}  // namespace

TEST_F(RefreshTest, EveryDeviceIsPairedWithItsDisplayAndMonitor) {
    ListMonitorA(hid);
    ListMonitorB(hid);
    ASSERT_EQ(Init(), PMR_OK);
    // The display library was initialised for the adapters of the USB tree, in tree order.
    ASSERT_EQ(varu.inits.size(), 1u);
    EXPECT_EQ(varu.inits[0], (std::vector<DWORD>{0x1004050, 0x1004021}));

    // B comes first in the list although A's monitor was listed first, so the indexes must not be
    // taken from the order of the ListMonitor calls.
    const PMR_TOUCH_DEVICE_INFO b = InfoAt(0), a = InfoAt(1);
    EXPECT_EQ(std::wstring(b.adapterText), L"serialb");
    EXPECT_EQ(std::wstring(b.displayName), L"\\\\.\\DISPLAY1");
    EXPECT_TRUE(SameRect(b.monitorRect, kDisplay1));
    EXPECT_EQ(std::wstring(a.adapterText), L"seriala");
    EXPECT_EQ(std::wstring(a.displayName), L"\\\\.\\DISPLAY2");
    EXPECT_TRUE(SameRect(a.monitorRect, kDisplay2));
    // A start-up refresh that succeeds is silent. The short pumping gives a stray posted code time
    // to arrive before the check.
    PumpFor(50);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(RefreshTest, WithFewerDisplaysThanDevicesThoseThereStillPairAndTheRefreshFails) {
    varu.displays = {DisplayA()};
    // The display of B never comes, so the wait runs to its end; a short limit keeps the test
    // quick.
    displayWaitMs = 300;
    ListMonitorA(hid);
    ListMonitorB(hid);
    // Init reports success even though its refresh fails. The failure reaches the client as a code
    // of its own, checked below.
    ASSERT_EQ(Init(), PMR_OK);
    const PMR_TOUCH_DEVICE_INFO b = InfoAt(0), a = InfoAt(1);
    EXPECT_EQ(std::wstring(a.displayName), L"\\\\.\\DISPLAY2");
    // B found its adapter but no display.
    EXPECT_EQ(std::wstring(b.adapterText), L"serialb");
    EXPECT_EQ(std::wstring(b.displayName), L"");
    EXPECT_TRUE(SameRect(b.monitorRect, kNoRect));
    ASSERT_TRUE(PumpUntil([&] { return !client.received.empty(); }));
    EXPECT_EQ(client.Codes(), std::vector<UINT>{PMRNOTI_REFRESH_FAILED});
    EXPECT_EQ(client.received[0].lParam, 0u);
}

TEST_F(RefreshTest, ARefreshWithoutDevicesSucceedsWithoutWaitingForDisplays) {
    displayWaitMs = 60000;  // a wait would outlast the test
    ASSERT_EQ(Init(), PMR_OK);
    PostMessageW(Object().GetSafeHwnd(), PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 1);
    ASSERT_TRUE(PumpUntil([&] { return !client.received.empty(); }));
    EXPECT_EQ(client.Codes(), std::vector<UINT>{PMRNOTI_DEVICELIST_CHANGED});
    // Starting from -1 shows that the 0 was written by the call and was not simply left over.
    int count = -1;
    Object().GetNumDevice(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(RefreshTest, WithoutAUsbTreeASingleDeviceIsPairedByItsType) {
    wirelet_standin::SetTopology(L"");
    const CString path = LinkPath(0x0C80, L"7&cccc&0&0000");  // type 109: adapter 0x4050
    hid.AddTouch(path, 0x0C80);
    varu.displays = {{4, L"Palmora 4050-SerialC", L"\\\\.\\DISPLAY2"}};
    ASSERT_EQ(Init(), PMR_OK);
    ASSERT_EQ(varu.inits.size(), 1u);
    // The id passed on is the adapter number with 0x1000000 added: 0x4050 becomes 0x1004050.
    EXPECT_EQ(varu.inits[0], std::vector<DWORD>{0x1004050});
    const PMR_TOUCH_DEVICE_INFO info = InfoAt(0);
    // The text matches the part of the display's name behind the hyphen, in lower case: SerialC
    // becomes serialc.
    EXPECT_EQ(std::wstring(info.adapterText), L"serialc");
    EXPECT_EQ(std::wstring(info.displayName), L"\\\\.\\DISPLAY2");
    EXPECT_TRUE(SameRect(info.monitorRect, kDisplay2));
}

// This is the display that paired in the test before. With a second device present the type rule
// is not applied, so it stays unused and the refresh ends as failed.
TEST_F(RefreshTest, WithoutAUsbTreeTwoDevicesAreNotPairedByType) {
    wirelet_standin::SetTopology(L"");
    hid.AddTouch(LinkPath(0x0C80, L"7&cccc&0&0000"), 0x0C80);
    ListMonitorA(hid);
    varu.displays = {{4, L"Palmora 4050-SerialC", L"\\\\.\\DISPLAY2"}};
    ASSERT_EQ(Init(), PMR_OK);
    // No adapters: the display library is not even initialised.
    EXPECT_TRUE(varu.inits.empty());
    EXPECT_EQ(std::wstring(InfoAt(0).displayName), L"");
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_REFRESH_FAILED) == 1; }));
}

TEST_F(RefreshTest, ASingleDeviceOfATypeWithoutAnAdapterRuleStaysUnpaired) {
    wirelet_standin::SetTopology(L"");
    hid.AddTouch(LinkPath(0x31C2, L"7&dddd&0&0000"), 0x31C2);  // type 111
    ASSERT_EQ(Init(), PMR_OK);
    // With no adapter known for the type there is nothing to initialise the display library for,
    // and the refresh fails.
    EXPECT_TRUE(varu.inits.empty());
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_REFRESH_FAILED) == 1; }));
}

TEST_F(RefreshTest, ADisplayWhoseMonitorIsNotThereStillPairs) {
    varu.displays = {DisplayA()};
    varu.displays[0].windowsName = L"\\\\.\\DISPLAY9";
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    const PMR_TOUCH_DEVICE_INFO info = InfoAt(0);
    EXPECT_EQ(std::wstring(info.displayName), L"\\\\.\\DISPLAY9");
    // Pairing and the search for the monitor are separate steps: the device keeps the display's
    // name, gets an empty rectangle, and the refresh still counts as a success, so no failure code
    // follows.
    EXPECT_TRUE(SameRect(info.monitorRect, kNoRect));
    PumpFor(50);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(RefreshTest, TheDisplayExportsReachTheDevicesDisplay) {
    varu.displays[0].rotation = 2;
    varu.displays[0].turnOn = 1;
    varu.displays[0].mode = 2;
    varu.displays[1].brightness = false;
    ListMonitorA(hid);
    ListMonitorB(hid);
    ASSERT_EQ(Init(), PMR_OK);
    // Ids were given in list order, B first. The fake's display array runs the other way: element
    // 0 is A's display with id 7, element 1 is B's with id 9.
    const WORD idB = 0xF000, idA = 0xF001, unknown = 0x1234;

    struct Getter {
        const char* name;
        std::function<int(WORD, int*)> get;
        int ofA;
    } const getters[] = {
        {"rotation", [&](WORD id, int* v) { return Object().GetScreenRotate(id, v); }, 2},
        {"turn-on", [&](WORD id, int* v) { return Object().GetTurnOnState(id, v); }, 1},
        {"mode", [&](WORD id, int* v) { return Object().GetDisplayMode(id, v); }, 2},
    };
    for (const Getter& g : getters) {
        int value = -1;
        EXPECT_EQ(g.get(idA, &value), PMR_OK) << g.name;
        EXPECT_EQ(value, g.ofA) << g.name;
        // An unknown id still answers PMR_OK and writes 0, so a caller cannot tell it from a real
        // 0 by the return value. The reset to -1 proves the write.
        value = -1;
        EXPECT_EQ(g.get(unknown, &value), PMR_OK) << g.name;
        EXPECT_EQ(value, 0) << g.name;
        EXPECT_EQ(g.get(idA, nullptr), PMR_NULL_POINTER) << g.name;
    }

    EXPECT_EQ(Object().SetScreenRotate(idA, 3), PMR_OK);
    EXPECT_EQ(Object().SetScreenRotate(idA, 0), PMR_OK);  // ignored
    EXPECT_EQ(Object().SetTurnOnState(idA, 0), PMR_OK);
    EXPECT_EQ(Object().SetDisplayMode(idB, 1), PMR_OK);
    EXPECT_EQ(Object().SetAsPrimary(idB), PMR_OK);
    EXPECT_EQ(Object().SetTurnOnState(unknown, 1), PMR_OK);
    // The log holds display ids, not device ids: calls for 0xF001 arrive as 7 and calls for 0xF000
    // as 9. Rotation 0 and the unknown id leave no entry.
    EXPECT_EQ(varu.calls, (std::vector<std::wstring>{L"SetRotation 7 3", L"SetTurnOn 7 0", L"SetMode 9 1",
                                                     L"SetAsPrimary 9 0"}));

    int minimum = -1, maximum = -1, step = -1, value = -1;
    EXPECT_EQ(Object().GetBrRange(idA, &minimum, &maximum, &step), PMR_OK);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(Object().SetBr(idA, 55), PMR_OK);
    EXPECT_EQ(Object().GetBr(idA, &value), PMR_OK);
    EXPECT_EQ(value, 55);
    // B's monitor has no brightness; an unknown id has no display.
    EXPECT_EQ(Object().GetBr(idB, &value), PMR_FAILED);
    EXPECT_EQ(Object().SetBr(idB, 10), PMR_FAILED);
    EXPECT_EQ(Object().GetBrRange(unknown, &minimum, &maximum, &step), PMR_FAILED);
    // One null output among valid ones is enough for the whole call to be refused.
    EXPECT_EQ(Object().GetBrRange(idA, &minimum, nullptr, &step), PMR_NULL_POINTER);
}

TEST_F(RefreshTest, AFlipTurnsTheDisplayAndTellsTheNewState) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    const WORD id = 0xF000;
    struct Case {
        int rotation;
        uint32_t stateBefore, stateAfter;
        // Only rotation 3 reads as flipped. A flip takes 1 to 3 and takes 3 back to 1; rotation 2
        // reads as not flipped and goes to 1, so its state is 0 before and after.
        int rotationAfter;
    } const cases[] = {{1, 0, 1, 3}, {3, 1, 0, 1}, {2, 0, 0, 1}};
    for (const Case& c : cases) {
        varu.displays[0].rotation = c.rotation;
        client.received.clear();
        // The state is asked for before the flip, so the first code has to carry the old state and
        // the second the new one. The device id sits in the high word: flipped gives 0xF0000001.
        EXPECT_EQ(Object().RequestScreenFlipState(id), PMR_OK);
        EXPECT_EQ(Object().RequestScreenFlip(id), PMR_OK);
        ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 2; }));
        EXPECT_EQ(client.received[0].code, PMRNOTI_FLIP_STATE_DETECTED);
        EXPECT_EQ(client.received[0].lParam, 0xF0000000u | c.stateBefore) << c.rotation;
        EXPECT_EQ(client.received[1].lParam, 0xF0000000u | c.stateAfter) << c.rotation;
        EXPECT_EQ(varu.displays[0].rotation, c.rotationAfter) << c.rotation;
    }
    // An unknown id: nothing is posted.
    client.received.clear();
    Object().RequestScreenFlip(0x1234);
    Object().RequestScreenFlipState(0x1234);
    PumpFor(50);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(RefreshTest, WithoutTheDisplayLibraryTheFlipReadsUnflippedAndTheDisplayExportsDoNothing) {
    varu.available = false;
    displayWaitMs = 60000;  // nothing will be announced: there must be no wait
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_REFRESH_FAILED) == 1; }));
    // The failure code is dropped so that the count of two below covers only the answers to the
    // two flip calls.
    client.received.clear();
    EXPECT_EQ(Object().RequestScreenFlipState(0xF000), PMR_OK);
    EXPECT_EQ(Object().RequestScreenFlip(0xF000), PMR_OK);
    ASSERT_TRUE(PumpUntil([&] { return client.received.size() == 2; }));
    // Nothing could be turned: the screen is still upright.
    EXPECT_EQ(client.received[0].lParam, 0xF0000000u);
    EXPECT_EQ(client.received[1].lParam, 0xF0000000u);
    // A value other than 0 shows that the getter overwrites it even without a display library.
    int value = 7;
    EXPECT_EQ(Object().GetScreenRotate(0xF000, &value), PMR_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Object().GetBr(0xF000, &value), PMR_FAILED);
    EXPECT_TRUE(varu.calls.empty());
}

// The cases build on each other, so their order matters. The move in the second case leaves the
// device on DISPLAY1, and the later rows expect that name to survive a missing monitor, another
// device's display and ids that match nothing.
TEST_F(RefreshTest, APropertyChangeTellsTheClientWhetherTheDevicesMonitorChanged) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    struct Case {
        const char* name;
        int displayId;
        const wchar_t* windowsName;  // the display's monitor from now on
        std::vector<UINT> codes;
        // Here the device id stands in the low word, unlike in the flip codes; 0 means that no
        // device was matched to an existing monitor.
        uint32_t lParam;
        const wchar_t* displayName;  // the device's afterwards
    } const cases[] = {
        {"nothing changed", 7, L"\\\\.\\DISPLAY2", {PMRNOTI_DISPLAY_PROP_HANDLED}, 0xF000, L"\\\\.\\DISPLAY2"},
        {"the monitor moved", 7, L"\\\\.\\DISPLAY1", {PMRNOTI_DISPLAY_INFO_CHANGED}, 0xF000, L"\\\\.\\DISPLAY1"},
        {"no monitor of that name", 7, L"\\\\.\\DISPLAY9", {PMRNOTI_DISPLAY_PROP_HANDLED}, 0, L"\\\\.\\DISPLAY1"},
        {"a display of no device", 9, L"\\\\.\\DISPLAY1", {PMRNOTI_DISPLAY_PROP_HANDLED}, 0, L"\\\\.\\DISPLAY1"},
        {"an unknown display", 5, L"\\\\.\\DISPLAY2", {}, 0, L"\\\\.\\DISPLAY1"},
        {"display id 0", 0, L"\\\\.\\DISPLAY2", {}, 0, L"\\\\.\\DISPLAY1"},
    };
    for (const Case& c : cases) {
        for (FakeDisplay& display : varu.displays)
            if (display.id == c.displayId) display.windowsName = c.windowsName;
        client.received.clear();
        varu.Notify(_Noti_PropChanged, c.displayId);
        // A fixed time is pumped instead of waiting for a code, because the last two cases expect
        // none to come.
        PumpFor(100);
        EXPECT_EQ(client.Codes(), c.codes) << c.name;
        // The list is empty for the unknown ids, and reading its first element would then be
        // undefined.
        if (!client.received.empty()) {
            EXPECT_EQ(client.received[0].lParam, c.lParam) << c.name;
        }
        EXPECT_EQ(std::wstring(InfoAt(0).displayName), c.displayName) << c.name;
    }
    EXPECT_TRUE(SameRect(InfoAt(0).monitorRect, kDisplay1));
}

TEST_F(RefreshTest, PrepareUnloadDuringARefreshAnswersOneAndTheSafeToUnloadCodeFollows) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    int answer = -1;
    DuringNextRefresh([&] {
        EXPECT_TRUE(Object().IsRefreshing());
        answer = Object().RequestPrepareUnload();
    });
    RefreshNow();
    // The refresh was started by a send, which returns only after the refresh has ended, so the
    // handler has already filled in the answer.
    EXPECT_EQ(answer, PMR_FAILED);
    EXPECT_FALSE(Object().IsRefreshing());
    // The refresh ended early and said nothing; the client hears it may unload.
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_SAFE_TO_UNLOAD_API) == 1; }, 5000));
    EXPECT_EQ(CodesOtherThan(kPoke), std::vector<UINT>{PMRNOTI_SAFE_TO_UNLOAD_API});
    EXPECT_EQ(client.received.back().lParam, 0u);
    // Further pumping checks that the permission to unload is given once and not repeated.
    PumpFor(1200);
    EXPECT_EQ(client.CountOf(PMRNOTI_SAFE_TO_UNLOAD_API), 1u);
}

TEST_F(RefreshTest, PrepareUnloadAtRestAnswersZeroAndNothingFollows) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    EXPECT_EQ(Object().RequestPrepareUnload(), PMR_OK);
    // The pumping lasts as long as in the test before, so a late permission code would be caught
    // here too.
    PumpFor(1200);
    EXPECT_TRUE(client.received.empty());
}

TEST_F(RefreshTest, UninitDuringARefreshFreesTheLibraryOnlyWhenTheRefreshHasUnwound) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    // The window handle is saved first because the library object can no longer be asked for it
    // once Uninit has run.
    const HWND manager = Object().GetSafeHwnd();
    bool windowDuringHandler = false;
    DuringNextRefresh([&] {
        EXPECT_EQ(touchlibrary::Uninit(), PMR_OK);
        EXPECT_EQ(touchlibrary::Object(), nullptr);
        // Uninit hides the object at once, but its window procedure is still running the refresh
        // below this handler. The window therefore has to live on here and be gone once the send
        // returns.
        windowDuringHandler = IsWindow(manager) != 0;
        // The display library is let go at once.
        EXPECT_EQ(varu.liveApis, 0);
    });
    SendMessageW(manager, PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 0);
    EXPECT_TRUE(windowDuringHandler);
    EXPECT_FALSE(IsWindow(manager));
    PumpFor(50);
    EXPECT_EQ(CodesOtherThan(kPoke), std::vector<UINT>{});
}

TEST_F(RefreshTest, InitAgainDuringARefreshReplacesTheLibrary) {
    ListMonitorA(hid);
    nextLink.Add(kPathA, 0x10800101);
    ASSERT_EQ(Init(), PMR_OK);
    const HWND first = Object().GetSafeHwnd();
    DuringNextRefresh([&] {
        // The new library runs its own start-up refresh inside this handler. Without the automatic
        // announcement that nested refresh would not hear of its display.
        varu.announceOnInit = true;
        EXPECT_EQ(Init(), PMR_OK);
    });
    SendMessageW(first, PMR_CONNECTION_CHANGED, PMR_CONNECTION_CHANGED_CODE, 0);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(touchlibrary::Object(), nullptr);
    const PMR_TOUCH_DEVICE_INFO info = InfoAt(0);
    EXPECT_EQ(info.deviceId, 0xF000);  // a new object numbers from the start
    EXPECT_EQ(std::wstring(info.displayName), L"\\\\.\\DISPLAY2");
    // One live display library is left, so the replaced object has let go of its own.
    EXPECT_EQ(varu.liveApis, 1);
    EXPECT_EQ(Object().StartHandle(), PMR_OK);
}

TEST_F(RefreshTest, ARefreshAskedForDuringARefreshRunsAfterIt) {
    ListMonitorA(hid);
    ASSERT_EQ(Init(), PMR_OK);
    size_t initsDuringHandler = 0;
    DuringNextRefresh([&] {
        // A send comes back only when it has been handled, so a nested refresh would already have
        // added an entry to the initialisations counted on the next line.
        RefreshNow();  // as the watcher's binding would: at once
        initsDuringHandler = varu.inits.size();
        EXPECT_TRUE(Object().IsRefreshing());
        AnnounceDisplays();
    });
    RefreshNow();
    // No refresh ran inside the other: the display library was initialised twice
    // (start-up and this refresh), and the records of this refresh were paired.
    EXPECT_EQ(initsDuringHandler, 2u);
    // Each refresh numbers its records anew, which makes the id a count of refreshes: 0xF000 from
    // start-up, 0xF001 from this one, 0xF002 from the one put off.
    EXPECT_EQ(IdAt(0), 0xF001);
    EXPECT_EQ(std::wstring(InfoAt(0).displayName), L"\\\\.\\DISPLAY2");
    // The one asked for runs at the next tick, and the client hears of it.
    varu.announceOnInit = true;
    ASSERT_TRUE(PumpUntil([&] { return client.CountOf(PMRNOTI_DEVICELIST_CHANGED) == 1; }));
    EXPECT_EQ(IdAt(0), 0xF002);
    EXPECT_EQ(varu.inits.size(), 3u);
    EXPECT_EQ(std::wstring(InfoAt(0).displayName), L"\\\\.\\DISPLAY2");
}

TEST_F(RefreshTest, TheLibraryIsNotMadeAgainWhileItIsBeingMade) {
    ListMonitorA(hid);
    int nested = -1;
    // No library exists yet, so the next refresh is the one inside Init, and the handler runs
    // while Init is still on the stack.
    DuringNextRefresh([&] {
        nested = Init();
        AnnounceDisplays();
    });
    ASSERT_EQ(Init(), PMR_OK);
    // The inner call is refused, and the outer one goes on to finish and pair its device.
    EXPECT_EQ(nested, PMR_INIT_FAILED);
    ASSERT_NE(touchlibrary::Object(), nullptr);
    EXPECT_EQ(std::wstring(InfoAt(0).displayName), L"\\\\.\\DISPLAY2");
    EXPECT_EQ(varu.inits.size(), 1u);
}

TEST_F(RefreshTest, UninitWhileTheLibraryIsBeingMadeEndsItOnceMade) {
    ListMonitorA(hid);
    DuringNextRefresh([&] { EXPECT_EQ(touchlibrary::Uninit(), PMR_OK); });
    // Both calls report success, yet no library is left afterwards. PMR_OK from Init is thus no
    // proof that the object exists when a handler may have ended it.
    EXPECT_EQ(Init(), PMR_OK);
    EXPECT_EQ(touchlibrary::Object(), nullptr);
    EXPECT_EQ(varu.liveApis, 0);
    EXPECT_EQ(FindOwnMessageWindow(L"TouchManager"), nullptr);
}
