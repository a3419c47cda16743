#include "pictures/PictureDecode.h"

#include <objidl.h>

#include <cstring>
#include <new>

namespace {

constexpr DWORD kReadPieceBytes = 1024 * 1024;

// Closes the handle it was given.
class CFileHandle {
public:
    explicit CFileHandle(HANDLE handle) : m_handle(handle) {}
    ~CFileHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// A stream over a copy of the bytes; the stream owns the copy and frees it with its
// last reference, which a bitmap decoded from it keeps as long as it needs it.
IStream* StreamOverCopy(const uint8_t* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(target, data, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

bool IsEndOfData(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

// The file's bytes from its start to its end, in pieces, however long it says it is:
// it may grow or shrink meanwhile, and the cap holds for what is actually read. A
// stop is looked at once each piece is in.
PictureFileStatus ReadPieces(HANDLE file, std::vector<uint8_t>& bytes, const volatile LONG* stop) {
    LARGE_INTEGER length = {};
    if (GetFileSizeEx(file, &length) && static_cast<unsigned long long>(length.QuadPart) > kMaxPictureFileBytes)
        return PictureFileStatus::tooLarge;
    try {
        // Room for the last piece's read too, so that it does not double the block.
        if (length.QuadPart > 0) bytes.reserve(static_cast<size_t>(length.QuadPart) + kReadPieceBytes);
        for (;;) {
            const size_t filled = bytes.size();
            if (filled > kMaxPictureFileBytes) return PictureFileStatus::tooLarge;
            bytes.resize(filled + kReadPieceBytes);
            DWORD read = 0;
            const BOOL ok = ReadFile(file, bytes.data() + filled, kReadPieceBytes, &read, nullptr);
            bytes.resize(filled + read);
            if (!ok && !IsEndOfData(GetLastError())) return PictureFileStatus::unreadable;
            if (stop && *stop) return PictureFileStatus::stopped;
            if (!ok || read == 0) break;
        }
    } catch (const std::bad_alloc&) {
        return PictureFileStatus::tooLarge;  // more than this process can hold now
    }
    if (bytes.size() > kMaxPictureFileBytes) return PictureFileStatus::tooLarge;
    return bytes.empty() ? PictureFileStatus::unreadable : PictureFileStatus::ok;
}

}  // namespace

PictureFileStatus ReadPictureFile(LPCWSTR path, std::vector<uint8_t>& bytes, const volatile LONG* stop) {
    bytes.clear();
    if (!path || !*path) return PictureFileStatus::notFound;
    CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PictureFileStatus::notFound
                                                                                : PictureFileStatus::unreadable;
    }
    const PictureFileStatus status = ReadPieces(file.Get(), bytes, stop);
    if (status != PictureFileStatus::ok) bytes.clear();
    return status;
}

std::unique_ptr<Gdiplus::Bitmap> DecodeBoundedPicture(const uint8_t* data, size_t size, PictureFacts* facts) {
    const PictureFacts told = ReadPictureFacts(data, size);
    if (facts) *facts = told;
    if (!IsDecodable(told)) return nullptr;
    IStream* stream = StreamOverCopy(data, size);
    if (!stream) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    // The decoder's own size, before anything draws the picture: never more than the
    // bytes told (decoders that read lazily have allocated no pixels yet).
    if (bitmap->GetWidth() > told.width || bitmap->GetHeight() > told.height) return nullptr;
    return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> LoadBoundedPicture(LPCWSTR path, PictureFacts* facts) {
    if (facts) *facts = PictureFacts();
    std::vector<uint8_t> bytes;
    if (ReadPictureFile(path, bytes) != PictureFileStatus::ok) return nullptr;
    return DecodeBoundedPicture(bytes.data(), bytes.size(), facts);
}
