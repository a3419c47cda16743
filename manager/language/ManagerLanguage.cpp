/*
 * Keeps the chosen interface language and loads its text file into the shared table. At start
 * ChooseStartLanguage takes the stored name or the installer's code; later ChangeLanguage takes an
 * index. Both set m_nSelected first, because LoadLanguageFile derives the file name from it.
 */
#include "language/ManagerLanguage.h"

#include "classlib/Sync.h"
#include "language/ManagerLanguages.h"
#include "registry/RegistryHelpers.h"

namespace {

CString OwnProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length equal to the buffer size means that the path was cut off, and its folder could be
    // wrong.
    if (length == 0 || length >= MAX_PATH) return CString();
    CString folder(path);
    return folder.Left(folder.ReverseFind(L'\\'));
}

}  // namespace

CString LanguageFilePrefix(const CString& programFolder) {
    CString folder = programFolder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') folder = folder.Left(folder.GetLength() - 1);
    return folder + L"\\Lang\\PalmoUI_";
}

CString GetMainProgramFolder() {
    const CString folder = ReadMainProgramFolder();
    // Without the entry the prefix would start at the root of the current drive.
    return folder.IsEmpty() ? OwnProgramFolder() : folder;
}

CManagerLanguage::CManagerLanguage(CLanguageTable* table, LPCWSTR productKey)
    : m_pTable(table), m_strProductKey(productKey) {}

BOOL CManagerLanguage::SelectLanguageByName(LPCWSTR name) {
    // GetLanguageList holds an empty name for a language the system cannot spell; without this
    // test an empty name would select it.
    if (!name || !*name) return FALSE;
    CStringArray names;
    GetLanguageList(names);
    for (int index = 0; index < static_cast<int>(names.GetSize()); ++index) {
        if (names[index] != name) continue;
        if (index == m_nSelected) return FALSE;
        m_nSelected = index;
        return TRUE;
    }
    return FALSE;
}

void CManagerLanguage::DetectLanguage() {
    const DWORD code = ReadRegDword(HKEY_LOCAL_MACHINE, m_strProductKey, L"LANG", kInstallerLanguageEnglish);
    m_nSelected = ManagerLanguageFromInstallerCode(code);
}

BOOL CManagerLanguage::LoadLanguageFile() {
    const LPCWSTR code = GetManagerLanguageCode(m_nSelected);
    if (!code || !m_pTable) return FALSE;
    // Looked up once and then kept, so a prefix set beforehand prevents the registry lookup.
    if (m_strFilePrefix.IsEmpty()) m_strFilePrefix = LanguageFilePrefix(GetMainProgramFolder());
    m_pTable->RemoveAll();
    m_pTable->SetFileName(m_strFilePrefix + code + L".dat");
    return m_pTable->Load();
}

void CManagerLanguage::ChooseStartLanguage(CManagerOptions& options) {
    {
        // Held from reading Lang until it is saved, and released before the language file is read.
        CSingleLock lock(&options.GetLock(), TRUE);
        if (!options.Lang.IsEmpty()) {
            SelectLanguageByName(options.Lang);
        } else {
            DetectLanguage();
            options.Lang = GetManagerLanguageName(m_nSelected);
            options.Save();
        }
    }
    LoadLanguageFile();
}

BOOL CManagerLanguage::ChangeLanguage(int index, CManagerOptions& options) {
    if (index < 0 || index >= kManagerLanguageCount || index == m_nSelected || !m_pTable) return FALSE;
    m_nSelected = index;
    // The result is not used: a file that cannot be read leaves the new language selected and
    // stored.
    LoadLanguageFile();
    CSingleLock lock(&options.GetLock(), TRUE);
    options.Lang = GetManagerLanguageName(index);
    options.Save();
    return TRUE;
}
