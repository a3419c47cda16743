// The library object with its window on a simulated link, watcher, USB tree and
// display control library: two touch monitors A and B that the tests list, open,
// pair and touch.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "FakeLink.h"
#include "FakeVaruApi.h"
#include "TestClient.h"
#include "TouchLibrary.h"
#include "WireletStandin.h"
#include "devicelink/KelvoRcIds.h"

constexpr UINT kClientMessage = WM_APP + 1001;
constexpr WORD kRelease = 4;

inline const CString kPathA = LinkPath(0x1080, L"7&aaaa&0&0000");  // type 110
inline const CString kPathB = LinkPath(0x30C0, L"7&bbbb&0&0000");  // type 103

// The HID devices the watcher's scans find; shared with the test, which keeps it
// alive. Kept under a lock: scans run on the watcher's thread.
struct HidDevices {
    CCriticalSection lock;
    std::vector<CHidDeviceEntry> entries;

    // A touch controller of the maker with that product id.
    void AddTouch(const CString& path, USHORT productId) {
        CHidDeviceEntry entry{};
        entry.path = path;
        entry.attributes.VendorID = KELVORC_MAKER_VENDOR_ID;
        entry.attributes.ProductID = productId;
        entry.attributes.VersionNumber = 0x0101;
        entry.caps.UsagePage = touchdev::kTouchUsagePage;
        entry.caps.Usage = touchdev::kTouchUsage;
        CSingleLock hold(&lock, TRUE);
        entries.push_back(entry);
    }
    // A display adapter, so that the controllers of its type count.
    void AddAdapter(USHORT productId) {
        CHidDeviceEntry entry{};
        entry.path.Format(L"\\\\?\\hid#vid_17e9&pid_%04x#1&adapter#{x}", productId);
        entry.attributes.VendorID = touchdev::kDisplayAdapterVendorId;
        entry.attributes.ProductID = productId;
        CSingleLock hold(&lock, TRUE);
        entries.push_back(entry);
    }
    CConnectionWatcher::HidLister Lister() {
        return [this](std::vector<CHidDeviceEntry>& devices, const std::atomic<bool>&) {
            CSingleLock hold(&lock, TRUE);
            devices = entries;
            return true;
        };
    }
};

// The two touch monitors of these tests as the watcher finds them; B's type counts
// only with its display adapter present.
inline void ListMonitorA(HidDevices& hid) { hid.AddTouch(kPathA, 0x1080); }
inline void ListMonitorB(HidDevices& hid) {
    hid.AddTouch(kPathB, 0x30C0);
    hid.AddAdapter(0x4021);
}

// Each monitor on its own hub of the USB tree, with a display of the display control
// library whose device string carries the adapter's serial: A's on \\.\DISPLAY2
// (display id 7), B's on \\.\DISPLAY1 (id 9).
inline const wirelet_standin::MonitorHub kHubA{L"hid#vid_2f66&pid_1080&mi_01#7&aaaa&0&0000", 0x1080, 0x4050,
                                               L"USB#VID_17E9&PID_4050#SERIALA"};
inline const wirelet_standin::MonitorHub kHubB{L"hid#vid_2f66&pid_30c0&mi_01#7&bbbb&0&0000", 0x30C0, 0x4021,
                                               L"USB#VID_17E9&PID_4021#SERIALB"};
inline FakeDisplay DisplayA() { return {7, L"Palmora 4050-SerialA", L"\\\\.\\DISPLAY2"}; }
inline FakeDisplay DisplayB() { return {9, L"Palmora 4021-SerialB", L"\\\\.\\DISPLAY1"}; }

class TouchManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.CreateMessageOnly());
        wirelet_standin::SetTopology(wirelet_standin::TopologyOf({kHubA, kHubB}));
        varu.displays = {DisplayA(), DisplayB()};
    }
    void TearDown() override {
        touchlibrary::Uninit();
        wirelet_standin::SetTopology(L"");
    }

    // Makes the library object with the link and watcher prepared so far.
    int Init(HWND window = nullptr, UINT message = kClientMessage) {
        return touchlibrary::Init(window ? window : client.GetSafeHwnd(), message, [this] { return MakeParts(); });
    }
    TouchManagerParts MakeParts() {
        TouchManagerParts parts;
        auto fake = std::make_unique<CFakeLink>(nextLink);
        link = fake.get();
        parts.link = std::move(fake);
        parts.watcher = std::make_unique<CConnectionWatcher>(hid.Lister());
        parts.linkSettleMs = 0;
        parts.bindDisplayLibrary = [this] { return CFakeVaruApi::Make(varu); };
        parts.displayWaitMs = displayWaitMs;
        return parts;
    }
    // The library with monitor A found by the watcher and opened by the link, handling.
    void StartHandlingMonitorA() {
        ListMonitorA(hid);
        nextLink.Add(kPathA, 0x10800101);
        ASSERT_EQ(Init(), PMR_OK);
        ASSERT_EQ(Object().StartHandle(), PMR_OK);
    }
    // Both monitors; the link lists B (id 0xF000) at index 0 and A (0xF001) at 1.
    void StartHandlingMonitorsAAndB() {
        ListMonitorA(hid);
        ListMonitorB(hid);
        nextLink.Add(kPathB, 0x30C00101);
        nextLink.Add(kPathA, 0x10800101);
        ASSERT_EQ(Init(), PMR_OK);
        ASSERT_EQ(Object().StartHandle(), PMR_OK);
    }
    CTouchManager& Object() { return *touchlibrary::Object(); }
    PMR_TOUCH_DEVICE_INFO InfoAt(int index) {
        PMR_TOUCH_DEVICE_INFO info{};
        EXPECT_EQ(Object().GetDeviceInfo(index, &info), PMR_OK);
        return info;
    }
    WORD IdAt(int index) { return InfoAt(index).deviceId; }
    // Touches of link hardware h: four samples (the first three are eaten by the
    // chain), a few moves, then releases until the end.
    void PlayTouch(int h) {
        for (int i = 0; i < 4; ++i) link->Notify(h, 0x86, TouchPacket(1000, 2000, 80));
        link->Notify(h, 0x86, TouchPacket(1010, 2000, 80));
        link->Notify(h, 0x86, TouchPacket(1200, 2000, 80));
        for (int i = 0; i < 8; ++i) link->Notify(h, kRelease);
    }

    CTestClient client{kClientMessage};
    CFakeLink nextLink;
    HidDevices hid;
    FakeVaruState varu;
    DWORD displayWaitMs = 10000;
    CFakeLink* link = nullptr;  // the link of the current object
};
