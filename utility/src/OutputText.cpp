/*
 * Converts UTF-16 text to the ANSI code page one character at a time, so that a cut never splits a
 * character. Both writers pass capacity - 1 to NarrowPrefix, which leaves room for the terminator;
 * they differ in what they write when the text does not fit.
 */
#include "OutputText.h"

#include <algorithm>
#include <cstring>

namespace {

// The narrow bytes of one character (one or two UTF-16 units).
std::string NarrowCharacter(const wchar_t* units, int count) {
    char bytes[16];
    const int length = WideCharToMultiByte(CP_ACP, 0, units, count, bytes, sizeof(bytes), nullptr, nullptr);
    // A failed conversion still yields a visible character.
    return length > 0 ? std::string(bytes, static_cast<size_t>(length)) : std::string("?");
}

void Write(char* out, size_t capacity, const std::string& text) {
    if (!out || capacity == 0) return;
    const size_t length = std::min(text.size(), capacity - 1);
    memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

std::string NarrowPrefix(const CString& text, size_t maxBytes, bool& whole) {
    std::string result;
    whole = true;
    const wchar_t* units = text.GetString();
    const int count = text.GetLength();
    for (int i = 0; i < count;) {
        // A surrogate pair is converted as one character; an unpaired half goes alone.
        const int width = (IS_HIGH_SURROGATE(units[i]) && i + 1 < count && IS_LOW_SURROGATE(units[i + 1])) ? 2 : 1;
        const std::string character = NarrowCharacter(units + i, width);
        // With maxBytes 3 and two double-byte characters, the second would reach 4, so 2 bytes are
        // returned.
        if (result.size() + character.size() > maxBytes) {
            whole = false;
            break;
        }
        result += character;
        i += width;
    }
    return result;
}

void WriteTextCut(char* out, size_t capacity, const CString& text) {
    if (!out || capacity == 0) return;
    bool whole = false;
    Write(out, capacity, NarrowPrefix(text, capacity - 1, whole));
}

BOOL WriteTextWhole(char* out, size_t capacity, const CString& text) {
    if (!out || capacity == 0) return FALSE;
    bool whole = false;
    const std::string narrow = NarrowPrefix(text, capacity - 1, whole);
    // A shortened path could name another folder.
    Write(out, capacity, whole ? narrow : std::string());
    return whole;
}
