#include "LangStringTable.h"

#include "classlib/ResourceModules.h"

namespace {

struct LanguageFile {
    UINT langId;
    LPCWSTR fileName;
};

const LanguageFile kLanguageFiles[] = {
    {5, L"JW_CZE.dat"},      {6, L"JW_DEN.dat"},    {7, L"JW_GER.dat"},    {8, L"JW_GRE.dat"},
    {9, L"JW_ENG.dat"},      {10, L"JW_SPA.dat"},   {11, L"JW_FIN.dat"},   {14, L"JW_HUN.dat"},
    {16, L"JW_ITA.dat"},     {17, L"JW_JPN.dat"},   {18, L"JW_KOR.dat"},   {19, L"JW_DUT.dat"},
    {21, L"JW_POL.dat"},     {25, L"JW_RUS.dat"},   {30, L"JW_THA.dat"},   {1028, L"JW_CHNTC.dat"},
    {1036, L"JW_FRA.dat"},   {1046, L"JW_BRA.dat"}, {2052, L"JW_CHN.dat"}, {2070, L"JW_POR.dat"},
};

}  // namespace

LPCWSTR LanguageFileName(UINT langId) {
    for (const LanguageFile& file : kLanguageFiles)
        if (file.langId == langId) return file.fileName;
    return nullptr;
}

BOOL CLangStringTable::Load() {
    m_records.RemoveAll();
    // The product line's readers have always opened their language files so that a
    // missing one is created empty; its texts then all come from the resources.
    HANDLE file = CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(file);
    // An empty, oversized or unreadable file leaves the table empty.
    m_records.SetFileName(m_path);
    m_records.Load();
    return TRUE;
}

CString CLangStringTable::Lookup(int id) const {
    const CString text = m_records.GetString(id);
    if (!text.IsEmpty()) return text;
    CString resource;
    AfxLoadResourceString(static_cast<UINT>(id), resource);
    return resource;
}
