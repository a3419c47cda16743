/*
 * Checks how a firmware word becomes a device record, which products the listing leaves out, and
 * in what order the rest come. A scripted source replaces the device library: it replays fixed
 * words and paths and a chosen Open result, so EnumerateFwDevices runs without hardware. The list
 * cases compare indexes, which are positions in the script, so a wrong filter and a wrong order
 * both show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/FwDeviceList.h"

namespace {

struct ScriptedDevice {
    DWORD word;
    const wchar_t* path;
};

class ScriptedSource : public IFwDeviceSource {
public:
    // The default 3 is the Open result that counts as opened; the last test shows 0, 1, 2 and 4
    // being refused.
    explicit ScriptedSource(std::vector<ScriptedDevice> devices, int initResult = 3)
        : m_devices(std::move(devices)), m_initResult(initResult) {}
    int Open(HWND, UINT message) override {
        m_message = message;
        return m_initResult;
    }
    void Close() override {}
    int OpenedCount() override { return static_cast<int>(m_devices.size()); }
    DWORD FirmwareWord(int index) override { return m_devices[index].word; }
    CString DevicePath(int index) override { return m_devices[index].path; }
    UINT m_message = 0;

private:
    std::vector<ScriptedDevice> m_devices;
    int m_initResult;
};

std::vector<int> Indexes(const FwEnumeration& e) {
    std::vector<int> indexes;
    for (const FwDeviceRecord& r : e.records) indexes.push_back(r.index);
    return indexes;
}

TEST(FwDeviceList, RecordsCarryIdVersionAndPath) {
    // The high half of the word, 0x3480, is the product id; the low half, 0x2323, is the version,
    // which the record turns into 0x2223.
    const FwDeviceRecord r = MakeFwDeviceRecord(2, 0x34802323, L"\\\\?\\hid#vid_2f66&pid_3480&mi_01#1#{x}");
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(r.productId, 0x3480);
    EXPECT_EQ(r.version, 0x2223);  // the misreported version is corrected
    EXPECT_EQ(r.idText, L"3480");
    EXPECT_EQ(r.versionText, L"1.010103");
    EXPECT_FALSE(r.IsBootLoader());
    EXPECT_TRUE(MakeFwDeviceRecord(0, 0xFFFF0C80, L"p").IsBootLoader());
}

TEST(FwDeviceList, LeavesOutOldAndExcludedProductsAndPutsTheBootLoaderFirst) {
    ScriptedSource source({{0x2C800120, L"a"},
                           {0x00004100, L"old device"},
                           {0x31C20110, L"first-gen monitor"},
                           {0x71C50100, L"excluded family"},
                           {0x4C3F0100, L"excluded family 0x4C00"},
                           {0xFFFF0C80, L"boot"},
                           {0x3CC00130, L"c"}});
    const FwEnumeration e = EnumerateFwDevices(source, nullptr, 0x83E9);
    EXPECT_TRUE(e.opened);
    EXPECT_EQ(source.m_message, 0x83E9u);
    // The boot loader at 5 moves to the front; 0 and 6 keep their source order.
    EXPECT_EQ(Indexes(e), (std::vector<int>{5, 0, 6}));
}

TEST(FwDeviceList, ExcludedFamiliesAreMatchedOnTheirTenHighBits) {
    // 0x71FF & 0xFFC0 is 0x71C0, so it falls in that family, while 0x7200 starts the next one.
    // 0x31C2 is matched whole: 0x31C3 has the same ten high bits and stays listed.
    for (WORD id : {0x71C0, 0x71FF, 0x75C0, 0x49C0, 0x4DC0, 0x6C80, 0x70BF, 0x7480, 0x4880, 0x4C00, 0x4C80, 0x31C2})
        EXPECT_TRUE(IsExcludedFwProduct(id)) << std::hex << id;
    for (WORD id : {0x71BF, 0x7200, 0x2C80, 0x3480, 0x0C80, 0x31C3, 0x4CC0, 0xFFFF})
        EXPECT_FALSE(IsExcludedFwProduct(id)) << std::hex << id;
}

TEST(FwDeviceList, SelectedPathListsOnlyThatDeviceOrABootLoader) {
    // Upper case here and lower case in the source: the match must ignore case.
    const CString selected = L"\\\\?\\HID#VID_2F66&PID_3480&MI_01#B#{X}";
    ScriptedSource source({{0x2C800120, L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#a#{x}"},
                           {0x34800120, L"\\\\?\\hid#vid_2f66&pid_3480&mi_01#b#{x}"},
                           {0x3CC00130, L"\\\\?\\hid#vid_2f66&pid_3480&mi_01#b#{x}"}});
    EXPECT_EQ(Indexes(EnumerateFwDevices(source, nullptr, 1, &selected)), (std::vector<int>{1}));

    // While flashing, the device comes back as its boot loader under another path.
    ScriptedSource rebooted({{0x2C800120, L"other"}, {0xFFFF0C80, L"boot path"}, {0x34800120, L"\\\\?\\hid#vid_2f66&pid_3480&mi_01#b#{x}"}});
    // Index 2 is the selected device itself, yet the boot loader at 1 is listed alone.
    EXPECT_EQ(Indexes(EnumerateFwDevices(rebooted, nullptr, 1, &selected)), (std::vector<int>{1}));

    ScriptedSource gone({{0x2C800120, L"other"}});
    EXPECT_TRUE(EnumerateFwDevices(gone, nullptr, 1, &selected).records.empty());
}

TEST(FwDeviceList, NothingOpenedListsNothing) {
    // The scripted device would be listed after a result of 3, so the empty list comes from the
    // result alone.
    for (int result : {0, 1, 2, 4}) {
        ScriptedSource source({{0x2C800120, L"a"}}, result);
        const FwEnumeration e = EnumerateFwDevices(source, nullptr, 1);
        EXPECT_FALSE(e.opened) << result;
        EXPECT_TRUE(e.records.empty()) << result;
    }
}

}  // namespace
