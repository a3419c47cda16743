/*
 * Turns the bytes of a language file into a list of id and text records and looks texts up by
 * walking that list from the front. Load reads the file named by SetFileName and passes its bytes
 * to LoadFromBytes, setting the load status on the way. The list holds only pointers; the texts
 * live in m_texts, which RemoveAll does not touch.
 */
#include "language/StringRSCTable.h"

#include <cstring>
#include <memory>
#include <vector>

#include "profile/WholeFile.h"

namespace {

constexpr unsigned long long kRecordHeaderBytes = 8;

UINT ReadUInt32(const BYTE* p) {
    return static_cast<UINT>(p[0]) | (static_cast<UINT>(p[1]) << 8) | (static_cast<UINT>(p[2]) << 16) |
           (static_cast<UINT>(p[3]) << 24);
}

bool IsMissingText(LPCWSTR text) { return !*text || _wcsicmp(text, L"(null)") == 0; }

}  // namespace

CStringRSCTable* CStringRSCTable::Instance(int n) {
    static std::unique_ptr<CStringRSCTable> table;
    if (n != 0) return nullptr;
    if (!table) table = std::make_unique<CStringRSCTable>();
    return table.get();
}

BOOL CStringRSCTable::Load() {
    RemoveAll();
    std::vector<BYTE> bytes;
    switch (ReadWholeFile(m_strFileName, kMaxFileBytes, bytes)) {
    case WholeFileStatus::ok: break;
    case WholeFileStatus::notFound: m_loadStatus = loadNoFile; return FALSE;
    case WholeFileStatus::empty: m_loadStatus = loadEmptyFile; return FALSE;
    case WholeFileStatus::tooLarge: m_loadStatus = loadTooLarge; return FALSE;
    default: m_loadStatus = loadUnreadable; return FALSE;
    }
    LoadFromBytes(bytes.data(), bytes.size());
    m_loadStatus = loadOk;
    return TRUE;
}

void CStringRSCTable::LoadFromBytes(const BYTE* bytes, size_t size) {
    RemoveAll();
    // 64-bit offsets: a length field near 4 GiB can neither wrap nor reach past the end.
    const unsigned long long end = size;
    unsigned long long offset = 0;
    // Strictly less: a header that ends exactly at the file's end, with no text byte behind it,
    // gives no record.
    while (offset + kRecordHeaderBytes < end) {
        CStringRSC record;
        record.m_nId = ReadUInt32(bytes + offset);
        const unsigned long long length = ReadUInt32(bytes + offset + 4);
        const unsigned long long textStart = offset + kRecordHeaderBytes;
        const unsigned long long available = end - textStart;
        // With length 1000 and 15 bytes left this gives 7 characters; the odd byte is dropped.
        const size_t characters = static_cast<size_t>(std::min(length, available) / sizeof(wchar_t));
        std::wstring text(characters, L'\0');
        if (characters) memcpy(&text[0], bytes + textStart, characters * sizeof(wchar_t));
        text.resize(wcsnlen(text.c_str(), text.size()));
        record.m_pszText = StoreText(std::move(text));
        m_records.AddTail(record);
        if (length > available) break;  // the file ends inside this record
        // Steps by the length as written, even if it is odd or the text was cut at a NUL.
        offset = textStart + length;
    }
}

// insert returns the stored text if an equal one exists; set nodes do not move on rehash, so the
// pointer holds.
LPCWSTR CStringRSCTable::StoreText(std::wstring text) { return m_texts.insert(std::move(text)).first->c_str(); }

LPCWSTR CStringRSCTable::GetText(int id) const {
    for (POSITION pos = m_records.GetHeadPosition(); pos;) {
        const CStringRSC& record = m_records.GetNext(pos);
        // An id of -1 matches a record id of 0xFFFFFFFF through the cast.
        if (record.m_nId == static_cast<UINT>(id)) return IsMissingText(record.m_pszText) ? L"" : record.m_pszText;
    }
    return L"";
}
