/*
 * Checks the walk from an adapter's device string to the path of the HID interface beside it. The
 * device tree is faked with maps, and two plain functions answer for the add-on interface out of a
 * global. The last step looks up a device instance among the real HID interfaces, so the fake tree
 * ends at one that is present on this machine. Each failure is provoked by breaking one part of an
 * otherwise complete tree.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <setupapi.h>

#include <cstring>
#include <functional>
#include <map>

#include "DeviceWalk.h"
#include "VaruError.h"

extern "C" {
#include <hidsdi.h>
}

using namespace dl::addon;

namespace {

// The device tree of a test: located ids, parents, first children, next siblings.
struct FakeTree : IDevNodeTree {
    CONFIGRET locateResult = CR_SUCCESS;
    std::map<std::string, DEVINST> located;
    std::map<DEVINST, DEVINST> parents, firstChildren, nextSiblings;

    // A missing link leaves the output untouched and returns CR_NO_SUCH_DEVNODE, the 0x0000000D in
    // the expected texts.
    static CONFIGRET Find(const std::map<DEVINST, DEVINST>& links, DEVINST* out, DEVINST node) {
        const auto it = links.find(node);
        if (it == links.end()) return CR_NO_SUCH_DEVNODE;
        *out = it->second;
        return CR_SUCCESS;
    }
    // An unknown id still succeeds but gives node 0, so the walk has to check the node as well as
    // the result.
    CONFIGRET Locate(DEVINST* node, const char* deviceId) override {
        if (locateResult != CR_SUCCESS) return locateResult;
        const auto it = located.find(deviceId);
        *node = it == located.end() ? 0 : it->second;
        return CR_SUCCESS;
    }
    CONFIGRET Parent(DEVINST* parent, DEVINST node) override { return Find(parents, parent, node); }
    CONFIGRET Child(DEVINST* child, DEVINST node) override { return Find(firstChildren, child, node); }
    CONFIGRET Sibling(DEVINST* sibling, DEVINST node) override { return Find(nextSiblings, sibling, node); }
};

// The adapter's device string as the add-on interface answers it.
struct DeviceStringAnswer {
    int size = 0;
    int result = 0;
    char text[260] = {};
} g_answer;

int __cdecl StringInfo(const DL_VARU_ID*, int) { return g_answer.size; }
// A negative result leaves the buffer untouched. Otherwise at most the smaller of the caller's
// size and the 260 characters is copied, and no terminator is added.
int __cdecl StringCopy(const DL_VARU_ID*, int, int size, char* buffer) {
    if (g_answer.result < 0) return g_answer.result;
    std::memcpy(buffer, g_answer.text, std::min<size_t>(static_cast<size_t>(size), sizeof g_answer.text));
    return 0;
}

// A present HID interface of this machine that no other test plugs or unplugs (one
// of Wine's own, not a simulated device): its device instance and path.
struct PresentHid {
    DEVINST node = 0;
    std::string path;
};

PresentHid FirstPresentHid() {
    GUID guid;
    HidD_GetHidGuid(&guid);
    PresentHid found;
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    SP_DEVICE_INTERFACE_DATA iface = {sizeof iface};
    // Stops at the first path accepted. An interface whose details cannot be read is passed over.
    for (DWORD i = 0; found.path.empty() && SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &iface); ++i) {
        char storage[1024] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage);
        // Must be the size of the fixed structure, not of the buffer, or the call fails; the
        // buffer size is passed separately.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        SP_DEVINFO_DATA device = {sizeof device};
        if (SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, sizeof storage, nullptr, &device)) {
            std::string lower = detail->DevicePath;
            for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            // Compared in lower case because the case of a device path is not fixed; the path
            // returned keeps its own.
            if (lower.find("vid_2f66") != std::string::npos || lower.find("vid_17e9") != std::string::npos) continue;
            found.node = device.DevInst;
            found.path = detail->DevicePath;
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

// Made-up nodes that exist only in the fake tree. kOther serves as a node that belongs to no HID
// interface.
const DEVINST kAdapter = 0x7FFF0100, kHub = 0x7FFF0101, kMonitorUsb = 0x7FFF0102, kOther = 0x7FFF0103;
const char kDevice[] = "USB\\VID_17E9&PID_0377&MI_00\\6&1A2B";

class DeviceWalk : public ::testing::Test {
protected:
    // Rebuilds everything a case may have changed, including the global answer, because the table
    // test calls it again for each case.
    void SetUp() override {
        tree = FakeTree{};
        g_answer = DeviceStringAnswer{};
        std::strcpy(g_answer.text, kDevice);
        // The size counts the terminator, so the copy brings it along.
        g_answer.size = static_cast<int>(std::strlen(kDevice)) + 1;
        std::strcpy(id.name, "Palmora 7");
        api.dlGetVaruDeviceStringInfo = &StringInfo;
        api.dlGetVaruDeviceString = &StringCopy;
        hid = FirstPresentHid();
        ASSERT_FALSE(hid.path.empty()) << "the test needs one present HID interface";
        // A composite device: the adapter's next sibling is the monitor's USB interface.
        tree.located[kDevice] = kAdapter;
        // The hub's first child is the adapter itself, so without a sibling the way through the
        // parent leads back to where it started.
        tree.parents[kAdapter] = kHub;
        tree.firstChildren[kHub] = kAdapter;
        tree.nextSiblings[kAdapter] = kMonitorUsb;
        tree.firstChildren[kMonitorUsb] = hid.node;
    }

    // Gives the text of a VaruError, or a marker when the walk succeeds, so a case that fails to
    // fail shows up as a text mismatch. Other exceptions pass through.
    std::string WalkError() {
        try {
            FindHidDevicePath(id, api, tree);
        } catch (const VaruError& error) {
            return error.what();
        }
        return "(no error)";
    }

    DL_VARU_ID id = {sizeof(DL_VARU_ID), 0x1000377};
    // Zeroed, with only the two device string functions set in SetUp: the walk may call no others.
    AddOnApi api = {};
    FakeTree tree;
    PresentHid hid;
};

}  // namespace

TEST_F(DeviceWalk, FindsTheHidInterfaceBesideTheAdapter) {
    EXPECT_EQ(FindHidDevicePath(id, api, tree), hid.path);
}

TEST_F(DeviceWalk, TakesTheParentsFirstChildWhenTheAdapterIsTheLastSibling) {
    // With no next sibling the walk goes up to the hub and down to its first child, which is now
    // the monitor's USB interface.
    tree.nextSiblings.clear();
    tree.firstChildren[kHub] = kMonitorUsb;
    EXPECT_EQ(FindHidDevicePath(id, api, tree), hid.path);
}

TEST_F(DeviceWalk, EachFailingStepRaisesItsText) {
    // From the locate step on, the texts name both the nivo and its device string; the two earlier
    // failures have no string to show.
    const std::string about = std::string("Palmora 7 as device ") + kDevice + ": ";
    struct Case {
        const char* what;
        std::function<void(FakeTree&)> breakIt;
        std::string text;
    };
    // The parent case keeps the adapter's sibling and still fails, so the parent is needed even
    // then. The only child case ends with code 0 because no tree call failed: the parent's first
    // child was just the adapter again.
    const Case cases[] = {
        {"size", [](FakeTree&) { g_answer.size = -3; }, "Failed to get device string size for nivo Palmora 7"},
        {"string", [](FakeTree&) { g_answer.result = -8; }, "Failed to get device string for nivo Palmora 7"},
        {"locate", [](FakeTree& t) { t.locateResult = CR_NO_SUCH_DEVNODE; },
         "Failed to locate DEVNODE for nivo " + about + "0x0000000D"},
        {"null node", [](FakeTree& t) { t.located.clear(); },
         "Failed to locate DEVNODE for nivo " + about + "NULL DEVNODE returned"},
        {"parent", [](FakeTree& t) { t.parents.clear(); },
         "Failed to navigate to parent DEVNODE of nivo " + about + "0x0000000D"},
        {"parent's child",
         [](FakeTree& t) {
             // The sibling has to go too, or the walk would never ask for the hub's first child.
             t.nextSiblings.clear();
             t.firstChildren.erase(kHub);
         },
         "Failed to navigate to parent's child, of nivo " + about + "0x0000000D"},
        {"only child", [](FakeTree& t) { t.nextSiblings.clear(); },
         "Failed to navigate to sibling via parent DEVNODE of nivo " + about + "0x00000000"},
        {"hid node", [](FakeTree& t) { t.firstChildren.erase(kMonitorUsb); },
         "Failed to navigate to DEVNODE of HID associated with nivo " + about + "0x0000000D"},
        {"not a hid device", [](FakeTree& t) { t.firstChildren[kMonitorUsb] = kOther; },
         "Failed to find HID device path associated with nivo " + about +
             "Failed to find DEVINST for nivo's associated HID device"},
    };
    for (const Case& c : cases) {
        // Undoes the damage of the previous case, so each text comes from one fault alone.
        SetUp();
        c.breakIt(tree);
        EXPECT_EQ(WalkError(), c.text) << c.what;
    }
}

TEST_F(DeviceWalk, UnterminatedNamesAndDeviceStringsStayWithinTheirFields) {
    // Both fields are filled to the last character without a terminator: 64 for the name, 260 for
    // the device string. The failing locate step puts both into one text, where reading past a
    // field would show.
    std::memset(id.name, 'N', sizeof id.name);
    std::memset(g_answer.text, 'D', sizeof g_answer.text);
    g_answer.size = sizeof g_answer.text;
    tree.locateResult = CR_NO_SUCH_DEVNODE;
    EXPECT_EQ(WalkError(), "Failed to locate DEVNODE for nivo " + std::string(64, 'N') + " as device " +
                               std::string(260, 'D') + ": 0x0000000D");
}
