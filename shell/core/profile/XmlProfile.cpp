/*
 * Holds a profile in memory and moves it between an XML file and its sections of keys. Load parses
 * the file and ReadSections fills the sections; the getters and WriteString work on those in
 * memory, and SaveAs serializes them and replaces the file. Load also notes in m_strDamagedPath a
 * file it could not read whole, and the first save over that path copies the old file aside.
 * Sections and keys are owned by vectors that keep their order, while name indexes hold bare
 * pointers to them, so vector and index must change together.
 */
#include "profile/XmlProfile.h"

#include <algorithm>

#include "profile/AtomicFileWriter.h"
#include "profile/ProfileValues.h"
#include "profile/WholeFile.h"
#include "profile/XmlElement.h"
#include "profile/XmlParser.h"
#include "profile/XmlText.h"

namespace {

const wchar_t kRootName[] = L"profile";
const wchar_t kSectionName[] = L"section";
const wchar_t kKeyName[] = L"key";
const wchar_t kNameAttribute[] = L"name";
const wchar_t kValueAttribute[] = L"value";
const wchar_t kReadOnlyAttribute[] = L"readonly";

// Backups of damaged files: "<file>.bak", then "<file>.1.bak" ... while names are taken.
constexpr int kMaxBackupNames = 100;

CString FullPath(LPCWSTR path) {
    wchar_t buffer[MAX_PATH * 2] = {};
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small;
    // either way the path is used as given.
    const DWORD n = GetFullPathNameW(path, static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
    return (n > 0 && n < std::size(buffer)) ? CString(buffer) : CString(path);
}

// A relative path equals its full form, and case makes no difference.
bool SamePath(LPCWSTR a, LPCWSTR b) { return FullPath(a).CompareNoCase(FullPath(b)) == 0; }

bool FileHoldsExactly(LPCWSTR path, const std::vector<BYTE>& content) {
    std::vector<BYTE> current;
    // The content size is also the read limit, so a longer file is turned down before it is read.
    return ReadWholeFile(path, content.size(), current) == WholeFileStatus::ok && current == content;
}

CXmlProfile::LoadStatus StatusOfUnreadFile(CXmlParser::FileStatus status) {
    switch (status) {
    case CXmlParser::FileStatus::notFound: return CXmlProfile::loadNoFile;
    case CXmlParser::FileStatus::empty: return CXmlProfile::loadEmptyFile;
    case CXmlParser::FileStatus::tooLarge: return CXmlProfile::loadTooLarge;
    case CXmlParser::FileStatus::tooDeep: return CXmlProfile::loadTooDeep;
    case CXmlParser::FileStatus::tooMany: return CXmlProfile::loadTooManyElements;
    // Load asks only after a failure, so cannotOpen and badEncoding end up here.
    default: return CXmlProfile::loadUnreadable;
    }
}

// A file that may hold settings we could not read must survive the next save.
bool FileMayHoldLostSettings(CXmlProfile::LoadStatus status) {
    return status != CXmlProfile::loadOk && status != CXmlProfile::loadNoFile && status != CXmlProfile::loadEmptyFile;
}

}  // namespace

CXmlProfileKey* CXmlProfileSection::FindKey(LPCWSTR name) const { return m_index.Find(name); }

bool CXmlProfileSection::AddKey(std::unique_ptr<CXmlProfileKey> key) {
    // The index decides: when the name is taken, m_keys stays as it was and the refused key is
    // freed with the parameter.
    if (!m_index.Add(key->m_strName, key.get())) return false;
    m_keys.push_back(std::move(key));
    return true;
}

void CXmlProfileSection::RemoveKey(LPCWSTR name) {
    const CXmlProfileKey* key = FindKey(name);
    if (!key) return;
    // The index entry goes first, since erasing from m_keys frees the key it points to.
    m_index.Remove(name);
    m_keys.erase(std::find_if(m_keys.begin(), m_keys.end(), [key](const auto& k) { return k.get() == key; }));
}

CXmlProfileSection* CXmlProfile::FindSection(LPCWSTR name) const {
    if (!name || !*name) return nullptr;
    return m_sectionIndex.Find(name);
}

// Both callers look the name up first, so it is not in the index yet.
CXmlProfileSection* CXmlProfile::AddSection(LPCWSTR name) {
    m_sections.push_back(std::make_unique<CXmlProfileSection>());
    CXmlProfileSection* section = m_sections.back().get();
    section->m_strName = name;
    m_sectionIndex.Add(name, section);
    return section;
}

void CXmlProfile::Clear() {
    m_sections.clear();
    m_sectionIndex.Clear();
}

void CXmlProfile::RemoveSection(CXmlProfileSection* section) {
    // The name is read from the section itself, so this must come before the section is freed.
    m_sectionIndex.Remove(section->m_strName);
    m_sections.erase(std::remove_if(m_sections.begin(), m_sections.end(),
                                    [section](const auto& s) { return s.get() == section; }),
                     m_sections.end());
}

BOOL CXmlProfile::Load(LPCWSTR path) {
    m_strPath = path;
    Clear();
    m_bDirty = FALSE;
    m_strDamagedPath.Empty();
    m_strBackupPath.Empty();

    CXmlParser parser;
    if (!parser.ParseFile(path)) {
        m_loadStatus = StatusOfUnreadFile(parser.GetFileStatus());
    } else if (parser.GetRoot().m_strName != kRootName) {
        m_loadStatus = loadWrongRoot;
    } else {
        m_loadStatus = ReadSections(parser.GetRoot());
        // A missing end tag is reported only when the sections read well; a duplicate section
        // keeps its own status.
        if (m_loadStatus == loadOk && !parser.IsRootClosed()) m_loadStatus = loadTruncated;
    }
    m_bDirty = FALSE;
    if (FileMayHoldLostSettings(m_loadStatus)) m_strDamagedPath = m_strPath;
    return m_loadStatus == loadOk;
}

CXmlProfile::LoadStatus CXmlProfile::ReadSections(const CXmlElement& root) {
    for (size_t i = 0; i < root.GetChildCount(); ++i) {
        const CXmlElement& element = *root.GetChild(i);
        if (element.m_strName != kSectionName) continue;
        const CString sectionName = element.GetAttribute(kNameAttribute);
        if (sectionName.IsEmpty()) continue;
        // The sections read so far stay loaded, and the status makes the next save over this file
        // copy it first.
        if (FindSection(sectionName)) return loadDuplicateSection;

        // Created with the first usable key, so a section without one is not kept and a later
        // section may bear its name.
        CXmlProfileSection* section = nullptr;
        for (size_t k = 0; k < element.GetChildCount(); ++k) {
            const CXmlElement& keyElement = *element.GetChild(k);
            if (keyElement.m_strName != kKeyName) continue;
            auto key = std::make_unique<CXmlProfileKey>();
            key->m_strName = keyElement.GetAttribute(kNameAttribute);
            key->m_strValue = keyElement.GetAttribute(kValueAttribute);
            // Any nonzero leading integer sets the flag: "1" and "2abc" do, while "yes" or a
            // missing attribute gives 0.
            key->m_bReadOnly = ParseLeadingInt(keyElement.GetAttribute(kReadOnlyAttribute)) != 0;
            if (key->m_strName.IsEmpty() || key->m_strValue.IsEmpty()) continue;
            if (!section) {
                section = AddSection(sectionName);
                section->m_bReadOnly = ParseLeadingInt(element.GetAttribute(kReadOnlyAttribute)) != 0;
            }
            section->AddKey(std::move(key));  // of keys with one name, the first counts
        }
    }
    return loadOk;
}

BOOL CXmlProfile::Save() {
    if (m_strPath.IsEmpty()) return TRUE;
    return SaveAs(m_strPath);
}

BOOL CXmlProfile::SaveAs(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    const std::vector<BYTE> content = Serialize();
    const bool replacesDamagedFile = !m_strDamagedPath.IsEmpty() && SamePath(path, m_strDamagedPath);
    if (FileHoldsExactly(path, content)) {
        // Nothing would change: several programs save the common profile at start.
        m_bDirty = FALSE;
        // The file already holds exactly this content, so it has no lost settings left to back up.
        if (replacesDamagedFile) m_strDamagedPath.Empty();
        return TRUE;
    }
    if (replacesDamagedFile) {
        // Without a copy the save is refused, and the damaged file stays as it is.
        if (!BackUpDamagedFile(path)) return FALSE;
        // Cleared as soon as the copy exists, so a retry after a failed write does not make a
        // second one.
        m_strDamagedPath.Empty();
    }
    if (!ReplaceFileContent(path, content.data(), static_cast<UINT>(content.size()))) return FALSE;
    m_bDirty = FALSE;
    return TRUE;
}

BOOL CXmlProfile::BackUpDamagedFile(LPCWSTR path) {
    if (!FileExists(path)) return TRUE;  // gone meanwhile: nothing left to keep
    // For a.xml the names run from a.xml.bak over a.xml.1.bak to a.xml.99.bak.
    for (int n = 0; n < kMaxBackupNames; ++n) {
        CString backup(path);
        if (n == 0) backup += L".bak";
        else backup.AppendFormat(L".%d.bak", n);
        // TRUE makes CopyFileW fail when the name exists, so an earlier backup is kept and the
        // next number is tried.
        if (CopyFileW(path, backup, TRUE)) {
            m_strBackupPath = backup;
            return TRUE;
        }
        const DWORD error = GetLastError();
        // Another name would not help against other errors, such as a full disk.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FALSE;
    }
    return FALSE;
}

std::vector<BYTE> CXmlProfile::Serialize() const {
    CString text;
    text.Format(L"<?xml version=\"1.0\" encoding=\"UTF-%d\"?>\r\n", 16);
    text.AppendFormat(L"<%s>\r\n", kRootName);
    for (const auto& section : m_sections) {
        bool started = false;
        for (const auto& key : section->m_keys) {
            if (key->m_strName.IsEmpty()) continue;
            // The start tag waits for the first named key, so a section without one is not
            // written.
            if (!started) {
                const CString name = EscapeXmlText(section->m_strName);
                if (section->m_bReadOnly)
                    text.AppendFormat(L"\t<%s %s=\"%s\" %s=\"%s\">\r\n", kSectionName, kNameAttribute, name.GetString(),
                                      kReadOnlyAttribute, L"1");
                else
                    text.AppendFormat(L"\t<%s %s=\"%s\">\r\n", kSectionName, kNameAttribute, name.GetString());
                started = true;
            }
            const CString name = EscapeXmlText(key->m_strName);
            const CString value = EscapeXmlText(key->m_strValue);
            if (key->m_bReadOnly)
                text.AppendFormat(L"\t\t<%s %s=\"%s\" %s=\"%s\" %s=\"%s\"/>\r\n", kKeyName, kNameAttribute,
                                  name.GetString(), kValueAttribute, value.GetString(), kReadOnlyAttribute, L"1");
            else
                text.AppendFormat(L"\t\t<%s %s=\"%s\" %s=\"%s\"/>\r\n", kKeyName, kNameAttribute, name.GetString(),
                                  kValueAttribute, value.GetString());
        }
        if (started) text.AppendFormat(L"\t</%s>\r\n", kSectionName);
    }
    text.AppendFormat(L"</%s>\r\n", kRootName);

    // Two bytes for the mark and two for each wchar_t, which on Windows is already UTF-16. The
    // mark FF FE says little-endian, and DetectXmlTextEncoding recognizes it on the next load.
    std::vector<BYTE> bytes(2 + static_cast<size_t>(text.GetLength()) * sizeof(wchar_t));
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    memcpy(bytes.data() + 2, text.GetString(), bytes.size() - 2);
    return bytes;
}

CString CXmlProfile::GetString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue) const {
    if (section && key) {
        if (const CXmlProfileSection* s = FindSection(section)) {
            // A key with an empty value gives that empty text, not the default; GetInt falls back
            // to its default there.
            if (const CXmlProfileKey* k = s->FindKey(key)) return k->m_strValue;
        }
    }
    return CString(defaultValue);
}

int CXmlProfile::GetInt(LPCWSTR section, LPCWSTR key, int defaultValue) const {
    if (!section || !key) return defaultValue;
    const CString text = GetString(section, key, nullptr);
    // Text without a leading number gives 0, not the default: "abc" yields 0 and "12px" yields 12.
    return text.IsEmpty() ? defaultValue : ParseLeadingInt(text);
}

BOOL CXmlProfile::WriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    if (!section || !*section) return FALSE;
    CXmlProfileSection* s = FindSection(section);
    if (!s) s = AddSection(section);
    if (s->m_bReadOnly) return FALSE;
    if (!key) {
        RemoveSection(s);
        m_bDirty = TRUE;
        return FALSE;
    }
    CXmlProfileKey* k = s->FindKey(key);
    if (!k) {
        auto added = std::make_unique<CXmlProfileKey>();
        added->m_strName = key;
        added->m_strValue = value;
        s->AddKey(std::move(added));
        m_bDirty = TRUE;
        return TRUE;
    }
    // Covers both the new value and the removal further down.
    if (k->m_bReadOnly) return FALSE;
    if (value) {
        // The profile turns dirty even when the value is the same; SaveAs compares the whole
        // content before it writes.
        k->m_strValue = value;
        m_bDirty = TRUE;
        return TRUE;
    }
    s->RemoveKey(key);
    m_bDirty = TRUE;
    return FALSE;
}

BOOL CXmlProfile::WriteInt(LPCWSTR section, LPCWSTR key, int value) {
    // A null key is refused here, so WriteInt cannot remove a section the way WriteString does.
    if (!section || !key) return FALSE;
    CString text;
    text.Format(L"%d", value);
    return WriteString(section, key, text);
}

BOOL CXmlProfile::WriteLastUsed(const SYSTEMTIME& stamp) {
    return WriteString(L"Profile", L"LastUsed", EncodeLastUsedStamp(stamp));
}

CString EncodeLastUsedStamp(const SYSTEMTIME& stamp) {
    static_assert(sizeof(SYSTEMTIME) == 16, "the stamp is the 16 bytes of a SYSTEMTIME");
    // The fields one by one, little-endian, so the letters do not depend on the build.
    const WORD fields[8] = {stamp.wYear, stamp.wMonth, stamp.wDayOfWeek, stamp.wDay,
                            stamp.wHour, stamp.wMinute, stamp.wSecond, stamp.wMilliseconds};
    CString letters;
    for (WORD field : fields) {
        // Low byte first, and in each byte the low four bits first: 500 is 0x01F4, so F4 gives
        // "EP", 01 gives "BA", and the field becomes "EPBA".
        for (int byte = 0; byte < 2; ++byte) {
            const BYTE b = static_cast<BYTE>(field >> (8 * byte));
            letters += static_cast<wchar_t>(L'A' + (b & 0x0F));
            letters += static_cast<wchar_t>(L'A' + (b >> 4));
        }
    }
    return letters;
}
