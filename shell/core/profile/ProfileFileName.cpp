/*
 * Turns a device's text into a single file name component, first replacing characters, then
 * checking the result against reserved names. For example, "\\.\DISPLAY1" becomes
 * "____DISPLAY1.xml".
 */
#include "profile/ProfileFileName.h"

namespace {

bool IsSafeFileNameChar(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
}

// "NUL.xml" still names the null device, and so on for the other DOS device names.
bool IsReservedDeviceName(const CString& name) {
    static const wchar_t* const kReserved[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (const wchar_t* reserved : kReserved)
        if (name.CompareNoCase(reserved) == 0) return true;
    // Matches COM1 to COM9 and LPT1 to LPT9 in any case; "COM10" has five characters and passes.
    if (name.GetLength() == 4 && name[3] >= L'1' && name[3] <= L'9') {
        const CString stem = name.Left(3);
        return stem.CompareNoCase(L"COM") == 0 || stem.CompareNoCase(L"LPT") == 0;
    }
    return false;
}

}  // namespace

CString MakeProfileFileName(LPCWSTR deviceName) {
    CString name(deviceName);
    if (name.IsEmpty()) return CString(L"nodev.xml");
    for (int i = 0; i < name.GetLength(); ++i)
        if (!IsSafeFileNameChar(name[i])) name.SetAt(i, L'_');
    // Tested before the extension is added, as the comparison needs the bare name: "nul" becomes
    // "_nul.xml".
    if (IsReservedDeviceName(name)) name.Insert(0, L'_');
    return name + L".xml";
}
