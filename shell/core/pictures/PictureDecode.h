// Decoding pictures only within the bounds their facts allow (PictureFacts.h). A
// file is read whole first and the decoder works on a copy of the bytes that were
// checked, never on the file again: the file cannot change between the check and
// the decoding, and a decoded picture keeps no file open.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/PictureFacts.h"

// No picture within the bounds needs more bytes than its pixels at four bytes each,
// plus room for what files carry beside them.
constexpr size_t kMaxPictureFileBytes = static_cast<size_t>(kMaxDecodedPixels) * 4 + 1024 * 1024;

enum class PictureFileStatus {
    ok,
    notFound,
    unreadable,  // cannot be opened or read, or empty
    tooLarge,    // longer than kMaxPictureFileBytes
    stopped,     // the caller's stop flag was set during the reading
};

// Reads the whole file into bytes, piece by piece (readers share every access, so a
// writer can still replace the file). stop, when given, is looked at after each piece.
// On any failure the bytes are left empty.
PictureFileStatus ReadPictureFile(LPCWSTR path, std::vector<uint8_t>& bytes, const volatile LONG* stop = nullptr);

// The picture the bytes hold, decoded by GDI+ from a copy of them that the bitmap
// keeps; null when they are no picture whose sizes could all be read, when those
// sizes are beyond the bounds, when the decoder fails, or when it reports a size
// larger than the one checked. facts, when given, receives what the bytes tell.
std::unique_ptr<Gdiplus::Bitmap> DecodeBoundedPicture(const uint8_t* data, size_t size, PictureFacts* facts = nullptr);
// The same for a file.
std::unique_ptr<Gdiplus::Bitmap> LoadBoundedPicture(LPCWSTR path, PictureFacts* facts = nullptr);
