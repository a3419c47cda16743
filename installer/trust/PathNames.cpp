/*
 * Leaves case mapping and the expansion of short names to the system.
 */
#include "PathNames.h"

#include <windows.h>

namespace installtrust {

std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Expands no short names: "C:\PROGRA~1" and "C:\Program Files" differ here.
bool SamePath(const std::wstring& a, const std::wstring& b) { return a.size() == b.size() && Upper(a) == Upper(b); }

std::wstring LongForm(const std::wstring& path) {
    std::wstring longForm(path.size() + MAX_PATH, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), &longForm[0], static_cast<DWORD>(longForm.size()));
    // A length not below the buffer's is the size needed, with no path written.
    if (length == 0 || length >= longForm.size()) return path;
    longForm.resize(length);
    return longForm;
}

}  // namespace installtrust
