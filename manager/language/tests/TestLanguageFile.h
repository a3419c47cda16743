// Writes small language files for the tests: records of id, byte length and text.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

// Builds the whole file in memory, with the records back to back in the given order and no header
// or count, then writes it at once.
inline void WriteLanguageFile(LPCWSTR path, const std::vector<std::pair<UINT, std::wstring>>& records) {
    std::vector<BYTE> bytes;
    auto put32 = [&bytes](UINT value) {
        // Low byte first: 901 (0x385) becomes 85 03 00 00.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(value >> shift));
    };
    for (const auto& record : records) {
        const std::wstring& text = record.second;
        // Counts bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
        const UINT length = static_cast<UINT>((text.size() + 1) * sizeof(wchar_t));
        put32(record.first);
        put32(length);
        const BYTE* raw = reinterpret_cast<const BYTE*>(text.c_str());
        bytes.insert(bytes.end(), raw, raw + length);
    }
    CTempFolder::WriteBytes(path, bytes.data(), bytes.size());
}
