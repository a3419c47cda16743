#include "InstallFolder.h"

#include <aclapi.h>

#include <cwctype>

#include "AccessRules.h"
#include "ScopedHandle.h"
#include "TokenPrivileges.h"

namespace installtrust {

namespace {

// Windows XP lacks it: there the attributes along the path are the only sign of a link.
using GetFinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return a.size() == b.size() && Upper(a) == Upper(b); }

bool IsInside(const std::wstring& path, std::wstring folder) {
    if (folder.empty()) return false;
    if (folder.back() != L'\\') folder += L'\\';
    return path.size() > folder.size() && SamePath(path.substr(0, folder.size()), folder);
}

// "C:\a\b" gives "C:\", "C:\a" and "C:\a\b"; nothing for a path in any other form than
// the plain full path of a folder on a drive (no "." or "..", no other separators, no
// trailing dots or spaces, no "\\?\" or network path): what is checked is then
// exactly what the installer writes into.
std::vector<std::wstring> FoldersDownTo(const std::wstring& folder) {
    if (folder.size() < 4 || !iswalpha(folder[0]) || folder[1] != L':' || folder[2] != L'\\' ||
        folder.back() == L'\\')
        return {};
    std::wstring full(folder.size() + MAX_PATH, L'\0');
    const DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0 || length >= full.size() || !SamePath(full.substr(0, length), folder)) return {};
    std::vector<std::wstring> folders{folder.substr(0, 3)};
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        folders.push_back(folder.substr(0, at));
    folders.push_back(folder);
    return folders;
}

// How many of the folders exist (the rest is missing); false when one of those that
// exist is a link, or no folder, or cannot be looked at.
bool CountExisting(const std::vector<std::wstring>& folders, size_t* existing) {
    for (size_t i = 0; i < folders.size(); ++i) {
        const DWORD attributes = GetFileAttributesW(folders[i].c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            *existing = i;
            return i > 0 && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    }
    *existing = folders.size();
    return true;
}

bool UsersMayReplace(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    const OwnedDescriptor owned(descriptor);
    return LetsUsersReplace(descriptor);
}

// Opens a folder or file as itself, never what a link on it leads to.
ScopedHandle OpenAsItself(const std::wstring& path, DWORD access, DWORD sharing) {
    return ScopedHandle(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsPlain(HANDLE handle, bool folder) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    return !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// Whether the system names the opened folder by the path it was opened by: no link,
// junction or mounted folder lies on the way to it.
bool NamedAsOpened(HANDLE folder, const std::wstring& path) {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto finalPathOf = reinterpret_cast<GetFinalPathFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "GetFinalPathNameByHandleW")));
    if (!finalPathOf) return true;
    std::wstring finalPath(path.size() + MAX_PATH, L'\0');
    const DWORD length = finalPathOf(folder, &finalPath[0], static_cast<DWORD>(finalPath.size()), 0);
    if (length == 0 || length >= finalPath.size()) return false;
    finalPath.resize(length);
    const std::wstring local = L"\\\\?\\";
    if (finalPath.compare(0, local.size(), local) == 0) finalPath.erase(0, local.size());
    return SamePath(finalPath, path);
}

// What the program folder's list passes on to the folders and files inside it.
struct InheritedLists {
    OwnedDescriptor folder = InheritedDescriptor(true);
    OwnedDescriptor file = InheritedDescriptor(false);
};

// What an earlier installation (or an update) left in the folder gets what the
// folder's list passes on, owner included; a link in it is refused, never followed.
FolderVerdict ResetEntry(const std::wstring& path, bool folder, const InheritedLists& lists) {
    const ScopedHandle entry =
        OpenAsItself(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!entry) return FolderVerdict::Unprotected;
    if (!IsPlain(entry.Get(), folder)) return FolderVerdict::Refused;
    const OwnedDescriptor& inherited = folder ? lists.folder : lists.file;
    if (!inherited || !SetKernelObjectSecurity(entry.Get(), kInheritedParts, inherited.get()))
        return FolderVerdict::Unprotected;
    return FolderVerdict::Ready;
}

FolderVerdict ResetContents(const std::wstring& folder, const InheritedLists& lists) {
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return FolderVerdict::Unprotected;
    FolderVerdict verdict = FolderVerdict::Ready;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            verdict = FolderVerdict::Refused;
            break;
        }
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        verdict = ResetEntry(path, isFolder, lists);
        if (verdict == FolderVerdict::Ready && isFolder) verdict = ResetContents(path, lists);
        if (verdict != FolderVerdict::Ready) break;
    } while (FindNextFileW(search, &found));
    if (verdict == FolderVerdict::Ready && GetLastError() != ERROR_NO_MORE_FILES) verdict = FolderVerdict::Unprotected;
    FindClose(search);
    return verdict;
}

// The earlier installation's folder: its own list again, then all it holds.
FolderVerdict ProtectEarlierInstallation(HANDLE folder, const std::wstring& path) {
    const OwnedDescriptor own = ProgramFolderDescriptor();
    if (!own || !SetKernelObjectSecurity(folder, kProgramFolderParts, own.get())) return FolderVerdict::Unprotected;
    const InheritedLists lists;
    return ResetContents(path, lists);
}

bool HoldsAccessList(HANDLE folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    const OwnedDescriptor owned(descriptor);
    return list != nullptr;
}

// Makes the missing folders, each with the program folder's list from its first moment
// (no handle to it can be had before). A folder someone made meanwhile is refused.
FolderVerdict MakeFolders(const std::vector<std::wstring>& folders, size_t from, size_t* made) {
    const OwnedDescriptor own = ProgramFolderDescriptor();
    if (!own) return FolderVerdict::Unprotected;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, own.get(), FALSE};
    for (*made = 0; from + *made < folders.size(); ++*made) {
        if (!CreateDirectoryW(folders[from + *made].c_str(), &attributes))
            return GetLastError() == ERROR_ALREADY_EXISTS ? FolderVerdict::Refused : FolderVerdict::Unprotected;
    }
    return FolderVerdict::Ready;
}

void RemoveMadeFolders(const std::vector<std::wstring>& folders, size_t from, size_t made) {
    while (made > 0) RemoveDirectoryW(folders[from + --made].c_str());
}

// Held without delete sharing while it is checked and protected: the folder cannot be
// renamed meanwhile.
FolderVerdict ProtectFolder(const std::wstring& path, bool earlierInstallation) {
    const ScopedHandle folder = OpenAsItself(
        path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!folder || !IsPlain(folder.Get(), true) || !NamedAsOpened(folder.Get(), path)) return FolderVerdict::Refused;
    if (earlierInstallation) return ProtectEarlierInstallation(folder.Get(), path);
    return HoldsAccessList(folder.Get()) ? FolderVerdict::Ready : FolderVerdict::Unprotected;
}

}  // namespace

FolderVerdict PrepareInstallFolder(const InstallFolderRequest& request) {
    // They let administrators reach what an earlier installation holds even where its
    // list shuts them out (entries opened with backup semantics).
    const ScopedPrivileges privileges{SE_BACKUP_NAME, SE_RESTORE_NAME, SE_TAKE_OWNERSHIP_NAME};
    const std::vector<std::wstring> folders = FoldersDownTo(request.folder);
    size_t existing = 0;
    if (folders.empty() || !CountExisting(folders, &existing)) return FolderVerdict::Refused;
    const bool exists = existing == folders.size();
    if (exists && !request.earlierInstallation) return FolderVerdict::Refused;

    bool underSystemFolder = false;
    for (const std::wstring& system : request.systemFolders) underSystemFolder |= IsInside(request.folder, system);
    if (!underSystemFolder) {
        for (size_t i = 0; i < existing && i + 1 < folders.size(); ++i)
            if (UsersMayReplace(folders[i])) return FolderVerdict::Refused;
    }

    size_t made = 0;
    if (!exists) {
        const FolderVerdict verdict = MakeFolders(folders, existing, &made);
        if (verdict != FolderVerdict::Ready) {
            RemoveMadeFolders(folders, existing, made);
            return verdict;
        }
    }
    const FolderVerdict verdict = ProtectFolder(request.folder, exists);
    // Nothing of this installation stays behind.
    if (verdict != FolderVerdict::Ready) RemoveMadeFolders(folders, existing, made);
    return verdict;
}

}  // namespace installtrust
