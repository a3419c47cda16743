/*
 * Turns the bytes of a language file into numbered texts and answers them by number. Load reads
 * the file into memory and replaces m_records with what ParseUpdaterStringRecords makes of it;
 * GetString searches those records from the front and falls back to the string resources. Until a
 * Load has filled the records, GetString has the resources alone to answer from.
 */
#include "framework/strings/StringRSCHelper.h"

#include "classlib/Window.h"

namespace wizet {

namespace {

// Built byte by byte, so p needs no alignment. The cast comes before the shift to keep a high top
// byte out of int's sign bit. Bytes 98 00 00 00 (hex) give 152.
DWORD ReadLittleEndian32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

CStringA ToAnsi(const BYTE* utf16, size_t byteCount) {
    std::wstring text;
    // The i + 1 test drops an odd last byte, which a text cut short can leave.
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const wchar_t unit = static_cast<wchar_t>(utf16[i] | (utf16[i + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return CStringA(text.c_str());  // the class library converts with the ANSI code page
}

}  // namespace

std::vector<UpdaterStringRecord> ParseUpdaterStringRecords(const BYTE* bytes, size_t size) {
    std::vector<UpdaterStringRecord> records;
    size_t at = 0;
    // at never passes size, because each step adds at most what is left, so the unsigned
    // subtraction cannot wrap.
    while (bytes && size - at >= 8) {
        const int id = static_cast<int>(ReadLittleEndian32(bytes + at));
        const DWORD length = ReadLittleEndian32(bytes + at + 4);
        at += 8;
        if (length == 0 || length > CStringRSCHelper::kMaxTextBytes || at == size) break;
        const size_t available = size - at < length ? size - at : length;
        records.push_back({id, ToAnsi(bytes + at, available)});
        at += available;
    }
    return records;
}

BOOL CStringRSCHelper::Load(BOOL) {
    m_records.clear();
    if (m_strPath.IsEmpty()) return FALSE;
    HANDLE file = ::CreateFileW(m_strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    std::vector<BYTE> bytes;
    LARGE_INTEGER size = {};
    // Texts of some hundred records; a file far larger than that is read no further.
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        const LONGLONG cap = 16LL * kMaxTextBytes;
        bytes.resize(static_cast<size_t>(size.QuadPart < cap ? size.QuadPart : cap));
        DWORD read = 0;
        if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
        // Only bytes really read are parsed. A failed read leaves none, and Load still returns
        // TRUE with an empty table.
        bytes.resize(read);
    }
    ::CloseHandle(file);
    m_records = ParseUpdaterStringRecords(bytes.data(), bytes.size());
    return TRUE;
}

CStringA CStringRSCHelper::GetString(int id) const {
    for (const UpdaterStringRecord& record : m_records) {
        if (record.id != id) continue;
        if (!record.text.IsEmpty() && record.text.CompareNoCase("(null)") != 0) return record.text;
        break;  // the first record of the number decides
    }
    char buffer[1024] = {};
    const int length = ::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(id), buffer, sizeof(buffer));
    return length > 0 ? CStringA(buffer, length) : CStringA();
}

}  // namespace wizet
