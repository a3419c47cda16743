// Device records: ids across refreshes, firmware versions, and the exported device
// info block byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceRecords.h"

namespace {

// The capitals matter: the lookup by path and the instance text are both checked against this path
// in lower case, while a record keeps the path as it was given.
const wchar_t kPathA[] = L"\\\\?\\HID#VID_2F66&PID_0C80&MI_01#7&2B3C&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kPathB[] = L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#7&aaaa&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const wchar_t kPathC[] = L"\\\\?\\hid#vid_2f66&pid_1080&mi_01#7&cccc&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Each type adds one to the slot at its distance from kFirstTouchType, so it must be a type the
// array covers. The count serves as a gate and not as a limit: CountsOf({102, 110}) counts one
// device of type 110, yet both devices of that type get records below.
TouchDeviceCounts CountsOf(std::initializer_list<int> types) {
    TouchDeviceCounts counts{};
    for (int type : types) ++counts[type - touchdev::kFirstTouchType];
    return counts;
}

// The ids come out in record order, so comparing the list checks the numbering and the order
// together.
std::vector<WORD> IdsOf(const CDeviceRecords& records) {
    std::vector<WORD> ids;
    for (size_t i = 0; i < records.Count(); ++i) ids.push_back(records.At(i)->id);
    return ids;
}

}  // namespace

TEST(DeviceRecords, RecordsAreMadeTypeByTypeAndNumberedOnFromRefreshToRefresh) {
    // The list order differs from the type order on purpose: 110, 102, 110. The last entry, type
    // 202, has no count in this test and so never gets a record.
    const std::vector<CWatchedDevice> devices = {
        {kPathA, 110, 1, 0x10800101}, {kPathB, 102, 1, 0x2C802223}, {kPathC, 110, 1, 0x10800101},
        {L"\\\\?\\hid#vid_17e9&pid_401e#1&2#{x}", 202, 1, 0},
    };
    CDeviceRecords records;
    records.CreateFrom(devices, CountsOf({102, 110}));
    ASSERT_EQ(records.Count(), 3u);
    EXPECT_EQ(IdsOf(records), (std::vector<WORD>{0xF000, 0xF001, 0xF002}));
    // Type 102 first, then the two of type 110 in list order.
    EXPECT_EQ(records.At(0)->path, kPathB);
    EXPECT_EQ(records.At(1)->path, kPathA);
    EXPECT_EQ(records.At(2)->path, kPathC);
    EXPECT_EQ(records.At(1)->type, 110);
    EXPECT_EQ(records.At(1)->hardwarePosition, -1);

    // The same devices get new ids, from the last id plus 1.
    records.CreateFrom(devices, CountsOf({102, 110}));
    // The first refresh ended at 0xF002, so the second begins at 0xF003. An id from before a
    // refresh therefore does not name the same device afterwards.
    EXPECT_EQ(IdsOf(records), (std::vector<WORD>{0xF003, 0xF004, 0xF005}));

    // A type without a count makes no records; a refresh without records still moves
    // the base on by one.
    records.CreateFrom(devices, CountsOf({102}));
    EXPECT_EQ(IdsOf(records), (std::vector<WORD>{0xF006}));
    records.CreateFrom(devices, CountsOf({}));
    EXPECT_EQ(records.Count(), 0u);
    // The refresh before gave out 0xF006 and left the base at 0xF007; the empty one moved it to
    // 0xF008.
    EXPECT_EQ(records.NextIdBase(), 0xF008);

    // The base is the next id to give out, so no record has it yet.
    EXPECT_EQ(records.FindById(0xF008), nullptr);
    records.CreateFrom(devices, CountsOf({110}));
    ASSERT_NE(records.FindById(0xF009), nullptr);
    // The two devices of type 110 take 0xF008 and 0xF009 in list order, kPathA first.
    EXPECT_EQ(records.FindById(0xF009)->path, kPathC);
    // Paths match without regard to case.
    CString lower = kPathA;
    // Comparing the pointers proves that both lookups reach the same record, not merely an equal
    // one. MakeLower changes the string in place.
    EXPECT_EQ(records.FindByPath(lower.MakeLower()), records.FindById(0xF008));
}

TEST(DeviceRecords, IdsWrapAt16BitsWithoutEverGivingOutZero) {
    // Two devices are needed so that the numbering crosses the 16-bit limit within one refresh.
    const std::vector<CWatchedDevice> devices = {{kPathA, 101, 1, 0}, {kPathB, 101, 1, 0}};
    // A new object starts at 0xF000 and an empty refresh moves the base by one, so 4095 of them
    // bring it to 0xFFFF.
    CDeviceRecords records;
    while (records.NextIdBase() != 0xFFFF) records.CreateFrom({}, CountsOf({}));
    records.CreateFrom(devices, CountsOf({101}));
    // After 0xFFFF the 16-bit sum would be 0x0000; that value is skipped and the second record
    // gets 0x0001.
    EXPECT_EQ(IdsOf(records), (std::vector<WORD>{0xFFFF, 0x0001}));
    EXPECT_EQ(records.NextIdBase(), 0x0002);
    EXPECT_EQ(records.FindById(0), nullptr);
}

// The low 16 bits hold the version: 3 bits major, 4 bits minor, 4 bits of hundreds and 5 bits
// added to them. 0x2223 gives 1, 1, 1 and 3, so build 103; 0xFFFF gives 7, 15, 15 and 31, so build
// 1531. The high 16 bits name the model, which is why 0x2323 gives build 903 for 0x4050 but 103
// for 0x2C80 and 0x3480.
TEST(DeviceRecords, FirmwareVersionsDecodeFromTheHidVersionNumber) {
    struct Case {
        DWORD word;
        WORD major, minor, build;
    } const cases[] = {
        {0x2C802323, 1, 1, 103},  // read as 0x2223 on this model
        {0x34802323, 1, 1, 103},
        {0x40502323, 1, 1, 903},
        {0x2C802223, 1, 1, 103},
        {0x0C80FFFF, 7, 15, 1531},
        {0x0C800000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const FirmwareVersion v = DecodeFirmwareVersion(c.word);
        EXPECT_EQ(v.major, c.major) << std::hex << c.word;
        EXPECT_EQ(v.minor, c.minor) << std::hex << c.word;
        EXPECT_EQ(v.build, c.build) << std::hex << c.word;
    }
}

// The result is in lower case and leaves out the last hash and what follows it. A path without a
// hash gives an empty text.
TEST(DeviceRecords, HidInstanceTextRunsFromHidToTheLastHash) {
    struct Case {
        const wchar_t* path;
        const wchar_t* instance;
    } const cases[] = {
        {kPathA, L"hid#vid_2f66&pid_0c80&mi_01#7&2b3c&0&0000"},
        {L"\\\\?\\HID#A#B", L"hid#a"},
        {L"no hash at all", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(HidInstanceTextOf(c.path), c.instance) << c.path;
}

namespace {

// The expected 664-byte block, built field by field; untouched bytes stay 0xCC.
class CExpectedInfo {
public:
    // Filled starts from the same 0xCC bytes, so a write into padding or past a text's terminator
    // shows up as a difference.
    CExpectedInfo() : m_bytes(sizeof(PMR_TOUCH_DEVICE_INFO), 0xCC) {}
    void U16(size_t offset, uint16_t v) { std::memcpy(&m_bytes[offset], &v, 2); }
    void I32(size_t offset, int32_t v) { std::memcpy(&m_bytes[offset], &v, 4); }
    // The terminator is copied too, at two bytes a character. Nothing checks the bounds, so the
    // text must fit behind its offset.
    void Text(size_t offset, const std::wstring& text) {
        std::memcpy(&m_bytes[offset], text.c_str(), (text.size() + 1) * 2);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> Filled(const DeviceRecord& record) {
    std::vector<uint8_t> bytes(sizeof(PMR_TOUCH_DEVICE_INFO), 0xCC);
    FillDeviceInfo(record, *reinterpret_cast<PMR_TOUCH_DEVICE_INFO*>(bytes.data()));
    return bytes;
}

}  // namespace

TEST(DeviceRecords, DeviceInfoIsWrittenByteForByte) {
    DeviceRecord record;
    record.id = 0xF00A;
    record.type = 109;
    record.path = kPathA;
    record.version = FirmwareVersion{1, 2, 903};
    record.adapterText = L"5&1a2b3c4d&0&2";
    record.displayName = L"\\\\.\\DISPLAY2";
    record.monitorRect = RECT{1024, 0, 1824, 480};

    // The offsets fix the layout callers rely on: texts of 20, 260 and 36 characters at 8, 48 and
    // 568, the rectangle at 640 and the version words from 656. Bytes 2 and 3 after the id and the
    // last two bytes are padding and stay 0xCC.
    CExpectedInfo expected;
    expected.U16(0, 0xF00A);
    expected.I32(4, 109);
    expected.Text(8, L"5&1a2b3c4d&0&2");
    expected.Text(48, L"hid#vid_2f66&pid_0c80&mi_01#7&2b3c&0&0000");
    expected.Text(568, L"\\\\.\\DISPLAY2");
    expected.I32(640, 1024);
    expected.I32(644, 0);
    expected.I32(648, 1824);
    expected.I32(652, 480);
    expected.U16(656, 1);
    expected.U16(658, 2);
    expected.U16(660, 903);
    EXPECT_EQ(Filled(record), expected.Bytes());
}

TEST(DeviceRecords, LongTextsAreCutToTheirFieldsAndTerminated) {
    DeviceRecord record;
    record.adapterText = CString(L'a', 30);
    record.displayName = CString(L'd', 50);
    // Up to the last hash this leaves 604 characters, still far more than the field of 260 holds.
    record.path = L"\\\\?\\hid#" + CString(L'p', 600) + L"#end";

    const std::vector<uint8_t> bytes = Filled(record);
    const auto& info = *reinterpret_cast<const PMR_TOUCH_DEVICE_INFO*>(bytes.data());
    // Reading up to the terminator shows the cut: each field keeps one character less than its
    // size, here 19 of 20.
    EXPECT_EQ(std::wstring(info.adapterText), std::wstring(19, L'a'));
    EXPECT_EQ(std::wstring(info.hidInstance), L"hid#" + std::wstring(255, L'p'));
    EXPECT_EQ(std::wstring(info.displayName), std::wstring(35, L'd'));
    // The fields after each text are intact.
    EXPECT_EQ(info.monitorRect.left, 0);
    EXPECT_EQ(info.firmwareMajor, 0);
    // Byte 662 is the first after the build number, so the version words were not written too
    // wide.
    EXPECT_EQ(bytes[662], 0xCC);
}
