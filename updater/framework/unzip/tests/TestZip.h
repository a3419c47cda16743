// Zip archives for the tests, written by hand with stored (uncompressed) entries, so
// a test can give any entry name, break a CRC or cut the archive short.
#pragma once

#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// One archive member. A name ending in "/" makes a folder entry; badCrc records a checksum that
// does not fit the data.
struct TestZipEntry {
    std::string name;
    std::string data;
    bool badCrc = false;
};

// Writes the low byte first, as zip requires: 0x04034b50 in 4 bytes becomes 50 4B 03 04.
inline void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Grows two strings in one pass: out takes each local header with its data, central the matching
// directory record. The directory follows the last entry, then the end record. An empty list gives
// the 22-byte end record alone.
inline std::string BuildTestZip(const std::vector<TestZipEntry>& entries) {
    std::string out, central;
    // Hours start at bit 11 and minutes at bit 5, giving 0x63C0; the date packs years since 1980
    // from bit 9, giving 0x50B1.
    const uint32_t dosTime = (12u << 11) | (30u << 5);        // 12:30:00
    const uint32_t dosDate = ((2020u - 1980u) << 9) | (5u << 5) | 17u;  // 2020-05-17
    for (const auto& e : entries) {
        uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        // XOR with a nonzero value is sure to change the CRC. Both headers get the same wrong
        // value, so the mismatch shows up against the data, not between headers.
        if (e.badCrc) crc ^= 0x5A5A5A5A;
        // Must be taken before the header is appended. The first entry is at 0; after a 5-letter
        // name and 10 data bytes the next is at 30 + 5 + 10 = 45.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t size = static_cast<uint32_t>(e.data.size());
        PutLe(out, 0x04034b50, 4);
        PutLe(out, 20, 2);
        PutLe(out, 0, 2);
        PutLe(out, 0, 2);  // stored
        PutLe(out, dosTime, 2);
        PutLe(out, dosDate, 2);
        PutLe(out, crc, 4);
        // Compressed and uncompressed size are equal because the data is stored.
        PutLe(out, size, 4);
        PutLe(out, size, 4);
        PutLe(out, static_cast<uint32_t>(e.name.size()), 2);
        PutLe(out, 0, 2);
        out += e.name;
        out += e.data;

        PutLe(central, 0x02014b50, 4);
        PutLe(central, 20, 2);
        PutLe(central, 20, 2);
        PutLe(central, 0, 2);
        PutLe(central, 0, 2);
        PutLe(central, dosTime, 2);
        PutLe(central, dosDate, 2);
        PutLe(central, crc, 4);
        PutLe(central, size, 4);
        PutLe(central, size, 4);
        PutLe(central, static_cast<uint32_t>(e.name.size()), 2);
        PutLe(central, 0, 2);
        PutLe(central, 0, 2);
        PutLe(central, 0, 2);
        PutLe(central, 0, 2);
        const bool folder = !e.name.empty() && e.name.back() == '/';
        // The folder attribute is what CUnzipper::ReadEntryInfo goes by, not the trailing slash.
        PutLe(central, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE, 4);
        PutLe(central, offset, 4);
        central += e.name;
    }
    // Taken before the directory is appended, so it marks where the directory begins; a reader
    // finds the entries through it.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 2);
    PutLe(out, 0, 2);
    PutLe(out, static_cast<uint32_t>(entries.size()), 2);
    PutLe(out, static_cast<uint32_t>(entries.size()), 2);
    PutLe(out, static_cast<uint32_t>(central.size()), 4);
    PutLe(out, centralOffset, 4);
    PutLe(out, 0, 2);
    return out;
}

inline bool WriteTestFile(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure too.
    return ok && written == content.size();
}

inline std::string ReadTestFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Lets a test tell a missing file from an empty one, which gives "".
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
    CloseHandle(file);
    return content;
}

// The names in a folder (not recursing), sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    // A folder that does not exist gives the same empty list as an empty one.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The search order depends on the file system, so sorting lets tests compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}
