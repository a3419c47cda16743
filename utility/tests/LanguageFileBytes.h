// Language files for the tests: records of {32-bit id, 32-bit byte length, UTF-16 text
// with its terminator}.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

// Example: {2, "Two"} has length (3 + 1) * 2 = 8 and becomes 02 00 00 00, 08 00 00 00 and 8 bytes
// of text, 16 in all. Records keep their order and repeated ids are kept.
inline std::vector<BYTE> LanguageFileBytes(const std::vector<std::pair<UINT, std::wstring>>& records) {
    std::vector<BYTE> bytes;
    for (const auto& record : records) {
        const UINT length = static_cast<UINT>((record.second.size() + 1) * sizeof(wchar_t));
        // Both numbers are written lowest byte first.
        for (UINT value : {record.first, length})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
        const BYTE* text = reinterpret_cast<const BYTE*>(record.second.c_str());
        bytes.insert(bytes.end(), text, text + length);
    }
    return bytes;
}

inline void WriteLanguageFile(LPCWSTR path, const std::vector<std::pair<UINT, std::wstring>>& records) {
    const std::vector<BYTE> bytes = LanguageFileBytes(records);
    CTempFolder::WriteBytes(path, bytes.data(), bytes.size());
}
