// The library's list of the link's opened touch controllers.
#include <gtest/gtest.h>

#include "FakeLink.h"
#include "classlib/Window.h"
#include "RcDeviceList.h"

namespace {

const CString kTouchA = LinkPath(0x2C80, L"7&aaaa&0&0000");
const CString kTouchB = LinkPath(0x0C80, L"7&bbbb&0&0000");
const CString kReceiver = LinkPath(0x1234, L"7&rrrr&0&0000");

std::vector<CString> PathsOf(const CRcDeviceList& list) {
    std::vector<CString> paths;
    for (size_t i = 0; i < list.Count(); ++i) paths.push_back(list.At(i).fullPath);
    return paths;
}

// Pumps the posted messages of this thread for window and counts the bound messages.
int BoundMessages(HWND window, UINT bound) {
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, bound, bound, PM_REMOVE)) ++count;
    return count;
}

}  // namespace

TEST(RcDeviceList, InstanceTextIsTheThirdPartOfThePath) {
    struct Case {
        const wchar_t* path;
        const wchar_t* instance;
    } const cases[] = {
        {L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#7&aaaa&0&0000#{guid}", L"7&aaaa&0&0000"},
        {L"a#b#c", L"c"},
        {L"a#b", L""},
        {L"no hash", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(CRcDeviceList::InstanceTextOf(c.path), c.instance) << c.path;
}

TEST(RcDeviceList, BindListsTheTouchControllersWithTheirModelCodes) {
    CFakeLink link;
    link.Add(kTouchA, 0x2C802223);
    link.Add(kReceiver, 0x12340100);  // no model code: not a touch controller
    link.Add(kTouchB, 0x0C800101);
    link.hardware.push_back(FakeHardware{kTouchB, 0x0C800101, true});  // its path cannot be read
    CRcDeviceList list(link, 0);
    EXPECT_TRUE(list.Bind(nullptr, 0x80E1, 0x80E2));
    ASSERT_EQ(PathsOf(list), (std::vector<CString>{kTouchA, kTouchB}));
    EXPECT_EQ(list.At(0).modelCode, 101);
    EXPECT_EQ(list.At(0).hardwareIndex, 0);
    EXPECT_EQ(list.At(0).instanceText, L"7&aaaa&0&0000");
    EXPECT_EQ(list.At(0).firmwareWord, 0x2C802223u);
    EXPECT_EQ(list.At(1).modelCode, 108);
    EXPECT_EQ(list.At(1).hardwareIndex, 2);
    // Two touch controllers: the link is not restricted.
    EXPECT_TRUE(link.restrictions.empty());
    EXPECT_EQ(list.CurrentDevicePath(), L"Unknown");
    EXPECT_EQ(list.CurrentModelCode(), 0);

    list.Unbind();
    EXPECT_EQ(link.uninitCalls, 1);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(RcDeviceList, OneTouchControllerAmongOtherDevicesGetsTheLinkToItself) {
    CWnd window;
    ASSERT_TRUE(window.CreateMessageOnly());
    CFakeLink link;
    link.Add(kReceiver, 0x12340100);
    link.Add(kTouchB, 0x10800101);
    CRcDeviceList list(link, 0);
    EXPECT_TRUE(list.Bind(window, 0x80E1, 0x80E2));
    ASSERT_EQ(link.restrictions, (std::vector<CString>{kTouchB}));
    // The link's only device now has hardware index 0 and is the current device.
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0).hardwareIndex, 0);
    EXPECT_EQ(list.CurrentDevicePath(), L"7&bbbb&0&0000");
    EXPECT_EQ(list.CurrentHardwareIndex(), 0);
    EXPECT_EQ(list.CurrentModelCode(), 109);
    EXPECT_EQ(BoundMessages(window, 0x80E2), 1);

    // The selection outlives unbinding: the next binding restricts again.
    list.Unbind();
    EXPECT_EQ(list.SelectedPath(), kTouchB);
    link.Add(kTouchA, 0x2C802223);
    list.Bind(window, 0x80E1, 0x80E2);
    EXPECT_EQ(link.restrictions.size(), 2u);
    EXPECT_EQ(PathsOf(list), (std::vector<CString>{kTouchB}));
}

TEST(RcDeviceList, AFailedLinkLeavesTheListEmpty) {
    CWnd window;
    ASSERT_TRUE(window.CreateMessageOnly());
    for (int result : {0, 1, 2, 4}) {
        CFakeLink link;
        link.initResult = result;
        link.Add(kTouchA, 0x2C802223);
        CRcDeviceList list(link, 0);
        EXPECT_FALSE(list.Bind(window, 0x80E1, 0x80E2));
        EXPECT_EQ(list.Count(), 0u);
        // A refused key still counts as bound; it only finds no hardware.
        EXPECT_EQ(BoundMessages(window, 0x80E2), result == 4 ? 1 : 0) << result;
    }
    // Without a link message the link is not even opened.
    CFakeLink link;
    CRcDeviceList list(link, 0);
    EXPECT_FALSE(list.Bind(window, 0, 0x80E2));
    EXPECT_EQ(link.initCalls, 0);
}

TEST(RcDeviceList, RebuildKeepsTheFirstSeenOrderAndFollowsMovedIndexes) {
    CFakeLink link;
    link.Add(kTouchA, 0x2C802223);
    link.Add(kTouchB, 0x0C800101);
    CRcDeviceList list(link, 0);
    list.Bind(nullptr, 0x80E1, 0x80E2);
    link.restrictions.clear();
    // Make B the current device, then let the link list the two the other way round.
    list.RestrictTo(1);
    EXPECT_EQ(link.restrictions, (std::vector<CString>{kTouchB}));
    EXPECT_EQ(list.CurrentDevicePath(), L"7&bbbb&0&0000");
    link.hardware = {FakeHardware{kTouchB, 0x0C800101}, FakeHardware{kTouchA, 0x2C802223}};
    list.Rebuild();
    ASSERT_EQ(PathsOf(list), (std::vector<CString>{kTouchB, kTouchA}));
    link.hardware = {FakeHardware{kTouchA, 0x2C802223}, FakeHardware{kTouchB, 0x0C800101}};
    list.Rebuild();
    EXPECT_EQ(PathsOf(list), (std::vector<CString>{kTouchB, kTouchA}));
    EXPECT_EQ(list.At(0).hardwareIndex, 1);
    EXPECT_EQ(list.At(1).hardwareIndex, 0);
    EXPECT_EQ(list.CurrentHardwareIndex(), 1);

    // The current device goes away.
    link.hardware = {FakeHardware{kTouchA, 0x2C802223}};
    list.Rebuild();
    EXPECT_EQ(PathsOf(list), (std::vector<CString>{kTouchA}));
    EXPECT_EQ(list.CurrentDevicePath(), L"");
    EXPECT_EQ(list.CurrentHardwareIndex(), -1);

    // A restriction the link refuses changes nothing.
    link.acceptRestriction = false;
    link.Add(kTouchB, 0x0C800101);
    list.Rebuild();
    list.RestrictTo(1);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.CurrentHardwareIndex(), -1);
}
