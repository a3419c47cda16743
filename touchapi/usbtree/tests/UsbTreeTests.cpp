// The USB tree object against the Wirelet.dll stand-in, which fills the tree with the
// topology each case writes into the environment.
#include "usbtree/PalmoraHardware.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireletStandin.h"
#include "usbtree/WireletTypes.h"

namespace {

// What one connection entry must hold. The hub is compared by text because the entry itself only
// has a tree item as its key, and that handle is not known beforehand.
struct ExpectedEntry {
    const wchar_t* hubText;  // text of the common parent's node
    const wchar_t* adapterText;
    const wchar_t* touchText;
    USHORT adapterProductId;
    USHORT touchProductId;
    const wchar_t* siblingText;
};

// One tree and the entries a refresh must find in it, in tree order. An empty list means that the
// tree must give no pair.
struct WalkCase {
    const char* name;
    const wchar_t* topology;
    std::vector<ExpectedEntry> entries;
};

// Each topology line is one tree item, indented two spaces per level, and a lone "-" is an item
// without a record. In the first case HUB1 has an adapter (class=3) and a touch controller
// (class=1) below it, which gives one entry with ids 0x4050 and 0x2C80. Items with role=5 carry
// their own ids, while those with role=6 take them from the parent: the composite's 7000 becomes
// the product id of T5. From "touch controller of another vendor" on, each tree lacks one thing
// that a pair needs, so no entry is expected.
const WalkCase kWalkCases[] = {
    {"adapter and touch controller under one hub",
     L"hub class=4 role=2 text=HUB1\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050 text=USB\\VID_17E9&PID_4050\\A1\n"
     L"  touch class=1 role=5 vid=2F66 pid=2C80 text=HID\\VID_2F66&PID_2C80&MI_01\\T1\n",
     {{L"HUB1", L"USB\\VID_17E9&PID_4050\\A1", L"HID\\VID_2F66&PID_2C80&MI_01\\T1", 0x4050, 0x2C80, L""}}},
    {"a hub by role, touch controller first",
     L"port class=0 role=3 text=PORT\n"
     L"  touch class=1 role=5 vid=2F66 pid=31C2 text=T2\n"
     L"  adapter class=3 role=5 vid=17E9 pid=401C text=A2\n",
     {{L"PORT", L"A2", L"T2", 0x401C, 0x31C2, L""}}},
    {"adapter taking ids and text from its parent, with the device beside it",
     L"hub class=4 text=HUB\n"
     L"  dl class=1 role=5 vid=17E9 pid=401E text=USB\\VID_17E9&PID_401E\\P1\n"
     L"    adapter class=3 role=6 text=not-this\n"
     L"    monitor class=1 role=5 vid=17E9 pid=FFFF text=HID\\VID_17E9&PID_FFFF\\M1\n"
     L"  touch class=1 role=5 vid=2F66 pid=3480 text=T3\n",
     {{L"HUB", L"USB\\VID_17E9&PID_401E\\P1", L"T3", 0x401E, 0x3480, L"HID\\VID_17E9&PID_FFFF\\M1"}}},
    {"the item beside a parent-id adapter is no device: no sibling text",
     L"hub class=4 text=HUB\n"
     L"  dl class=0 role=5 vid=17E9 pid=4020 text=P2\n"
     L"    adapter class=3 role=6\n"
     L"    other class=2 role=5 text=X\n"
     L"  touch class=1 role=5 vid=2F66 pid=2CC0 text=T4\n",
     {{L"HUB", L"P2", L"T4", 0x4020, 0x2CC0, L""}}},
    {"touch controller taking its ids from its parent",
     L"hub class=4 text=HUB\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050 text=A5\n"
     L"  composite class=0 role=5 vid=2F66 pid=7000 text=C5\n"
     L"    touch class=1 role=6 text=T5\n",
     {{L"HUB", L"A5", L"T5", 0x4050, 0x7000, L""}}},
    {"the nearest hub is the common parent; items without a record are passed through",
     L"root class=4 text=ROOT\n"
     L"  inner class=4 text=INNER\n"
     L"    -\n"
     L"      adapter class=3 role=5 vid=17E9 pid=4050 text=A6\n"
     L"    touch class=1 role=5 vid=2F66 pid=0C80 text=T6\n",
     {{L"INNER", L"A6", L"T6", 0x4050, 0x0C80, L""}}},
    {"two monitors, in tree order, after climbing out of deep branches",
     L"hubA class=4 text=HUBA\n"
     L"  sub class=0 text=S\n"
     L"    subsub class=0 text=SS\n"
     L"      adapter class=3 role=5 vid=17E9 pid=4050 text=A7\n"
     L"  touch class=1 role=5 vid=2F66 pid=1080 text=T7\n"
     L"hubB class=4 text=HUBB\n"
     L"  adapter class=3 role=5 vid=17E9 pid=401C text=A8\n"
     L"  touch class=1 role=5 vid=2F66 pid=3480 text=T8\n",
     {{L"HUBA", L"A7", L"T7", 0x4050, 0x1080, L""}, {L"HUBB", L"A8", L"T8", 0x401C, 0x3480, L""}}},
    {"touch controller of another vendor", L"hub class=4\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050 text=A\n"
     L"  touch class=1 role=5 vid=2F67 pid=2C80 text=T\n", {}},
    {"product id that is no touch controller", L"hub class=4\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050 text=A\n"
     L"  touch class=1 role=5 vid=2F66 pid=5400 text=T\n", {}},
    {"touch controller whose role gives no text", L"hub class=4\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050 text=A\n"
     L"  touch class=1 role=4 vid=2F66 pid=2C80 text=T\n", {}},
    {"adapter without a descriptor", L"hub class=4\n"
     L"  adapter class=3 role=5 text=A\n"
     L"  touch class=1 role=5 vid=2F66 pid=2C80 text=T\n", {}},
    {"adapter without a hub above it",
     L"adapter class=3 role=5 vid=17E9 pid=4050 text=A\n"
     L"hub class=4\n"
     L"  touch class=1 role=5 vid=2F66 pid=2C80 text=T\n", {}},
    {"adapter and touch controller under different hubs",
     L"hub1 class=4\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050 text=A\n"
     L"hub2 class=4\n"
     L"  touch class=1 role=5 vid=2F66 pid=2C80 text=T\n", {}},
    {"adapter with empty text", L"hub class=4\n"
     L"  adapter class=3 role=5 vid=17E9 pid=4050\n"
     L"  touch class=1 role=5 vid=2F66 pid=2C80 text=T\n", {}},
    {"empty tree", L"", {}},
};

// Reads an item's text from the node record behind its lParam, not from the item's label. An item
// without a record and a node without text both give an empty string, so a failed lookup shows up
// as a text mismatch in the caller.
CString NodeTextOf(HWND tree, HTREEITEM item) {
    TVITEMW tvi = {};
    tvi.mask = TVIF_HANDLE | TVIF_PARAM;
    tvi.hItem = item;
    if (!TreeView_GetItem(tree, &tvi) || !tvi.lParam) return CString();
    const auto* node = reinterpret_cast<const WireletNode*>(tvi.lParam);
    return node->text ? CString(node->text) : CString();
}

class UsbTreeTest : public testing::Test {
protected:
    void SetUp() override {
        // Our own reference keeps the stand-in (and its call record) loaded between objects.
        m_standin = LoadLibraryW(Cdll::ModuleFolder() + L"Wirelet.dll");
        ASSERT_NE(nullptr, m_standin);
        m_getCalls = reinterpret_cast<WireletStandinGetCallsFn>(GetProcAddress(m_standin, WIRELET_STANDIN_GET_CALLS));
        // Calls() uses this pointer without a check, so a library lacking the export must end the
        // test here.
        ASSERT_NE(nullptr, m_getCalls);
    }
    void TearDown() override {
        // A null value deletes the variable, so the next test does not inherit this topology.
        SetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_VARIABLE, nullptr);
        // TearDown also runs after a failed SetUp, where the handle can still be null.
        if (m_standin) FreeLibrary(m_standin);
    }
    // Returns a copy of the counts at this moment, so a test can keep one and compare it with a
    // later one.
    WireletStandinCalls Calls() const {
        WireletStandinCalls calls = {};
        m_getCalls(&calls);
        return calls;
    }
    static void SetTopology(const wchar_t* topology) {
        SetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_VARIABLE, topology);
    }

    HMODULE m_standin = nullptr;
    WireletStandinGetCallsFn m_getCalls = nullptr;
};

// One object goes through all the trees in turn, so each case also shows that a refresh keeps
// nothing from the tree before it.
TEST_F(UsbTreeTest, WalkFindsAdapterAndTouchControllerPairs) {
    CPalmoraHardware hardware;
    ASSERT_TRUE(hardware.Create());
    ASSERT_TRUE(hardware.HasTreeLibrary());
    for (const WalkCase& c : kWalkCases) {
        SCOPED_TRACE(c.name);
        SetTopology(c.topology);
        const int count = hardware.Refresh();
        // Ends the test on a wrong count, because the loop below indexes the found entries by the
        // expected number.
        ASSERT_EQ(c.entries.size(), static_cast<size_t>(count));
        ASSERT_EQ(count, hardware.GetEntryCount());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const ExpectedEntry& want = c.entries[i];
            const CConnectionEntry& got = hardware.GetEntries()[i];
            // The key is looked up in the live tree, so this has to happen before the next refresh
            // rebuilds the items.
            EXPECT_STREQ(want.hubText, NodeTextOf(hardware.GetTreeWindow(), got.key));
            EXPECT_STREQ(want.adapterText, got.adapterText);
            EXPECT_STREQ(want.touchText, got.touchText);
            EXPECT_EQ(want.adapterProductId, got.adapterProductId);
            EXPECT_EQ(want.touchProductId, got.touchProductId);
            EXPECT_STREQ(want.siblingText, got.siblingText);
        }
    }
}

// Follows the library calls over one object's life: Create leads to one init with 0, 1 and the
// tree window, each Refresh to a refresh call, and the destructor to one uninit.
TEST_F(UsbTreeTest, TreeLibraryIsToldItsTreeAndReleasedAtTheEnd) {
    const WireletStandinCalls before = Calls();
    // Declared outside the block so that the handle can still be tested once the object is gone.
    HWND tree = nullptr;
    {
        CPalmoraHardware hardware;
        ASSERT_TRUE(hardware.Create());
        tree = hardware.GetTreeWindow();
        ASSERT_TRUE(IsWindow(tree));
        EXPECT_EQ(CPalmoraHardware::kTreeControlId, GetDlgCtrlID(tree));
        EXPECT_FALSE(IsWindowVisible(tree));
        const WireletStandinCalls created = Calls();
        EXPECT_EQ(before.initCount + 1, created.initCount);
        EXPECT_EQ(0, created.lastInitFirst);
        EXPECT_EQ(1, created.lastInitSecond);
        EXPECT_EQ(tree, created.lastInitTree);
        EXPECT_EQ(before.refreshCount, created.refreshCount);  // nothing read yet

        // This tree holds one pair, so both refreshes must return 1; one that added to the last
        // result would return 2.
        SetTopology(kWalkCases[0].topology);
        EXPECT_EQ(1, hardware.Refresh());
        EXPECT_EQ(before.refreshCount + 1, Calls().refreshCount);
        // A second refresh starts over rather than adding to the last one.
        EXPECT_EQ(1, hardware.Refresh());
        EXPECT_EQ(1, hardware.GetEntryCount());
    }
    // The object was destroyed at the end of the block. The counts can still be read because the
    // fixture holds its own reference to the library.
    EXPECT_EQ(before.uninitCount + 1, Calls().uninitCount);
    EXPECT_FALSE(IsWindow(tree));
}

}  // namespace
