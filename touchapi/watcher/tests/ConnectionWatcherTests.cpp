// The connection watcher with a scripted HID list in place of the system's, and
// the library's 200 ms tick driven by the test.
#include "watcher/ConnectionWatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "Broadcasts.h"
#include "WatcherTestSupport.h"

namespace {

CString NoRegistry(LPCWSTR, LPCWSTR) { return CString(); }

// Builds an entry with the vendor id, usage page and usage that SelectWatchedDevices looks for.
// The path can be any label, since the selection copies it without parsing it. With version 0x0100
// the firmware of 0x31C2 comes out as 0x31C20100.
CHidDeviceEntry TouchHid(const wchar_t* path, USHORT productId) {
    CHidDeviceEntry e;
    e.path = path;
    e.attributes = {sizeof(HIDD_ATTRIBUTES), 0x2F66, productId, 0x0100};
    e.caps = {};
    e.caps.UsagePage = 0xFFCC;
    e.caps.Usage = 1;
    return e;
}

// The HID devices a scan finds, as the test sets them; it can fail, and it can
// hold a scan until released (giving up on stop, or not).
class ScriptedHid {
public:
    // UntilStop ends the hold on the stop flag or on Release; UntilReleased ignores the stop flag,
    // so the scan can outlast a watcher that waits only a limited time.
    enum class Hold { None, UntilStop, UntilReleased };

    void Set(std::vector<CHidDeviceEntry> devices, bool fail = false) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices = std::move(devices);
        m_fail = fail;
    }
    // Call this after Bind: Bind has listed the devices by the time it returns, so an earlier hold
    // would block the test's own thread before it could release anything.
    void HoldScans(Hold hold) { m_hold = hold; }
    void Release() { SetEvent(m_release); }
    int Calls() const { return m_calls; }
    int Returns() const { return m_returns; }
    // The thread of the last held scan (a duplicated handle the test owns).
    HANDLE HeldThread() const { return m_heldThread; }
    bool WaitUntilHeld(DWORD timeoutMs) { return WaitForSingleObject(m_held, timeoutMs) == WAIT_OBJECT_0; }

    // The test thread reads the counters while a scan runs here, hence the atomics. The hold is
    // waited out before the mutex is taken, so Set still works during a held scan. A failing call
    // still fills the list and counts as returned.
    bool List(std::vector<CHidDeviceEntry>& out, const std::atomic<bool>& stop) {
        ++m_calls;
        if (m_hold != Hold::None) {
            // GetCurrentThread gives a pseudo handle that means whichever thread uses it, so a
            // real one is duplicated. It is stored before m_held is set, so HeldThread is ready
            // once WaitUntilHeld succeeds.
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_heldThread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            SetEvent(m_held);
            // The 5 ms timeout brings the loop back to the stop flag; an endless wait on m_release
            // would miss it.
            while (WaitForSingleObject(m_release, 5) == WAIT_TIMEOUT) {
                if (m_hold == Hold::UntilStop && stop) break;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        out = m_devices;
        ++m_returns;
        return !m_fail;
    }

    ~ScriptedHid() {
        CloseHandle(m_release);
        CloseHandle(m_held);
        if (m_heldThread) CloseHandle(m_heldThread);
    }

private:
    std::mutex m_mutex;
    std::vector<CHidDeviceEntry> m_devices;
    bool m_fail = false;
    std::atomic<Hold> m_hold{Hold::None};
    std::atomic<int> m_calls{0};
    std::atomic<int> m_returns{0};
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_heldThread = nullptr;
};

class ConnectionWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        m_hid = std::make_shared<ScriptedHid>();
        std::shared_ptr<ScriptedHid> hid = m_hid;
        m_watcher = std::make_unique<CConnectionWatcher>(
            [hid](std::vector<CHidDeviceEntry>& out, const std::atomic<bool>& stop) { return hid->List(out, stop); },
            &NoRegistry);
        m_window.SetWatcher(m_watcher.get());
    }
    void TearDown() override {
        if (m_watcher) m_watcher->Stop();
        m_window.SetWatcher(nullptr);
    }

    // Hands the event straight to the watcher instead of through the window's queue, so a test can
    // check the countdown as soon as this returns.
    void DeviceEvent(bool arrival, const GUID& interfaceClass, const wchar_t* path) {
        Broadcast b(interfaceClass, path);
        m_watcher->OnDeviceChange(arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, b.lParam());
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) m_watcher->OnTick();
    }
    // Waits for the running scan to end, then delivers what it posted.
    void FinishScan() {
        ASSERT_TRUE(PumpUntil([&] { return !m_watcher->IsScanning(); }, 20000));
        PumpPending();
    }
    size_t RefreshRequests() const {
        size_t n = 0;
        // Scans ask with lParam 1 and Bind with lParam 0, so a refresh sent by Bind is not
        // counted.
        for (const ConnectionMessage& m : m_window.messages) n += (m.wParam == 100 && m.lParam == 1) ? 1 : 0;
        return n;
    }

    std::shared_ptr<ScriptedHid> m_hid;
    LibraryWindow m_window;
    // Declared last and so destroyed first, while the window and the scripted list still exist.
    std::unique_ptr<CConnectionWatcher> m_watcher;
};

const wchar_t kTouchPath[] = L"\\\\?\\HID#VID_2F66&PID_2C80&MI_01#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kAdapterPath[] = L"\\\\?\\USB#VID_17E9&PID_4050#5&3&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// Type 102 has an adapter of its own: with one controller and no adapter CountUsableDevices gives
// min(1, 0) = 0, so Bind lists the device but sends nothing. 0x31C2 is type 111, which counts
// without an adapter.
TEST_F(ConnectionWatcherTest, BindRefreshesAtOnceOnlyWhenATouchDeviceIsUsable) {
    m_hid->Set({TouchHid(L"alone-102", 0x2C80)});  // hidden: its adapter is missing
    m_watcher->Bind(m_window);
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_EQ(1u, m_watcher->GetDevices().size());
    EXPECT_EQ(1, m_hid->Calls());

    m_hid->Set({TouchHid(L"t111", 0x31C2)});
    m_watcher->Bind(m_window);
    // Sent, not posted: it arrived before Bind returned.
    ASSERT_EQ(1u, m_window.messages.size());
    EXPECT_EQ(100u, m_window.messages[0].wParam);
    EXPECT_EQ(0, m_window.messages[0].lParam);
    EXPECT_EQ(1u, m_watcher->GetCounts()[111 - 101]);
    EXPECT_EQ(3, m_watcher->GetNotifications().GetRegistrationCount());
}

TEST_F(ConnectionWatcherTest, SettleCountdownByEvent) {
    struct Step {
        bool arrival;
        const GUID* interfaceClass;
        const wchar_t* path;
        int ticksBefore;  // ticks before this event
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int ticksToScan;  // after the last event; 0 = no scan
    };
    // The newest relevant event sets the countdown anew, shorter or longer. An adapter arrival
    // sets 125 and 10 ticks leave 115, then the removal sets 5. In the opposite case 5 less 3
    // ticks leaves 2, then the arrival sets 15.
    const std::vector<Case> cases = {
        {"touch controller arrival: about 3 s", {{true, &kHidClass, kTouchPath, 0}}, 15},
        {"touch controller removal", {{false, &kHidClass, kTouchPath, 0}}, 5},
        {"display adapter arrival: 25 s", {{true, &kUsbDeviceClass, kAdapterPath, 0}}, 125},
        {"a removal shortens the adapter's wait",
         {{true, &kUsbDeviceClass, kAdapterPath, 0}, {false, &kUsbDeviceClass, kAdapterPath, 10}}, 5},
        {"a later arrival lengthens it again",
         {{false, &kHidClass, kTouchPath, 0}, {true, &kHidClass, kTouchPath, 3}}, 15},
        {"other USB devices do not count",
         {{true, &kUsbDeviceClass, L"\\\\?\\USB#VID_046D&PID_C52B#1#{x}", 0}}, 0},
        {"touch controller on the wrong interface",
         {{true, &kHidClass, L"\\\\?\\HID#VID_2F66&PID_2C80&MI_00#7&1&0&0000#{x}", 0}}, 0},
    };
    // The scripted list stays empty here, so the scans change no count; each one must request a
    // refresh all the same.
    m_watcher->Bind(m_window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = RefreshRequests();
        for (const Step& s : c.steps) {
            Ticks(s.ticksBefore);
            DeviceEvent(s.arrival, *s.interfaceClass, s.path);
        }
        if (c.ticksToScan == 0) {
            EXPECT_FALSE(m_watcher->IsSettling());
            continue;
        }
        EXPECT_EQ(c.ticksToScan, m_watcher->GetSettleTicksLeft());
        const int callsBefore = m_hid->Calls();
        Ticks(c.ticksToScan - 1);
        EXPECT_TRUE(m_watcher->IsSettling());
        Ticks(1);
        EXPECT_FALSE(m_watcher->IsSettling());
        FinishScan();
        EXPECT_EQ(callsBefore + 1, m_hid->Calls());
        EXPECT_EQ(before + 1, RefreshRequests());
    }
}

TEST_F(ConnectionWatcherTest, ScanReplacesTheListOnlyWhenCountsChangeButAlwaysRequestsARefresh) {
    m_hid->Set({TouchHid(L"first", 0x31C2)});
    m_watcher->Bind(m_window);
    m_window.messages.clear();

    // Same counts, another path: the list stays, the refresh is still asked for.
    m_hid->Set({TouchHid(L"second", 0x31C2)});
    // The event's path only arms the countdown. The devices come from the scripted list, so the
    // two need not match.
    DeviceEvent(true, kHidClass, kTouchPath);
    Ticks(15);
    FinishScan();
    EXPECT_EQ(1u, RefreshRequests());
    ASSERT_EQ(1u, m_watcher->GetDevices().size());
    EXPECT_STREQ(L"first", m_watcher->GetDevices()[0].path);

    // Type 106 goes from 0 to 1 while 111 stays at 1. The counts differ, so the whole list is
    // replaced and the path "first" goes too.
    m_hid->Set({TouchHid(L"second", 0x31C2), TouchHid(L"third", 0x7000)});
    DeviceEvent(true, kHidClass, kTouchPath);
    Ticks(15);
    FinishScan();
    EXPECT_EQ(2u, RefreshRequests());
    ASSERT_EQ(2u, m_watcher->GetDevices().size());
    EXPECT_STREQ(L"second", m_watcher->GetDevices()[0].path);
    EXPECT_EQ(1u, m_watcher->GetCounts()[106 - 101]);
}

TEST_F(ConnectionWatcherTest, FailedScanIsDiscarded) {
    m_hid->Set({TouchHid(L"t111", 0x31C2)});
    m_watcher->Bind(m_window);
    m_window.messages.clear();

    // Taken as a result, the empty list would drop type 111 from 1 to 0. Because the call reports
    // failure, the old devices and counts stay and no refresh is requested.
    m_hid->Set({}, /*fail=*/true);
    DeviceEvent(false, kHidClass, kTouchPath);
    Ticks(5);
    FinishScan();
    EXPECT_EQ(2, m_hid->Returns());
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_EQ(1u, m_watcher->GetDevices().size());
    EXPECT_EQ(1u, m_watcher->GetCounts()[111 - 101]);
}

TEST_F(ConnectionWatcherTest, UndecidedControllerIsScannedAfterItExpires) {
    m_watcher->Bind(m_window);
    // A HID arrival of this product id stays undecided without USB events, so it arms only the
    // helper's expiry. With 150 ticks to the expiry and 14 more to settle, the scan starts at tick
    // 164, about 33 seconds after the arrival.
    DeviceEvent(true, kHidClass, L"\\\\?\\HID#VID_2F66&PID_4880#7&9&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    EXPECT_FALSE(m_watcher->IsSettling());
    Ticks(CDevNotifyHelper::kExpiryTicks - 1);
    EXPECT_FALSE(m_watcher->IsSettling());
    // The expiry arms the settle countdown, whose first tick is this same one.
    Ticks(1);
    EXPECT_EQ(14, m_watcher->GetSettleTicksLeft());
    Ticks(14);
    FinishScan();
    EXPECT_EQ(1u, RefreshRequests());
}

TEST_F(ConnectionWatcherTest, StoppingDuringAScanLetsItEndWithoutPosting) {
    m_hid->Set({TouchHid(L"t111", 0x31C2)});
    m_watcher->Bind(m_window);
    m_window.messages.clear();
    m_hid->HoldScans(ScriptedHid::Hold::UntilStop);
    DeviceEvent(true, kHidClass, kTouchPath);
    Ticks(15);
    ASSERT_TRUE(m_hid->WaitUntilHeld(10000));
    EXPECT_TRUE(m_watcher->IsScanning());

    m_watcher->Stop();
    // Stop waited for the scan to give up and return.
    EXPECT_EQ(2, m_hid->Returns());
    EXPECT_FALSE(m_watcher->IsScanning());
    // Starts as the value of a running thread, so the 0 checked below must come from
    // GetExitCodeThread and a thread that has ended.
    DWORD code = STILL_ACTIVE;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_hid->HeldThread(), 10000));
    EXPECT_TRUE(GetExitCodeThread(m_hid->HeldThread(), &code));
    EXPECT_EQ(0u, code);
    PumpPending();
    EXPECT_TRUE(m_window.messages.empty());
    EXPECT_TRUE(m_watcher->GetDevices().empty());
    // Stopped for good: events and ticks do nothing.
    DeviceEvent(true, kHidClass, kTouchPath);
    Ticks(20);
    EXPECT_FALSE(m_watcher->IsSettling());
    EXPECT_EQ(2, m_hid->Calls());
}

TEST_F(ConnectionWatcherTest, ScanStillBusyAfterTheStopWaitFinishesOnItsOwn) {
    m_watcher->Bind(m_window);
    m_hid->Set({TouchHid(L"t111", 0x31C2)});
    m_hid->HoldScans(ScriptedHid::Hold::UntilReleased);
    DeviceEvent(true, kHidClass, kTouchPath);
    Ticks(15);
    ASSERT_TRUE(m_hid->WaitUntilHeld(10000));

    // The watcher goes away while its scan ignores the stop.
    const DWORD start = GetTickCount();
    m_window.SetWatcher(nullptr);
    m_watcher.reset();
    // The destructor gives the scan kStopWaitMs to end; the 500 ms of slack absorb the coarse
    // steps of GetTickCount.
    EXPECT_GE(GetTickCount() - start, CConnectionWatcher::kStopWaitMs - 500);
    // A zero wait only asks: WAIT_TIMEOUT means the thread still runs. The duplicated handle stays
    // valid although the watcher is gone.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(m_hid->HeldThread(), 0));

    // Released later, the scan ends normally and posts nothing.
    m_hid->Release();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_hid->HeldThread(), 10000));
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeThread(m_hid->HeldThread(), &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(2, m_hid->Returns());
    PumpPending();
    EXPECT_EQ(0u, RefreshRequests());
}

}  // namespace
