// CStartupManager: the programs that start at logon, from the machine's and the
// user's Run keys (enabled) and from the display-helper tool's list of entries it
// switched off, "startupdisablelist.dat" in the manager's user folder (disabled).
//
// That file is UTF-16 little-endian text without byte-order mark, one item per line
// (line feed, optionally after a carriage return), three lines per entry: value
// name, command line, scope ("CU" the user's Run key, anything else the machine's).
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

struct StartupEntry {
    CString name;
    CString command;
    int scope = 0;    // 0 the machine's Run key, 1 the user's
    int enabled = 1;  // 1 found in a Run key, 0 in the disabled-entries file
};

class CStartupManager {
public:
    static constexpr LPCWSTR kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr LPCWSTR kDisabledListFile = L"startupdisablelist.dat";

    // folder: where the disabled-entries file lies (trailing backslashes allowed).
    // runKey: the Run key's path under both roots.
    explicit CStartupManager(LPCWSTR folder, LPCWSTR runKey = kRunKey);

    // Empties the list, then reads the machine's Run key, the user's and the file.
    void Load();
    // The first entry whose command contains name (case-sensitive), its enabled
    // flag in *enabled; -1 when none.
    int Find(LPCWSTR name, int* enabled) const;

    const std::vector<StartupEntry>& GetEntries() const { return m_entries; }
    const CString& GetFilePath() const { return m_strFilePath; }

private:
    void LoadRunKey(HKEY root, int scope);
    void LoadDisabledFile();

    CString m_strFilePath;
    CString m_strRunKey;
    std::vector<StartupEntry> m_entries;
};

// The disabled entries of the file's text, three lines each; an incomplete last
// group is left out.
std::vector<StartupEntry> ParseDisabledEntries(const CString& text);
