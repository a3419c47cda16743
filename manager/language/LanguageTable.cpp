#include "language/LanguageTable.h"

#include <memory>

#include "classlib/Window.h"

namespace {

std::unique_ptr<CLanguageTable>& ProcessTable() {
    static std::unique_ptr<CLanguageTable> table;
    return table;
}

CString ResourceString(UINT id) {
    // With a length of 0 the system hands out a pointer into the resource itself.
    LPCWSTR text = nullptr;
    const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return (length > 0 && text) ? CString(text, length) : CString();
}

}  // namespace

BOOL CLanguageTable::Load() {
    m_bLoaded = TRUE;
    if (m_records.Load()) return TRUE;
    // A file of no bytes holds no records, but it was read.
    return m_records.GetLoadStatus() == CStringRSCTable::loadEmptyFile;
}

void CLanguageTable::RemoveAll() {
    m_records.RemoveAll();
    m_bLoaded = FALSE;
}

CString CLanguageTable::GetString(UINT id) const {
    const LPCWSTR text = m_records.GetText(static_cast<int>(id));
    return *text ? CString(text) : ResourceString(id);
}

CLanguageTable* GetLanguageTable(int slot, LPCWSTR fileName) {
    if (slot != 0) return nullptr;
    std::unique_ptr<CLanguageTable>& table = ProcessTable();
    if (!table) table = std::make_unique<CLanguageTable>(fileName);
    return table.get();
}

void ReleaseLanguageTable() { ProcessTable().reset(); }
