/*
 * Finds the ids, the record key and the instance text of a device interface path by searching for
 * its '#' and '{' marks. No state is kept between calls, and a shortened path gives zeros or, for
 * the instance, empty text.
 */
#include "watcher/DevicePath.h"

namespace {

// Up to maxDigits hexadecimal digits of text from start; stops at the first other
// character.
unsigned HexAt(const CString& text, int start, int maxDigits) {
    unsigned value = 0;
    for (int i = start; i < text.GetLength() && i < start + maxDigits; ++i) {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else break;
        // With at most four digits for an id the value fits a USHORT: "2c80" gives 0x2C80.
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

bool ParseInterfaceIds(const CString& path, InterfaceIds& ids) {
    ids = InterfaceIds();
    const int first = path.Find(L'#');
    if (first < 0) return false;
    const int second = path.Find(L'#', first + 1);
    if (second < 0) return false;
    CString ids_text = path.Mid(first + 1, second - first - 1);
    // HexAt takes only lower-case letters and the searches below are lower-case too, so VID_ and
    // vid_ read alike.
    ids_text.MakeLower();

    const int vid = ids_text.Find(L"vid_");
    if (vid < 0) return true;
    ids.vendorId = static_cast<USHORT>(HexAt(ids_text, vid + 4, 4));
    const int pid = ids_text.Find(L"pid_");
    if (pid < 0) return true;
    ids.productId = static_cast<USHORT>(HexAt(ids_text, pid + 4, 4));
    const int mi = ids_text.Find(L"mi_");
    if (mi >= 0) ids.interfaceNumber = static_cast<int>(HexAt(ids_text, mi + 3, 2));
    return true;
}

CString PathKeyOf(const CString& path) {
    const int brace = path.ReverseFind(L'{');
    CString key = brace < 0 ? path : path.Left(brace);
    // Cut after the brace is removed, so the limit applies to the part that names the device.
    key = key.Left(kMaxPathKey);
    key.MakeLower();
    return key;
}

CString InstanceTextOf(const CString& path) {
    const int last = path.ReverseFind(L'#');
    if (last <= 0) return CString();
    const int before = path.Left(last).ReverseFind(L'#');
    if (before < 0) return CString();
    return path.Mid(before + 1, last - before - 1);
}
