#include "watcher/DevicePath.h"

#include <gtest/gtest.h>

namespace {

TEST(DevicePath, IdsFromTheFirstPathSegment) {
    struct Case {
        const wchar_t* path;
        bool parsed;
        USHORT vendorId;
        USHORT productId;
        int interfaceNumber;
    };
    const Case cases[] = {
        {L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", true, 0x2F66, 0x2C80, 1},
        {L"\\\\?\\HID#VID_2F66&PID_31C2#7&1A2B&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}", true, 0x2F66, 0x31C2, 0},
        {L"\\\\?\\USB#VID_17E9&PID_4050&MI_0A#5&3&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", true, 0x17E9, 0x4050, 10},
        // No product id without a vendor id; no interface without both.
        {L"\\\\?\\hid#pid_2c80&mi_01#x#", true, 0, 0, 0},
        {L"\\\\?\\hid#vid_2f66&mi_01#x#", true, 0x2F66, 0, 0},
        // Ids after the second '#' are not looked at.
        {L"\\\\?\\hid#something#vid_2f66&pid_2c80#", true, 0, 0, 0},
        // Digits stop at the segment's end and at the first non-hex character.
        {L"\\\\?\\hid#vid_2f#", true, 0x2F, 0, 0},
        {L"\\\\?\\hid#vid_2fz6&pid_12345#", true, 0x2F, 0x1234, 0},
        // Fewer than two '#': not a device interface path.
        {L"\\\\?\\hid#vid_2f66&pid_2c80&mi_01", false, 0, 0, 0},
        {L"no marks at all", false, 0, 0, 0},
        {L"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.path).GetString());
        InterfaceIds ids;
        EXPECT_EQ(c.parsed, ParseInterfaceIds(c.path, ids));
        EXPECT_EQ(c.vendorId, ids.vendorId);
        EXPECT_EQ(c.productId, ids.productId);
        EXPECT_EQ(c.interfaceNumber, ids.interfaceNumber);
    }
}

TEST(DevicePath, KeysAndInstanceTexts) {
    EXPECT_STREQ(L"\\\\?\\hid#vid_2f66&pid_4880#7&abc&0&0000#",
                 PathKeyOf(L"\\\\?\\HID#VID_2F66&PID_4880#7&ABC&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}"));
    EXPECT_STREQ(L"a{b", PathKeyOf(L"A{B{C"));  // cut before the last brace only
    EXPECT_STREQ(L"no brace", PathKeyOf(L"No Brace"));
    const CString longPath(L'x', 600);
    EXPECT_EQ(kMaxPathKey, PathKeyOf(longPath).GetLength());

    EXPECT_STREQ(L"5&1a&0&3", InstanceTextOf(L"\\\\?\\USB#VID_2F66&PID_4880#5&1a&0&3#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"));
    EXPECT_STREQ(L"", InstanceTextOf(L"a#b"));
    EXPECT_STREQ(L"", InstanceTextOf(L"#"));
    EXPECT_STREQ(L"", InstanceTextOf(L"ab##"));
}

}  // namespace
