/*
 * Reads a language file into records and looks texts up by id, falling back to the program's
 * string resources. One table per process is kept in a function-local static, made on demand and
 * deleted by ReleaseLanguageTable.
 */
#include "language/LanguageTable.h"

#include <memory>

#include "classlib/ResourceModules.h"

namespace {

std::unique_ptr<CLanguageTable>& ProcessTable() {
    static std::unique_ptr<CLanguageTable> table;
    return table;
}

}  // namespace

BOOL CLanguageTable::Load() {
    // Set before reading, so IsLoaded tells that a load was tried, even if it failed.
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
    if (*text) return CString(text);
    CString resource;
    AfxLoadResourceString(id, resource);
    return resource;
}

CLanguageTable* GetLanguageTable(int slot, LPCWSTR fileName) {
    if (slot != 0) return nullptr;
    std::unique_ptr<CLanguageTable>& table = ProcessTable();
    if (!table) table = std::make_unique<CLanguageTable>(fileName);
    return table.get();
}

void ReleaseLanguageTable() { ProcessTable().reset(); }
