// Reading a device interface path as Windows announces it, e.g.
//   \\?\HID#VID_2F66&PID_2C80&MI_01#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}
// Pure text functions; the path is outside input and every read stays inside it.
#pragma once

#include <windows.h>

#include "classlib/String.h"

struct InterfaceIds {
    USHORT vendorId = 0;
    USHORT productId = 0;
    int interfaceNumber = 0;
};

// Vendor id ("vid_" and four hex digits), product id ("pid_", only after a vendor
// id) and interface number ("mi_" and two digits, only after both) from the part
// between the first and the second '#'; missing values are 0. False when the path
// has no second '#'.
bool ParseInterfaceIds(const CString& path, InterfaceIds& ids);

// The key that names one device in the watcher's records: the path cut before its
// last '{', lower-cased, at most kMaxPathKey characters.
constexpr int kMaxPathKey = 519;
CString PathKeyOf(const CString& path);

// The instance text between the last two '#' of a path; empty when there are fewer.
CString InstanceTextOf(const CString& path);
