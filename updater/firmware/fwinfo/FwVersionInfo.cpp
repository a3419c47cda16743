/*
 * Converts firmware versions between the device's packed word and the server's text, and builds
 * the keys and names that go with them. FwVersionText and FwTargetVersion are inverses for texts
 * of exactly eight characters whose fields fit. No state is kept.
 */
#include "fwinfo/FwVersionInfo.h"

#include <cwctype>

FwVersionParts SplitFwVersion(WORD version) {
    // For 0x6485 the shifts and masks give 3, 2, 4 and 5.
    return {(version >> 13) & 0x7, (version >> 9) & 0xF, (version >> 5) & 0xF, version & 0x1F};
}

CString FwVersionText(WORD version) {
    const FwVersionParts p = SplitFwVersion(version);
    CString text;
    text.Format(L"%d.%.2d%.2d%.2d", p.major, p.a, p.b, p.c);
    return text;
}

WORD CorrectReportedVersion(WORD productId, WORD version) {
    // Both the product and the version must match; any other pair passes unchanged.
    if ((productId == 0x2C80 || productId == 0x3480) && version == 0x2323) return 0x2223;
    return version;
}

CString FwProductKey(LPCWSTR edition, WORD idOrBootVersion) {
    CString key(edition ? edition : L"");
    if (key.CompareNoCase(L"COMMON") == 0) key = L"RELEASE";
    CString suffix;
    suffix.Format(L"_%.4X", idOrBootVersion);
    return key + suffix;
}

bool ReadBootLoaderVersion(const BYTE* packet8, WORD* version) {
    if (!packet8 || packet8[0] != 0xF9 || packet8[1] != 0x01) return false;
    // The low byte comes first: 0x80, 0x0C gives 0x0C80.
    WORD value = static_cast<WORD>(packet8[2] | (packet8[3] << 8));
    if (value == 145) value = 3200;
    *version = value;
    return true;
}

namespace {

bool TwoDigits(LPCWSTR text, int* value) {
    if (!iswdigit(text[0]) || !iswdigit(text[1])) return false;
    *value = (text[0] - L'0') * 10 + (text[1] - L'0');
    return true;
}

}  // namespace

bool FwTargetVersion(LPCWSTR itemVersion, WORD* target) {
    // The length test runs before any indexing and guarantees the six characters that TwoDigits
    // reads; characters after the eighth are ignored.
    if (!itemVersion || wcslen(itemVersion) < 8 || !iswdigit(itemVersion[0]) || itemVersion[1] != L'.') return false;
    const int major = itemVersion[0] - L'0';
    int a = 0, b = 0, c = 0;
    if (!TwoDigits(itemVersion + 2, &a) || !TwoDigits(itemVersion + 4, &b) || !TwoDigits(itemVersion + 6, &c))
        return false;
    // A field too wide for its bits would flash a version other than the one offered.
    if (major > 7 || a > 15 || b > 15 || c > 31) return false;
    *target = static_cast<WORD>(major << 13 | a << 9 | b << 5 | c);
    return true;
}

CString FwDisplayVersion(LPCWSTR itemVersion) {
    CString text(itemVersion ? itemVersion : L"");
    if (text.GetLength() <= 4) return text;
    return text.Left(text.GetLength() - 4) + L"." + text.Right(4);
}

CString FwProductName(LPCWSTR displayText) {
    CString name(displayText ? displayText : L"");
    // Each search works on what the previous cut left, so the name ends before the earliest marker
    // whatever their order in the text.
    for (const wchar_t* cut : {L"EVALUATION", L"TEST", L"Retail"}) {
        const int at = name.Find(cut);
        if (at >= 0) name = name.Left(at);
    }
    name.Replace(L'_', L' ');
    // Must follow the replacement, so that an underscore left before a marker goes too:
    // "Palmora_Ivy_" ends as "Palmora Ivy".
    name.TrimRight();
    return name;
}
