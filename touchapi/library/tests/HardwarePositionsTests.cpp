// The hardware table of touch handling: link entries matched with device records.
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "FakeLink.h"
#include "HardwarePositions.h"

namespace {

const CString kTouchA = LinkPath(0x2C80, L"7&aaaa&0&0000");
const CString kTouch108 = LinkPath(0x0C80, L"7&bbbb&0&0000");
const CString kTouchC = LinkPath(0x2CC0, L"7&cccc&0&0000");
const CString kTouch109 = LinkPath(0x1080, L"7&dddd&0&0000");

struct Expected {
    int hardwareIndex;
    WORD deviceId;
    int endFactor;
};

void ExpectPositions(const std::vector<HardwarePosition>& actual, const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].hardwareIndex, expected[i].hardwareIndex) << "position " << i;
        EXPECT_EQ(actual[i].deviceId, expected[i].deviceId) << "position " << i;
        EXPECT_EQ(actual[i].endFactor, expected[i].endFactor) << "position " << i;
    }
}

// Records for the paths, in that order, from id 0xF000 on.
CDeviceRecords RecordsFor(std::initializer_list<CString> paths) {
    std::vector<CWatchedDevice> devices;
    for (const CString& path : paths) devices.push_back(CWatchedDevice{path, 101, 1, 0});
    TouchDeviceCounts counts{};
    counts[0] = 1;
    CDeviceRecords records;
    records.CreateFrom(devices, counts);
    return records;
}

}  // namespace

TEST(HardwarePositions, EntriesMatchRecordsByPathWithoutRegardToCase) {
    CFakeLink link;
    link.Add(kTouchA, 0x2C800101);
    link.Add(kTouch108, 0x0C800101);
    link.Add(kTouchC, 0x2CC00101);
    CRcDeviceList list(link, 0);
    list.Bind(nullptr, 0x80E1, 0x80E2);
    CString upper = kTouch108;
    CDeviceRecords records = RecordsFor({kTouchC, upper.MakeUpper()});

    // The controller of model 108 ends its touches after 20 times the releases.
    ExpectPositions(BuildHardwarePositions(list, records), {{0, 0, 1}, {1, 0xF001, 20}, {2, 0xF000, 1}});
    EXPECT_EQ(records.FindById(0xF000)->hardwarePosition, 2);
    EXPECT_EQ(records.FindById(0xF001)->hardwarePosition, 1);
}

TEST(HardwarePositions, APositionWithoutARecordNeverHidesAnotherDevicesTouches) {
    // The link lists the two controllers in the opposite order of their indexes.
    CFakeLink link;
    link.Add(kTouchA, 0x2C800101);
    link.Add(kTouchC, 0x2CC00101);
    CRcDeviceList list(link, 0);
    list.Bind(nullptr, 0x80E1, 0x80E2);
    link.hardware = {FakeHardware{kTouchC, 0x2CC00101}, FakeHardware{kTouchA, 0x2C800101}};
    list.Rebuild();
    CDeviceRecords records = RecordsFor({kTouchC});

    const std::vector<HardwarePosition> positions = BuildHardwarePositions(list, records);
    ExpectPositions(positions, {{1, 0, 1}, {0, 0xF000, 1}});
    // Hardware index 0 is found at its own position, not at the unmatched one.
    CFakeClock clock;
    CHardwareTable table;
    table.Rebuild(positions, clock, nullptr);
    EXPECT_EQ(table.DeviceIdOf(0), 0xF000);
    EXPECT_EQ(table.DeviceIdOf(1), 0);
}

TEST(HardwarePositions, ACurrentDeviceOfModel109SlowsTheEndOfEveryTouch) {
    CFakeLink link;
    link.Add(LinkPath(0x1234, L"7&rrrr&0&0000"), 0x12340100);
    link.Add(kTouch109, 0x10800101);
    CRcDeviceList list(link, 0);
    list.Bind(nullptr, 0x80E1, 0x80E2);  // restricted to the 109: it is the current device
    ASSERT_EQ(list.CurrentModelCode(), 109);
    CDeviceRecords records = RecordsFor({kTouch109});
    ExpectPositions(BuildHardwarePositions(list, records), {{0, 0xF000, 20}});
}

// A controller of model 109 alone on the link is no current device until the client
// selects it: the handling started before that ends its touches at the wired pace,
// the handling started after it twenty times later.
TEST(HardwarePositions, AModel109SlowsTheEndOfTouchesOnlyOnceSelected) {
    CFakeLink link;
    link.Add(kTouch109, 0x10800101);
    CRcDeviceList list(link, 0);
    list.Bind(nullptr, 0x80E1, 0x80E2);
    ASSERT_EQ(list.CurrentModelCode(), 0);
    CDeviceRecords records = RecordsFor({kTouch109});
    ExpectPositions(BuildHardwarePositions(list, records), {{0, 0xF000, 1}});

    list.RestrictTo(0);
    ASSERT_EQ(list.CurrentModelCode(), 109);
    ExpectPositions(BuildHardwarePositions(list, records), {{0, 0xF000, 20}});
}
