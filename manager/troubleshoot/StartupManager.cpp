/*
 * Builds one list of logon programs from two registry keys and a text file. Load empties the list
 * and appends the machine's key, the user's key and the file in that order. Find returns the first
 * match, so an enabled entry wins over a disabled one with the same command. A source that cannot
 * be read adds nothing and does not stop the others.
 */
#include "troubleshoot/StartupManager.h"

#include "profile/WholeFile.h"

namespace {
// Room for names and data the way the display-helper tool reads them: a command of
// more than 130 characters does not fit and is not seen.
constexpr DWORD kNameChars = 261;
// Counted in bytes, two to a character, unlike kNameChars.
constexpr DWORD kDataBytes = 261;
// Far more than any list of logon programs.
constexpr size_t kMaxListBytes = 1024 * 1024;
}  // namespace

CStartupManager::CStartupManager(LPCWSTR folder, LPCWSTR runKey) : m_strRunKey(runKey) {
    CString path(folder ? folder : L"");
    path.TrimRight(L'\\');
    m_strFilePath = path + L"\\" + kDisabledListFile;
}

void CStartupManager::Load() {
    m_entries.clear();
    LoadRunKey(HKEY_LOCAL_MACHINE, 0);
    LoadRunKey(HKEY_CURRENT_USER, 1);
    LoadDisabledFile();
}

void CStartupManager::LoadRunKey(HKEY root, int scope) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, m_strRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (DWORD index = 0;; ++index) {
        wchar_t name[kNameChars] = {};
        // RegEnumValueW overwrites both sizes with the lengths it stored, so they are set afresh
        // for each value.
        DWORD nameChars = kNameChars;
        BYTE data[kDataBytes + sizeof(wchar_t)] = {};  // room for a terminator the value may lack
        DWORD dataBytes = kDataBytes;
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, name, &nameChars, nullptr, &type, data, &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // Skips values that do not fit, other types such as REG_EXPAND_SZ, and the key's unnamed
        // default value.
        if (result != ERROR_SUCCESS || type != REG_SZ || !name[0]) continue;
        StartupEntry entry;
        entry.name = name;
        entry.command = reinterpret_cast<const wchar_t*>(data);
        entry.scope = scope;
        entry.enabled = 1;
        m_entries.push_back(entry);
    }
    RegCloseKey(key);
}

void CStartupManager::LoadDisabledFile() {
    std::vector<BYTE> bytes;
    if (ReadWholeFile(m_strFilePath, kMaxListBytes, bytes) != WholeFileStatus::ok) return;
    // An odd last byte is dropped: 7 bytes give 3 characters.
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
    for (const StartupEntry& entry : ParseDisabledEntries(CString(text.c_str()))) m_entries.push_back(entry);
}

int CStartupManager::Find(LPCWSTR name, int* enabled) const {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].command.Find(name) < 0) continue;
        // Left untouched when nothing matches, so callers set it beforehand.
        if (enabled) *enabled = m_entries[i].enabled;
        return static_cast<int>(i);
    }
    return -1;
}

std::vector<StartupEntry> ParseDisabledEntries(const CString& text) {
    std::vector<CString> lines;
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find(L'\n', start);
        const bool last = end < 0;
        if (last) end = text.GetLength();
        CString line = text.Mid(start, end - start);
        if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line = line.Left(line.GetLength() - 1);
        lines.push_back(line);
        start = end + 1;
    }
    std::vector<StartupEntry> entries;
    // Seven lines give two entries; the seventh is ignored. Empty lines count, since position
    // alone decides a line's meaning.
    for (size_t i = 0; i + 2 < lines.size(); i += 3) {
        StartupEntry entry;
        entry.name = lines[i];
        entry.command = lines[i + 1];
        entry.scope = lines[i + 2] == L"CU" ? 1 : 0;
        entry.enabled = 0;
        entries.push_back(entry);
    }
    return entries;
}
