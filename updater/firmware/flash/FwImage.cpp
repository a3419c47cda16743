/*
 * Reads a firmware file into a fixed buffer of the largest image size and derives its block
 * layout. The path test and the load share one length check, so they accept the same sizes. A load
 * clears first, so a failed one leaves a zero layout.
 */
#include "flash/FwImage.h"

#include "classlib/File.h"

namespace {

bool IsFlashableLength(LONGLONG length) { return length > 0 && length <= kFwMaxImageBytes; }

}  // namespace

bool CFwImage::IsFlashableFile(const WCHAR* path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!path || !*path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    const LONGLONG length = static_cast<LONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return IsFlashableLength(length);
}

void CFwImage::Clear() {
    m_layout = FwImageLayout();
    m_bytes.fill(0xFF);
}

bool CFwImage::Load(const WCHAR* path) {
    Clear();
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
    const LONGLONG length = file.GetLength();
    if (!IsFlashableLength(length)) return false;
    UINT total = 0;
    while (total < length) {
        // A read may return less than asked, so it repeats; 0 means the file ended early.
        const UINT read = file.Read(m_bytes.data() + total, static_cast<UINT>(length) - total);
        if (read == 0) break;
        total += read;
    }
    if (total != length) {
        Clear();
        return false;
    }
    m_layout = FwLayoutForLength(static_cast<DWORD>(length));
    return true;
}
