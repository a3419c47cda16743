// The remote-control product's setup files that the launcher list and the quick-launch
// button read (default.lau and ql.dat of the chosen remote-control set), written for a
// test and removed with the set afterwards.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "RegistryValues.h"

// The constructor writes both files and points CurRemote at their set. Each file is a byte order
// mark followed by fixed-size UTF-16 text fields.
class CLauncherFiles {
public:
    // quickLaunch: the quick-launch program's path; launcher: each entry's name and path.
    CLauncherFiles(const std::wstring& quickLaunch, const std::vector<std::pair<std::wstring, std::wstring>>& launcher) {
        wchar_t appData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
        const std::wstring setup = std::wstring(appData) + L"\\OSTREL\\Kelvo\\Setup";
        SHCreateDirectoryExW(nullptr, (setup + L"\\" + kSet).c_str(), nullptr);
        m_folder = setup + L"\\" + kSet;
        m_registry.SetText(HKEY_CURRENT_USER, L"SOFTWARE\\OSTREL\\Kelvo", L"CurRemote", kSet);

        // The UTF-16 little-endian byte order mark; the records follow from offset 2 without gaps.
        std::vector<uint8_t> list = {0xFF, 0xFE};
        for (const auto& entry : launcher) {
            const size_t at = list.size();
            // A record is 1044 bytes: four left zero, the name at 4, the path at 524. The first
            // starts at 2, the second at 1046.
            list.resize(at + kRecordBytes, 0);
            Put(&list[at + 4], entry.first);
            Put(&list[at + 4 + kTextBytes], entry.second);
        }
        Write(L"default.lau", list);
        // No record header here: the mark and one text field, 522 bytes in all.
        std::vector<uint8_t> quick(2 + kTextBytes, 0);
        quick[0] = 0xFF;
        quick[1] = 0xFE;
        Put(&quick[2], quickLaunch);
        Write(L"ql.dat", quick);
    }
    ~CLauncherFiles() {
        // The files go first, since RemoveDirectoryW removes only an empty folder.
        for (const wchar_t* file : {L"default.lau", L"ql.dat"}) DeleteFileW((m_folder + L"\\" + file).c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    CLauncherFiles(const CLauncherFiles&) = delete;
    CLauncherFiles& operator=(const CLauncherFiles&) = delete;

private:
    static constexpr const wchar_t* kSet = L"TapdeckTests";
    static constexpr size_t kTextBytes = 520;  // WCHAR[260]
    static constexpr size_t kRecordBytes = 4 + 2 * kTextBytes;

    static void Put(uint8_t* field, const std::wstring& text) {
        // Stops after 259 characters, so the field's last one stays the zero it was filled with
        // and ends the text. The low byte comes first: 0x20AC is stored as AC 20.
        for (size_t i = 0; i < text.size() && i < kTextBytes / 2 - 1; ++i) {
            field[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            field[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    }
    void Write(const wchar_t* name, const std::vector<uint8_t>& bytes) const {
        FILE* file = _wfopen((m_folder + L"\\" + name).c_str(), L"wb");
        if (!file) return;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    std::wstring m_folder;
    CRegistryValues m_registry;
};
