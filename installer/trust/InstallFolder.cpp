#include "InstallFolder.h"

#include <aclapi.h>

#include <algorithm>
#include <cwctype>

#include "AccessRules.h"
#include "FolderEntries.h"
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

// A folder or file as itself: no link and, for a file, no second name of a file that
// may lie elsewhere (a hard link). What is done to it happens to nothing outside.
bool IsPlain(const EntryFacts& facts, bool folder) {
    if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    if (((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
    return folder || facts.links == 1;
}

bool IsPlain(HANDLE handle, bool folder) {
    EntryFacts facts;
    return ReadEntryFacts(handle, &facts) && IsPlain(facts, folder);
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

// What the reset of an earlier installation's entries uses at every level.
struct EntryReset {
    const std::function<void(const std::wstring&)>& folderChecked;
    InheritedLists lists;
};

constexpr ACCESS_MASK kResetAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES;
// A folder is held without delete sharing while what it holds is reset: no one renames
// it meanwhile. A file is shared as the programs that run from it share it.
constexpr DWORD kHeldFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kFileSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FolderVerdict ResetContents(HANDLE folder, const std::wstring& path, const EntryReset& reset);

// What an earlier installation (or an update) left in the folder gets what the
// folder's list passes on, owner included. An entry is reached through the handle of
// the folder that lists it, never by its path: the entry checked is the entry changed,
// and what a folder holds is listed through the folder checked, even when its path
// has since come to lead elsewhere.
FolderVerdict ResetEntry(HANDLE parent, const std::wstring& parentPath, const FolderEntry& entry,
                         const EntryReset& reset) {
    const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const ScopedHandle opened =
        OpenInFolder(parent, entry.name, isFolder ? kResetAccess | FILE_LIST_DIRECTORY : kResetAccess,
                     isFolder ? kHeldFolderSharing : kFileSharing);
    EntryFacts facts;
    if (!opened || !ReadEntryFacts(opened.Get(), &facts)) return FolderVerdict::Unprotected;
    if (!IsPlain(facts, isFolder)) return FolderVerdict::Refused;
    const OwnedDescriptor& inherited = isFolder ? reset.lists.folder : reset.lists.file;
    if (!inherited || !SetKernelObjectSecurity(opened.Get(), kInheritedParts, inherited.get()))
        return FolderVerdict::Unprotected;
    if (!isFolder) return FolderVerdict::Ready;
    const std::wstring path = parentPath + L"\\" + entry.name;
    if (reset.folderChecked) reset.folderChecked(path);
    return ResetContents(opened.Get(), path, reset);
}

bool HoldsLink(const std::vector<FolderEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [](const FolderEntry& entry) { return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; });
}

// A link the folder holds is refused, never followed. The folder is listed again at
// the end: one of its folders may have become a link while what it held was reset (on
// Windows a user can turn an emptied folder into a junction in place), and the
// installation would write through it.
FolderVerdict ResetContents(HANDLE folder, const std::wstring& path, const EntryReset& reset) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, &entries)) return FolderVerdict::Unprotected;
    if (HoldsLink(entries)) return FolderVerdict::Refused;
    for (const FolderEntry& entry : entries) {
        const FolderVerdict verdict = ResetEntry(folder, path, entry, reset);
        if (verdict != FolderVerdict::Ready) return verdict;
    }
    if (!ListFolder(folder, &entries)) return FolderVerdict::Unprotected;
    return HoldsLink(entries) ? FolderVerdict::Refused : FolderVerdict::Ready;
}

// The earlier installation's folder: its own list again, then all it holds.
FolderVerdict ProtectEarlierInstallation(HANDLE folder, const std::wstring& path,
                                         const std::function<void(const std::wstring&)>& folderChecked) {
    const OwnedDescriptor own = ProgramFolderDescriptor();
    if (!own || !SetKernelObjectSecurity(folder, kProgramFolderParts, own.get())) return FolderVerdict::Unprotected;
    const EntryReset reset{folderChecked};
    return ResetContents(folder, path, reset);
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
FolderVerdict ProtectFolder(const InstallFolderRequest& request, bool earlierInstallation) {
    const std::wstring& path = request.folder;
    const ScopedHandle folder = OpenAsItself(
        path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!folder || !IsPlain(folder.Get(), true) || !NamedAsOpened(folder.Get(), path)) return FolderVerdict::Refused;
    if (earlierInstallation) return ProtectEarlierInstallation(folder.Get(), path, request.folderChecked);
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
    const FolderVerdict verdict = ProtectFolder(request, exists);
    // Nothing of this installation stays behind.
    if (verdict != FolderVerdict::Ready) RemoveMadeFolders(folders, existing, made);
    return verdict;
}

}  // namespace installtrust
