// A folder link for the tests of what the updaters refuse: a junction where the file
// system has them; under Wine, which has none, a symbolic link of the host's file
// system, which Wine shows as a link (a reparse point) and follows.
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

namespace linktest {

// The host path of an existing Windows path under Wine; empty elsewhere.
inline std::string HostPathOf(const std::string& path) {
    using UnixNameFn = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return "";
    const std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    if (!name) return "";
    std::string text = name;
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// A junction made through the file system's own call; false where it has none.
inline bool MakeJunction(const std::string& link, const std::string& target) {
    if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
    HANDLE folder = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (folder != INVALID_HANDLE_VALUE) {
        const std::wstring substitute = L"\\??\\" + std::wstring(target.begin(), target.end());
        const std::wstring print(target.begin(), target.end());
        const WORD substituteBytes = static_cast<WORD>(substitute.size() * 2), printBytes = static_cast<WORD>(print.size() * 2);
        std::vector<BYTE> buffer(16 + substituteBytes + 2 + printBytes + 2, 0);
        auto word = [&buffer](size_t at, WORD value) { memcpy(&buffer[at], &value, 2); };
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        memcpy(&buffer[0], &tag, 4);
        word(4, static_cast<WORD>(buffer.size() - 8));
        word(8, 0);
        word(10, substituteBytes);
        word(12, static_cast<WORD>(substituteBytes + 2));
        word(14, printBytes);
        memcpy(&buffer[16], substitute.data(), substituteBytes);
        memcpy(&buffer[16 + substituteBytes + 2], print.data(), printBytes);
        DWORD done = 0;
        made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                               nullptr, 0, &done, nullptr) != FALSE;
        CloseHandle(folder);
    }
    if (!made) RemoveDirectoryA(link.c_str());
    return made;
}

// Makes link (which must not exist; its parent must) lead to the folder target.
// True when the link leads there.
inline bool MakeFolderLink(const std::string& link, const std::string& target) {
    if (MakeJunction(link, target)) return true;
    const size_t slash = link.rfind('\\');
    const std::string hostTarget = HostPathOf(target);
    const std::string hostParent = slash == std::string::npos ? "" : HostPathOf(link.substr(0, slash));
    if (hostTarget.empty() || hostParent.empty()) return false;
    std::string command = "Z:\\bin\\ln -s \"" + hostTarget + "\" \"" + hostParent + "/" + link.substr(slash + 1) + "\"";
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    // A program of the host gives Wine no handle to wait on: its work is looked for.
    for (int round = 0; round < 500; ++round) {
        const DWORD attributes = GetFileAttributesA(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        Sleep(10);
    }
    return false;
}

// Removes a link made above (never what it leads to).
inline void RemoveFolderLink(const std::string& link) {
    if (RemoveDirectoryA(link.c_str())) return;
    const std::string host = HostPathOf(link);
    if (host.empty()) return;
    std::string command = "Z:\\bin\\rm -f \"" + host + "\"";
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) return;
    for (int round = 0; round < 500 && GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++round) Sleep(10);
}

}  // namespace linktest
