/*
 * Feeds hand-built broadcasts to ParseDeviceChangeNotification and checks the returned result and
 * the records kept per device path. The helper reads the registry through a plain function
 * pointer, so the fake reader works on global containers that SetUp clears before each test. The
 * plain fixture covers single events, the record limit and registration. The encoded-controller
 * fixture adds the registry value that links a USB device to its HID path, since there the number
 * of earlier events decides the result. Time passes only through OnTick.
 */
#include "watcher/DevNotifyHelper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Broadcasts.h"
#include "watcher/DevicePath.h"

namespace {

// Registry values the helper may read, by "sub key|value name".
std::map<std::wstring, std::wstring> g_registry;
std::vector<std::wstring> g_registryReads;

// The reader gets the value name first while the map key starts with the sub key, so the order is
// swapped here. Reads that find nothing are noted as well, which lets a test show that no read
// took place.
CString FakeReadRegString(LPCWSTR valueName, LPCWSTR subKey) {
    const std::wstring key = std::wstring(subKey) + L"|" + valueName;
    g_registryReads.push_back(key);
    const auto it = g_registry.find(key);
    return it == g_registry.end() ? CString() : CString(it->second.c_str());
}

class DevNotifyHelperTest : public testing::Test {
protected:
    void SetUp() override {
        g_registry.clear();
        g_registryReads.clear();
    }
    // The broadcast is gone when this returns, so a record must own its copy of the path; tests
    // look records up afterwards.
    int Event(bool arrival, const GUID& interfaceClass, const std::wstring& path) {
        Broadcast b(interfaceClass, path);
        return m_helper.ParseDeviceChangeNotification(arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                                                      b.lParam());
    }

    CDevNotifyHelper m_helper{&FakeReadRegString};
};

const GUID kOtherClass = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const wchar_t kHidGuidText[] = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// The default instance is the registry prefix used by EncodedControllerTest, 7&1a2b3c&0, followed
// by &0000. Changing one without the other breaks the match between USB and HID events.
std::wstring HidPath(const std::wstring& ids, const std::wstring& instance = L"7&1a2b3c&0&0000") {
    return L"\\\\?\\HID#" + ids + L"#" + instance + kHidGuidText;
}
std::wstring UsbPath(const std::wstring& ids, const std::wstring& instance = L"5&2d&0&3") {
    return L"\\\\?\\USB#" + ids + L"#" + instance + L"#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
}

TEST_F(DevNotifyHelperTest, SortsSingleEvents) {
    struct Case {
        const char* name;
        const GUID* interfaceClass;
        std::wstring path;
        int arrival;
        int removal;
    };
    // The maker's ids split alike for both classes. Below 52 and from 80 to 255 HID gives 0 and
    // USB gives 102 or 202; for 52 and 0x2C80 the HID event gives 100 or 200 and the USB event 0,
    // so one controller is not announced twice.
    const Case cases[] = {
        {"touch controller on its touch interface", &kHidClass, HidPath(L"VID_2F66&PID_2C80&MI_01"), 100, 200},
        {"touch controller on interface 0", &kHidClass, HidPath(L"VID_2F66&PID_2C80&MI_00"), 0, 0},
        {"touch controller without interface number", &kHidClass, HidPath(L"VID_2F66&PID_2C80"), 0, 0},
        {"lower-case path", &kHidClass, L"\\\\?\\hid#vid_2f66&pid_3480&mi_01#7&1&0&0000#{x}", 100, 200},
        {"0x31C2 touches on interface 0", &kHidClass, HidPath(L"VID_2F66&PID_31C2"), 100, 200},
        {"0x31C2 on interface 1", &kHidClass, HidPath(L"VID_2F66&PID_31C2&MI_01"), 0, 0},
        {"HID of another vendor", &kHidClass, HidPath(L"VID_2F67&PID_2C80&MI_01"), 0, 0},
        {"maker's HID below 52", &kHidClass, HidPath(L"VID_2F66&PID_0033&MI_01"), 0, 0},
        {"maker's HID 52", &kHidClass, HidPath(L"VID_2F66&PID_0034&MI_01"), 100, 200},
        {"maker's HID 79", &kHidClass, HidPath(L"VID_2F66&PID_004F&MI_01"), 100, 200},
        {"maker's HID 80..255", &kHidClass, HidPath(L"VID_2F66&PID_00FF&MI_01"), 0, 0},
        {"maker's HID 256", &kHidClass, HidPath(L"VID_2F66&PID_0100&MI_01"), 100, 200},
        {"HID path without a second mark", &kHidClass, L"\\\\?\\HID#VID_2F66&PID_2C80&MI_01", 0, 0},
        {"maker's USB device below 52", &kUsbDeviceClass, UsbPath(L"VID_2F66&PID_0010"), 102, 202},
        {"maker's USB device 80..255", &kUsbDeviceClass, UsbPath(L"VID_2F66&PID_0090"), 102, 202},
        {"maker's USB touch controller", &kUsbDeviceClass, UsbPath(L"VID_2F66&PID_2C80"), 0, 0},
        {"maker's USB device 52", &kUsbDeviceClass, UsbPath(L"VID_2F66&PID_0034"), 0, 0},
        {"display adapter 0x4050", &kUsbDeviceClass, UsbPath(L"VID_17E9&PID_4050"), 302, 303},
        {"display adapter 0x401C", &kUsbDeviceClass, UsbPath(L"VID_17E9&PID_401C"), 302, 303},
        {"other DisplayLink device", &kUsbDeviceClass, UsbPath(L"VID_17E9&PID_4022"), 101, 201},
        {"other USB device", &kUsbDeviceClass, UsbPath(L"VID_046D&PID_C52B"), 101, 201},
        {"USB path that does not parse", &kUsbDeviceClass, L"\\\\?\\USB", 101, 201},
        {"the monitor's audio", &kAudioClass, UsbPath(L"VID_1852&PID_7022&MI_01"), 300, 301},
        {"audio on another interface", &kAudioClass, UsbPath(L"VID_1852&PID_7022&MI_00"), 0, 0},
        {"other audio", &kAudioClass, UsbPath(L"VID_1852&PID_7023&MI_01"), 0, 0},
        {"another interface class", &kOtherClass, HidPath(L"VID_2F66&PID_2C80&MI_01"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.arrival, Event(true, *c.interfaceClass, c.path));
        EXPECT_EQ(c.removal, Event(false, *c.interfaceClass, c.path));
    }
}

TEST_F(DevNotifyHelperTest, OnlyWellFormedArrivalsAndRemovalsCount) {
    const std::wstring path = HidPath(L"VID_2F66&PID_2C80&MI_01");
    // The header is a valid one, so only the event code can be the reason for the 0.
    for (WPARAM other : {WPARAM(DBT_DEVICEQUERYREMOVE), WPARAM(DBT_DEVICEREMOVEPENDING), WPARAM(DBT_DEVNODES_CHANGED)}) {
        Broadcast b(kHidClass, path);
        EXPECT_EQ(0, m_helper.ParseDeviceChangeNotification(other, b.lParam())) << other;
    }
    EXPECT_EQ(0, m_helper.ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, 0));

    Broadcast volume(kHidClass, path);
    volume.get()->dbcc_devicetype = DBT_DEVTYP_VOLUME;
    EXPECT_EQ(0, m_helper.ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, volume.lParam()));

    // Sizes that leave no room for the path, or cut it before its terminator.
    Broadcast headerOnly(kHidClass, path);
    // The plain header is three DWORDs, 12 bytes, while the path starts at byte 28, so this size
    // claims no path at all.
    headerOnly.get()->dbcc_size = sizeof(DEV_BROADCAST_HDR);
    EXPECT_EQ(0, m_helper.ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, headerOnly.lParam()));
    Broadcast cut(kHidClass, path);
    // Four bytes less leaves out the terminator and the last character. Both are still in the
    // buffer, so the 0 must follow from the stated size and not from the memory behind it.
    cut.get()->dbcc_size -= 2 * sizeof(wchar_t);
    EXPECT_EQ(0, m_helper.ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, cut.lParam()));

    Broadcast whole(kHidClass, path);
    EXPECT_EQ(100, m_helper.ParseDeviceChangeNotification(DBT_DEVICEARRIVAL, whole.lParam()));
}

// Touch controllers whose product id encodes family and class: the HID arrival is
// real only once the USB device has arrived twice and gone once.
class EncodedControllerTest : public DevNotifyHelperTest {
protected:
    void SetUp() override {
        DevNotifyHelperTest::SetUp();
        // Joins the two sides: USB instance 5&2d&0&3 leads to the prefix 7&1a2b3c&0, which with
        // &0000 gives the HID key \\?\hid#vid_2f66&pid_4880#7&1a2b3c&0&0000#. Without this value
        // the USB events would count under another key.
        g_registry[L"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_2F66&PID_4880\\5&2d&0&3|ParentIdPrefix"] = L"7&1a2b3c&0";
    }
    int Usb(bool arrival, const std::wstring& instance = L"5&2d&0&3") {
        return Event(arrival, kUsbDeviceClass, UsbPath(L"VID_2F66&PID_4880", instance));
    }
    int Hid(bool arrival) { return Event(arrival, kHidClass, HidPath(L"VID_2F66&PID_4880")); }
    // Looked up anew each time, since records live in a vector and a pointer can go stale when one
    // is added or dropped.
    const CDevicePathRecord* Record() const { return m_helper.FindRecord(PathKeyOf(HidPath(L"VID_2F66&PID_4880").c_str())); }
};

TEST_F(EncodedControllerTest, ArrivalAfterTheUsbDeviceCameWentAndCameBack) {
    EXPECT_EQ(0, Usb(true));
    EXPECT_EQ(0, Usb(false));
    EXPECT_EQ(0, Usb(true));
    // One read for each USB event, the removal included. Together they leave 2 arrivals and 1
    // removal on the HID path's record before any HID event.
    ASSERT_EQ(3u, g_registryReads.size());
    EXPECT_EQ(L"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_2F66&PID_4880\\5&2d&0&3|ParentIdPrefix", g_registryReads[0]);
    ASSERT_NE(nullptr, Record());
    EXPECT_EQ(2, Record()->m_nDummyArrivalCntUsb);
    EXPECT_EQ(1, Record()->m_nDummyRemovalCntUsb);

    EXPECT_EQ(100, Hid(true));
    EXPECT_EQ(0, Record()->armed);
    EXPECT_EQ(0, Record()->m_nDummyArrivalCntUsb + Record()->m_nDummyRemovalCntUsb);
    // The counts start over: the next removal is real.
    EXPECT_EQ(200, Hid(false));
    EXPECT_EQ(1, Record()->m_nDummyRemovalCnt);
}

TEST_F(EncodedControllerTest, UndecidedEventsAreSpurious) {
    // HID before any USB event: spurious, and the path waits for its expiry.
    EXPECT_EQ(0, Hid(true));
    ASSERT_NE(nullptr, Record());
    EXPECT_EQ(1, Record()->armed);
    EXPECT_EQ(CDevNotifyHelper::kExpiryTicks, Record()->countdown);
    EXPECT_EQ(1, Record()->m_nDummyArrivalCnt);
    // One USB arrival is not enough, and a HID removal then is spurious too.
    EXPECT_EQ(0, Usb(true));
    // The record now has 1 USB arrival and no USB removal, short of the 2 and 1 that make a HID
    // arrival real.
    EXPECT_EQ(0, Hid(true));
    EXPECT_EQ(0, Hid(false));
    EXPECT_EQ(1, Record()->m_nDummyRemovalCnt);
    // The USB device's other interfaces do not count.
    EXPECT_EQ(0, Event(true, kUsbDeviceClass, UsbPath(L"VID_2F66&PID_4880&MI_01")));
    EXPECT_EQ(1, Record()->m_nDummyArrivalCntUsb);
}

TEST_F(EncodedControllerTest, InstanceTextNamesOnlyTheDevicesOwnKey) {
    // A backslash in the instance text would lead into a sub key of the device, so such a text
    // must be refused before the reader is called.
    EXPECT_EQ(0, Usb(true, L"5&2d&0&3\\Device Parameters"));
    EXPECT_TRUE(g_registryReads.empty());
    // Without a prefix in the registry the event counts for a path no HID event has.
    EXPECT_EQ(0, Usb(true, L"5&ff&0&1"));
    EXPECT_EQ(1u, g_registryReads.size());
    EXPECT_EQ(nullptr, Record());
    EXPECT_NE(nullptr, m_helper.FindRecord(L"\\\\?\\hid#vid_2f66&pid_4880#&0000#"));
}

TEST_F(EncodedControllerTest, UndecidedPathExpiresAfter150Ticks) {
    int expired = 0;
    m_helper.SetExpiryCallback([&] { ++expired; });
    EXPECT_EQ(0, Hid(true));
    for (int tick = 1; tick < CDevNotifyHelper::kExpiryTicks; ++tick) m_helper.OnTick();
    EXPECT_EQ(0, expired);
    EXPECT_EQ(1, Record()->armed);
    m_helper.OnTick();
    EXPECT_EQ(1, expired);
    EXPECT_EQ(0, Record()->armed);
    // Expiry zeroes the counts but keeps the record, which is why Record still finds it.
    EXPECT_EQ(0, Record()->m_nDummyArrivalCnt);
    // Twice the expiry time once more: an expired record is no longer armed, so the callback does
    // not come again.
    for (int tick = 0; tick < 300; ++tick) m_helper.OnTick();
    EXPECT_EQ(1, expired);
}

TEST_F(DevNotifyHelperTest, RecordsStayBounded) {
    // An armed path keeps its record while undecided paths make room.
    EXPECT_EQ(0, Event(true, kHidClass, HidPath(L"VID_2F66&PID_4880", L"armed")));
    // A removal on a path with no earlier events is real and still adds a record. With the armed
    // path that makes 401, so 145 must go to keep 256: instances 0 to 144 are dropped, oldest
    // first, and 145 to 399 stay.
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(200, Event(false, kHidClass, HidPath(L"VID_2F66&PID_4880", std::to_wstring(i))));
    }
    EXPECT_EQ(CDevNotifyHelper::kMaxRecords, m_helper.GetRecordCount());
    EXPECT_NE(nullptr, m_helper.FindRecord(PathKeyOf(HidPath(L"VID_2F66&PID_4880", L"armed").c_str())));
    EXPECT_NE(nullptr, m_helper.FindRecord(PathKeyOf(HidPath(L"VID_2F66&PID_4880", L"399").c_str())));
    EXPECT_EQ(nullptr, m_helper.FindRecord(PathKeyOf(HidPath(L"VID_2F66&PID_4880", L"0").c_str())));
}

TEST_F(DevNotifyHelperTest, RegistersTheWindowForThreeInterfaceClasses) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    m_helper.Register(window);
    EXPECT_EQ(3, m_helper.GetRegistrationCount());
    m_helper.Register(window);  // again: the old registrations go first
    EXPECT_EQ(3, m_helper.GetRegistrationCount());
    // Adds a record so that Clear has one to drop; Register had left none.
    EXPECT_EQ(200, Event(false, kHidClass, HidPath(L"VID_2F66&PID_4880")));
    m_helper.Clear();
    EXPECT_EQ(0, m_helper.GetRegistrationCount());
    EXPECT_EQ(0u, m_helper.GetRecordCount());
    DestroyWindow(window);
}

}  // namespace
