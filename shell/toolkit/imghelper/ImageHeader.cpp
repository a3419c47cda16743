/*
 * Finds a picture's size, and a JPEG's Exif orientation, in its first bytes without decoding
 * pixels, and checks that size against the decoding limits. ReadImageHeader passes the start of a
 * file to ParseImageHeader, which chooses the format by signature. JPEG segments and PNG chunks
 * are walked until the size turns up, while GIF and BMP keep it at fixed offsets. Data that ends
 * before its size fields stays unrecognised, which IsDecodableSize lets through.
 */
#include "imghelper/ImageHeader.h"

#include <cstring>
#include <vector>

namespace {

// Headers and Exif data lie near the start; a bounded read keeps big files cheap.
constexpr DWORD kHeaderReadBytes = 256 * 1024;

// These readers work byte by byte, so alignment and the machine's byte order do not matter. They
// check no bounds; the callers do that first.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) { return (static_cast<uint32_t>(Be16(p)) << 16) | Be16(p + 2); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }

// Orientation from an APP1 segment's data (after its length field); 0 when none.
int ExifOrientation(const uint8_t* data, size_t size) {
    // Six identifier bytes and the eight-byte TIFF header must be present before the fields below
    // are read.
    if (size < 6 + 8 || memcmp(data, "Exif\0", 5) != 0 || data[5] != 0) return 0;
    const uint8_t* tiff = data + 6;
    // Offsets inside Exif data count from the TIFF header, not from the segment, so the size is
    // reduced to match.
    const size_t tiffSize = size - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    auto u16 = [&](size_t at) { return big ? Be16(tiff + at) : Le16(tiff + at); };
    auto u32 = [&](size_t at) { return big ? Be32(tiff + at) : Le32(tiff + at); };
    if (u16(2) != 42) return 0;
    const size_t ifd = u32(4);
    if (ifd + 2 > tiffSize) return 0;
    const size_t count = u16(ifd);
    for (size_t i = 0; i < count; ++i) {
        // An entry takes 12 bytes after the two-byte count, with its value at offset 8. For a
        // directory at 8 the entries start at 10, 22, 34.
        const size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > tiffSize) return 0;
        if (u16(entry) == 0x0112) {
            const int value = u16(entry + 8);
            // A stored 0 becomes 1, because 0 tells the caller that there is no orientation.
            return value == 0 ? 1 : value;
        }
    }
    return 0;
}

ImageHeaderInfo ParseJpeg(const uint8_t* data, size_t size) {
    ImageHeaderInfo info;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return info;
        const uint8_t marker = data[at + 1];
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        const size_t length = Be16(data + at + 2);
        if (length < 2) return info;
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2;
        // An Exif segment cut off by the end of the data is not searched, but the walk goes on.
        const bool inside = at + 2 + length <= size;
        if (marker == 0xE1 && inside) {
            const int orientation = ExifOrientation(body, bodySize);
            if (orientation) info.orientation = orientation;
        }
        // The excluded codes in this range are Huffman tables (C4), a reserved code (C8) and
        // arithmetic coding settings (CC), none of which carries a size.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (bodySize < 5 || at + 4 + 5 > size) return info;
            info.height = Be16(body + 1);
            info.width = Be16(body + 3);
            info.recognised = true;
            return info;
        }
        at += 2 + length;
    }
    return info;
}

ImageHeaderInfo ParsePng(const uint8_t* data, size_t size) {
    ImageHeaderInfo info;
    // Chunks start after the eight-byte signature. With IHDR first, width lies at 16 and height at
    // 20, so 24 bytes are enough.
    size_t at = 8;
    while (at + 8 <= size) {
        const uint32_t length = Be32(data + at);
        if (memcmp(data + at + 4, "IHDR", 4) == 0) {
            if (at + 16 > size) return info;
            info.width = static_cast<int>(Be32(data + at + 8));
            info.height = static_cast<int>(Be32(data + at + 12));
            info.recognised = true;
            return info;
        }
        if (length > size) return info;
        // Length, type and checksum add 12 bytes to the chunk's data.
        at += 12 + length;
    }
    return info;
}

}  // namespace

ImageHeaderInfo ParseImageHeader(const uint8_t* data, size_t size) {
    ImageHeaderInfo info;
    // Six bytes cover the longest signature compared below.
    if (!data || size < 6) return info;
    if (data[0] == 0xFF && data[1] == 0xD8) return ParseJpeg(data, size);
    if (data[0] == 0x89 && memcmp(data + 1, "PNG", 3) == 0) return ParsePng(data, size);
    if (memcmp(data, "GIF89a", 6) == 0 && size >= 10) {
        info.width = Le16(data + 6);
        info.height = Le16(data + 8);
        info.recognised = true;
    } else if (data[0] == 'B' && data[1] == 'M' && size >= 26) {
        // Both fields are signed: a top-down bitmap stores a negative height, which is why
        // IsDecodableSize works with magnitudes.
        info.width = static_cast<int32_t>(Le32(data + 18));
        info.height = static_cast<int32_t>(Le32(data + 22));
        info.recognised = true;
    }
    return info;
}

ImageHeaderInfo ReadImageHeader(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<uint8_t> bytes(kHeaderReadBytes);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), kHeaderReadBytes, &read, nullptr);
    CloseHandle(file);
    if (!ok) return {};
    return ParseImageHeader(bytes.data(), read);
}

bool IsDecodableSize(const ImageHeaderInfo& header) {
    if (!header.recognised) return true;
    // Widened before the sign is changed, since the lowest int has no positive counterpart.
    const long long width = header.width < 0 ? -static_cast<long long>(header.width) : header.width;
    const long long height = header.height < 0 ? -static_cast<long long>(header.height) : header.height;
    // Sides and area are separate limits: 8192x8192 just passes, while 32767x32767 has permitted
    // sides but too many pixels.
    return width <= kMaxDecodedSide && height <= kMaxDecodedSide && width * height <= kMaxDecodedPixels;
}
