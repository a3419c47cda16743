// The USB tree object where the tree library is missing: this program runs from a
// folder without Wirelet.dll.
#include "usbtree/PalmoraHardware.h"

#include <gtest/gtest.h>

namespace {

TEST(NoWirelet, RefreshFindsNothingEvenWithALibraryPlantedInTheCurrentFolder) {
    // The program's own folder must lack the library, or the rest would prove nothing.
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Cdll::ModuleFolder() + L"Wirelet.dll"));
    // A Wirelet.dll in the current folder must not be taken for the real one.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    const CString binFolder = Cdll::ModuleFolder() + L"..\\";
    // The folder above must hold a copy, since otherwise there would be nothing to load by
    // mistake.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(binFolder + L"Wirelet.dll"));
    ASSERT_TRUE(SetCurrentDirectoryW(binFolder));

    CPalmoraHardware hardware;
    ASSERT_TRUE(hardware.Create());
    EXPECT_FALSE(hardware.HasTreeLibrary());
    // Asks by bare module name, so a copy loaded from another folder would show up too.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Wirelet.dll"));
    EXPECT_EQ(0, hardware.Refresh());
    EXPECT_EQ(0, hardware.GetEntryCount());
    // The current folder belongs to the whole process, so it is put back for later tests.
    SetCurrentDirectoryW(previous);
}

TEST(NoWirelet, SingleDeviceFallbackByDeviceType) {
    struct Case {
        int type;
        bool hasRule;
        USHORT touchProductId;
        USHORT adapterProductId;
    };
    // The type alone picks both product ids: 101 gives touch controller 0x3480 with adapter
    // 0x401C, while 109 and 110 share one pair. Types without a rule must add no entry.
    const Case cases[] = {
        {101, true, 0x3480, 0x401C}, {102, true, 0x2C80, 0x401E}, {103, true, 0x30C0, 0x4021},
        {104, true, 0x2CC0, 0x4020}, {107, true, 0x4880, 0x0367}, {108, true, 0x4C00, 0x4050},
        {109, true, 0x0C80, 0x4050}, {110, true, 0x0C80, 0x4050},
        {105, false, 0, 0}, {106, false, 0, 0}, {111, false, 0, 0}, {112, false, 0, 0}, {113, false, 0, 0},
        {0, false, 0, 0}, {201, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPalmoraHardware hardware;
        ASSERT_TRUE(hardware.Create());
        ASSERT_EQ(0, hardware.Refresh());
        // The path names product 0C80 in each case, so an expected id such as 0x3480 for type 101
        // shows that the id comes from the type and not from the path.
        const CString path = L"\\\\?\\hid#vid_2f66&pid_0c80&mi_01#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
        EXPECT_EQ(c.hasRule, hardware.AddFallbackEntry(c.type, path));
        ASSERT_EQ(c.hasRule ? 1 : 0, hardware.GetEntryCount());
        if (!c.hasRule) continue;
        const CConnectionEntry& entry = hardware.GetEntries()[0];
        EXPECT_STREQ(path, entry.touchText);
        EXPECT_EQ(c.touchProductId, entry.touchProductId);
        EXPECT_EQ(c.adapterProductId, entry.adapterProductId);
        EXPECT_TRUE(entry.adapterText.IsEmpty());
        // The next refresh starts from the tree again.
        EXPECT_EQ(0, hardware.Refresh());
        EXPECT_EQ(0, hardware.GetEntryCount());
    }
}

}  // namespace
