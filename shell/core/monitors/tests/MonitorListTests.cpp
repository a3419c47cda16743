/*
 * Tests the matching rules on made-up data, then the monitor list against the desktop the tests
 * run on. The MonitorMatch cases need no particular display. The MonitorList cases need the five
 * monitors of kTestDisplay: the fixture refreshes a list and looks up each monitor's index by name
 * before each test, so that expectations do not assume that list order follows the display names.
 */
#include <gtest/gtest.h>

#include <vector>

#include "monitors/MonitorList.h"
#include "monitors/MonitorMatch.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Copied to a std::vector so that EXPECT_EQ can compare the whole result, order included.
std::vector<int> ToVector(const CArray<int, int>& array) { return std::vector<int>(array.begin(), array.end()); }

TEST(MonitorMatch, BestOverlap) {
    // The two share the edge x = 1024. A rectangle's right and bottom are exclusive, so no point
    // belongs to both. Their areas are 786432 and 384000, which decides the case that covers both.
    const std::vector<RECT> twoSideBySide = {{0, 0, 1024, 768}, {1024, 0, 1824, 480}};
    struct Case {
        RECT rect;
        int expected;
    } cases[] = {
        {{10, 10, 110, 110}, 0},
        {{1100, 10, 1200, 110}, 1},
        {{1000, 0, 1100, 100}, 1},    // 24 x 100 on the first, 76 x 100 on the second
        {{1000, 0, 1048, 100}, 0},    // the same area on both: the first in list order
        {{1100, 500, 1200, 600}, -1}, // below the second monitor: on none
        {{-500, -500, -10, -10}, -1},
        {{0, 0, 0, 0}, -1},
        {{-100, -100, 3000, 3000}, 0}, // covers both: the larger area wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "-" << c.rect.right << "," << c.rect.bottom);
        EXPECT_EQ(c.expected, FindBestOverlap(twoSideBySide, &c.rect));
    }
    EXPECT_EQ(-1, FindBestOverlap(twoSideBySide, nullptr));
    const RECT any = {0, 0, 10, 10};
    // With no monitors the loop never runs and the starting -1 comes back.
    EXPECT_EQ(-1, FindBestOverlap({}, &any));
}

TEST(MonitorMatch, DisplayModes) {
    // The entries differ in one respect at a time: DISPLAY3 has a longer adapter name, DISPLAY4
    // runs at 16 bits, and DISPLAY6 spells the adapter in lower case.
    const std::vector<DisplayDeviceMode> modes = {
        {L"\\\\.\\DISPLAY1", L"Primary Graphics", 1024, 768, 32},
        {L"\\\\.\\DISPLAY2", L"DisplayLink Graphics", 800, 480, 32},
        {L"\\\\.\\DISPLAY3", L"DisplayLink Graphics Adapter", 800, 480, 32},
        {L"\\\\.\\DISPLAY4", L"DisplayLink Graphics", 800, 480, 16},
        {L"\\\\.\\DISPLAY5", L"DisplayLink Graphics", 0, 0, 0},  // settings unreadable
        {L"\\\\.\\DISPLAY6", L"displaylink graphics", 1024, 600, 32},
    };
    // The adapter must match as a whole, so "DisplayLink" alone finds nothing. The 0 x 0 case
    // equals DISPLAY5 in width and height, yet its 0 bits per pixel keep it out.
    struct Case {
        const wchar_t* adapter;
        int width, height;
        std::vector<CString> names;
    } cases[] = {
        {nullptr, 800, 480, {L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY3"}},
        {L"DisplayLink Graphics", 800, 480, {L"\\\\.\\DISPLAY2"}},
        {L"DISPLAYLINK GRAPHICS ADAPTER", 800, 480, {L"\\\\.\\DISPLAY3"}},
        {L"DisplayLink Graphics", 1024, 600, {L"\\\\.\\DISPLAY6"}},
        {L"DisplayLink", 800, 480, {}},
        {nullptr, 480, 272, {}},
        {nullptr, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // A null adapter is a valid case here, so the trace prints a word in its place.
        SCOPED_TRACE(testing::Message() << (c.adapter ? CStringA(c.adapter).GetString() : "(any)") << " " << c.width
                                        << "x" << c.height);
        EXPECT_EQ(c.names, MatchDisplayModes(modes, c.adapter, c.width, c.height));
    }
}

// The test display's monitors, in the order Windows names them.
struct TestMonitor {
    const wchar_t* name;
    RECT rect;
};
// The monitors stand edge to edge along y = 0: each left edge equals the right edge of the one
// before, as 1824 does for DISPLAY2 and DISPLAY3.
const TestMonitor kTestDisplay[] = {
    {L"\\\\.\\DISPLAY1", {0, 0, 1024, 768}},     {L"\\\\.\\DISPLAY2", {1024, 0, 1824, 480}},
    {L"\\\\.\\DISPLAY3", {1824, 0, 2624, 480}},  {L"\\\\.\\DISPLAY4", {2624, 0, 3648, 600}},
    {L"\\\\.\\DISPLAY5", {3648, 0, 5568, 1080}},
};
constexpr int kTestMonitors = sizeof(kTestDisplay) / sizeof(kTestDisplay[0]);

// The test display: \\.\DISPLAY1 1024x768 primary at 0,0, and to its right 800x480,
// 800x480, 1024x600 and 1920x1080.
class MonitorList : public testing::Test {
protected:
    // A failed assertion here ends SetUp and keeps the test body from running, so the tests can
    // use each index without checking it for -1.
    void SetUp() override {
        monitors.Refresh();
        ASSERT_EQ(kTestMonitors, monitors.GetCount());
        for (int m = 0; m < kTestMonitors; ++m) {
            // index[m] is the list position of kTestDisplay[m], which ties the table's order to
            // whatever order the enumeration gave.
            index[m] = monitors.FindByDeviceName(kTestDisplay[m].name);
            ASSERT_NE(-1, index[m]) << m;
        }
        first = index[0];
        second = index[1];
    }
    CMonitorList monitors;
    int index[kTestMonitors] = {};
    int first = -1;
    int second = -1;
};

TEST_F(MonitorList, ListsTheTestDisplaysMonitors) {
    for (int m = 0; m < kTestMonitors; ++m) {
        const int i = index[m];
        EXPECT_TRUE(SameRect(kTestDisplay[m].rect, monitors.GetMonitorRect(i))) << m;
        EXPECT_EQ(m == 0, monitors.IsPrimary(i) != FALSE) << m;
        const RECT work = monitors.GetWorkRect(i);
        RECT inside;
        // The union equals the monitor's rectangle only if the work area does not reach beyond it.
        // An empty work area would pass as well, hence the IsRectEmpty check below.
        UnionRect(&inside, &work, &monitors.GetRecord(i)->info.rcMonitor);
        EXPECT_TRUE(SameRect(inside, monitors.GetMonitorRect(i))) << "work area inside the monitor";
        EXPECT_FALSE(IsRectEmpty(&work));
        // Asks Windows which monitor holds the work area, so the stored handle is checked against
        // a source other than the list.
        EXPECT_EQ(MonitorFromRect(&work, MONITOR_DEFAULTTONULL), monitors.GetMonitorHandle(i));
    }
    EXPECT_EQ(first, monitors.GetPrimaryIndex());

    // A second refresh starts again rather than adding.
    monitors.Refresh();
    EXPECT_EQ(kTestMonitors, monitors.GetCount());
}

TEST_F(MonitorList, IndexesOutsideTheListGiveEmptyAnswers) {
    // Both edges and a far value: with five monitors the last index is 4, so kTestMonitors is the
    // first one past the end. The loop variable hides the fixture's index array.
    for (int index : {-1, kTestMonitors, 100}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(SameRect(RECT{0, 0, 0, 0}, monitors.GetMonitorRect(index)));
        EXPECT_TRUE(SameRect(RECT{0, 0, 0, 0}, monitors.GetWorkRect(index)));
        EXPECT_FALSE(monitors.IsPrimary(index));
        EXPECT_EQ(nullptr, monitors.GetDeviceName(index));
        EXPECT_EQ(nullptr, monitors.GetMonitorHandle(index));
    }
    // Never refreshed, so this checks the starting state: no records, no primary monitor and no
    // selection.
    CMonitorList empty;
    EXPECT_EQ(0, empty.GetCount());
    EXPECT_EQ(-1, empty.GetPrimaryIndex());
    EXPECT_EQ(-1, empty.GetSelectedIndex());
}

TEST_F(MonitorList, FindsMonitorsByDeviceName) {
    EXPECT_EQ(second, monitors.FindByDeviceName(L"\\\\.\\DISPLAY2"));
    // Lower case still finds the monitor, while the bare "DISPLAY2" below does not, since the
    // whole device name is compared, prefix included.
    EXPECT_EQ(first, monitors.FindByDeviceName(L"\\\\.\\display1"));
    EXPECT_EQ(-1, monitors.FindByDeviceName(L"\\\\.\\DISPLAY6"));
    EXPECT_EQ(-1, monitors.FindByDeviceName(L"DISPLAY2"));
    EXPECT_EQ(-1, monitors.FindByDeviceName(nullptr));
}

TEST_F(MonitorList, FindsTheBestOverlappingMonitor) {
    const RECT onSecond = {1100, 100, 1300, 300};
    // 124 x 100 lies on the first monitor and 26 x 100 on the second.
    const RECT mostlyOnFirst = {900, 100, 1050, 200};
    // 24 x 100 lies on each, so the lower list index wins; std::min keeps the expectation right in
    // either enumeration order.
    const RECT evenSplit = {1000, 0, 1048, 100};
    // Within the second monitor's columns, but it starts at y = 600, below that monitor's bottom
    // edge at 480.
    const RECT onNone = {1100, 600, 1300, 700};
    EXPECT_EQ(second, monitors.FindBestMonitor(&onSecond));
    EXPECT_EQ(first, monitors.FindBestMonitor(&mostlyOnFirst));
    EXPECT_EQ(std::min(first, second), monitors.FindBestMonitor(&evenSplit));
    EXPECT_EQ(-1, monitors.FindBestMonitor(&onNone));
    EXPECT_EQ(-1, monitors.FindBestMonitor(nullptr));
}

TEST_F(MonitorList, FindsMonitorsByResolution) {
    CArray<int, int> found;
    monitors.FindByResolution(found, 800, 480);
    // Results come in list order, so this expects DISPLAY2 to be listed before DISPLAY3.
    EXPECT_EQ((std::vector<int>{index[1], index[2]}), ToVector(found));
    // The array is appended to, not cleared.
    monitors.FindByResolution(found, 1024, 768);
    EXPECT_EQ((std::vector<int>{index[1], index[2], first}), ToVector(found));

    // Emptied by hand, because the search would otherwise add to the three indexes already there.
    found.RemoveAll();
    monitors.FindByResolution(found, 1920, 1080);
    EXPECT_EQ(std::vector<int>{index[4]}, ToVector(found));

    found.RemoveAll();
    monitors.FindByResolution(found, 480, 272);
    EXPECT_TRUE(found.IsEmpty());
}

TEST_F(MonitorList, FindsMonitorsByAdapterAndResolution) {
    DISPLAY_DEVICEW device = {sizeof(device)};
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
    // The first device's own description is used, so no adapter name is fixed in the test. The
    // search for 1024 x 600 must find DISPLAY4, so that display has to carry the same description.
    CString adapter(device.DeviceString);
    CArray<int, int> found;
    monitors.FindByAdapterAndResolution(found, adapter.MakeUpper(), 1024, 600);
    EXPECT_EQ(std::vector<int>{index[3]}, ToVector(found));

    found.RemoveAll();
    // Three searches share one array and one check, as none may add anything. Two 800 x 480
    // monitors exist, so the null adapter finds nothing only because the method returns early.
    monitors.FindByAdapterAndResolution(found, L"DisplayLink Graphics", 800, 480);
    monitors.FindByAdapterAndResolution(found, L"DisplayLink Graphics Adapter", 800, 480);
    monitors.FindByAdapterAndResolution(found, nullptr, 800, 480);
    EXPECT_TRUE(found.IsEmpty());
}

}  // namespace
