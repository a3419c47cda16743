/*
 * Holds one current language index, -1 until a language is chosen, and turns it into a loaded
 * string table. Every choice, by native name, by installer code or by index, ends in SetIndex,
 * which alone writes m_nIndex. Choosing loads nothing: the caller must then call LoadLanguageFile,
 * which builds the path from the folder and the file code and refills the table.
 */
#include "language/LanguageSet.h"

const wchar_t CLanguageSet::kProductName[] = L"Tapdeck";
const wchar_t CLanguageSet::kProgramFileName[] = L"Tapdeck.exe";

CLanguageSet::CLanguageSet(ILanguageEnvironment* environment, CStringRSCTable* table)
    : m_strProductName(kProductName),
      m_strProgramFileName(kProgramFileName),
      m_pStringTable(table ? table : CStringRSCTable::Instance(0)),
      m_pEnvironment(environment) {
    // A given environment is borrowed and must outlive this object; only the default one is owned.
    if (!m_pEnvironment) {
        m_ownEnvironment = std::make_unique<CRegistryLanguageEnvironment>();
        m_pEnvironment = m_ownEnvironment.get();
    }
}

CLanguageSet::~CLanguageSet() {
    if (m_pStringTable) m_pStringTable->RemoveAll();
}

BOOL CLanguageSet::SetByCode(LPCWSTR name) {
    if (!name) return FALSE;
    for (int index = 0; index < kLanguageCount; ++index) {
        CString native;
        GetNativeLanguageNameByIndex(index, native);
        if (native == name) return SetIndex(index);
    }
    return FALSE;
}

BOOL CLanguageSet::SetIndex(int index) {
    if (!GetLanguageInfo(index) || index == m_nIndex) return FALSE;
    m_nIndex = index;
    return TRUE;
}

BOOL CLanguageSet::LoadFromInstaller() {
    SetIndex(LanguageIndexFromInstallerCode(m_pEnvironment->ReadInstallerLanguage(m_strProductName)));
    return TRUE;
}

BOOL CLanguageSet::SelectStored(LPCWSTR storedName) {
    if (storedName && *storedName) {
        SetByCode(storedName);
        // SetByCode also returns FALSE when the language is already current, so the name is
        // compared instead of using its result.
        if (m_nIndex >= 0 && GetNativeName() == storedName) return TRUE;
    }
    LoadFromInstaller();
    if (m_nIndex < 0) SetIndex(kLanguageEnglish);
    return FALSE;
}

CString CLanguageSet::GetNativeName() const {
    CString name;
    GetNativeLanguageNameByIndex(m_nIndex, name);
    return name;
}

// The folder the installation registered; a program run from where it was built
// or copied, without an installation, finds its files beside itself.
CString CLanguageSet::InstallationFolder() {
    CString folder = m_pEnvironment->ReadProgramFolder(m_strProgramFileName);
    if (!folder.IsEmpty()) return folder;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    folder = path;
    // Without a backslash ReverseFind gives -1, which max turns into 0, so the folder comes out
    // empty.
    return folder.Left(std::max(folder.ReverseFind(L'\\'), 0));
}

BOOL CLanguageSet::LoadLanguageFile() {
    const LanguageInfo* language = GetLanguageInfo(m_nIndex);
    if (!language) return FALSE;
    if (m_strFilePrefix.IsEmpty()) {
        CString folder = InstallationFolder();
        // A registered folder may end in a backslash; trimming it keeps the prefix from holding
        // two.
        folder.TrimRight(L'\\');
        m_strFilePrefix = folder + L"\\Lang\\TD_";
    }
    if (!m_pStringTable) return TRUE;
    m_pStringTable->RemoveAll();
    m_pStringTable->SetFileName(m_strFilePrefix + language->fileCode + L".dat");
    m_pStringTable->Load();
    return TRUE;
}
