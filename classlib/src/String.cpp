/*
 * Converts text between the ANSI code page and UTF-16 in two passes: the first call measures the
 * result, the second fills a string of that size.
 */
#include "classlib/String.h"

namespace classlib_detail {

std::wstring WidenAnsi(const char* text, size_t length) {
    if (!text || length == 0) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    // A failed measurement gives 0 and ends as an empty string, the same as null or empty input.
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &out[0], n);
    return out;
}

std::string NarrowAnsi(const wchar_t* text, size_t length) {
    if (!text || length == 0) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace classlib_detail
