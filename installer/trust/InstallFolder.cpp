#include "InstallFolder.h"

#include <aclapi.h>

#include <algorithm>
#include <cwctype>

#include "AccessRules.h"
#include "EntryWalk.h"
#include "FolderEntries.h"
#include "LocalAdministrators.h"
#include "PathNames.h"
#include "ScopedHandle.h"
#include "TokenPrivileges.h"

namespace installtrust {

namespace {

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

// What the program folder's list passes on to the folders and files inside it.
struct InheritedLists {
    OwnedDescriptor folder = InheritedDescriptor(true);
    OwnedDescriptor file = InheritedDescriptor(false);
};

constexpr ACCESS_MASK kResetAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES;

bool UsersMayChange(HANDLE entry, const std::vector<std::wstring>& alsoAdministrative) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    const OwnedDescriptor owned(descriptor);
    return LetsUsersChange(descriptor, alsoAdministrative);
}

// Whether the earlier installation can be protected again where it is. Access is
// checked when a handle is opened, and no list given later closes the handles other
// programs hold: whoever could change the installation (or anything it holds) may
// keep a handle that changes it after the setup, and may have left anything in it.
// Such an installation is moved aside as a whole, never reset. Nothing is changed
// here.
// Before Vista, what a member of the computer's Administrators group owns counts as the
// group's: there the member's own account owns what the setup and the copy manager
// write. From Vista on the group owns that, and what an administrator's own account
// owns, its programs without elevation may re-permission.
FolderVerdict JudgeEarlierInstallation(HANDLE folder, const std::wstring& path, const InstallFolderRequest& request) {
    std::vector<std::wstring> administrative = AdministrativeOwners(request.administrators);
    administrative.insert(administrative.end(), request.alsoAdministrative.begin(), request.alsoAdministrative.end());
    if (UsersMayChange(folder, administrative)) return FolderVerdict::MoveAside;
    return WalkEntries(folder, path, kResetAccess, [&](const WalkedEntry& entry) {
        return UsersMayChange(entry.handle, administrative) ? FolderVerdict::MoveAside : FolderVerdict::Ready;
    });
}

// The earlier installation's folder: its own list again, then all it holds gets what
// the folder's list passes on, owner included.
FolderVerdict ProtectEarlierInstallation(HANDLE folder, const std::wstring& path,
                                         const std::function<void(const std::wstring&)>& folderChecked) {
    const OwnedDescriptor own = ProgramFolderDescriptor();
    const InheritedLists lists;
    if (!own || !lists.folder || !lists.file || !SetKernelObjectSecurity(folder, kProgramFolderParts, own.get()))
        return FolderVerdict::Unprotected;
    return WalkEntries(folder, path, kResetAccess, [&](const WalkedEntry& entry) {
        const bool isFolder = (entry.facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!SetKernelObjectSecurity(entry.handle, kInheritedParts, (isFolder ? lists.folder : lists.file).get()))
            return FolderVerdict::Unprotected;
        if (isFolder && folderChecked) folderChecked(entry.path);
        return FolderVerdict::Ready;
    });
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

// Whether a user may rename one of the folders above the program folder, of those that
// exist. The program files folders, and the folders below them, are not weighed again.
bool UsersMayReplaceAbove(const InstallFolderRequest& request, const std::vector<std::wstring>& folders,
                          size_t existing) {
    for (const std::wstring& system : request.systemFolders)
        if (IsInside(request.folder, system)) return false;
    for (size_t i = 0; i < existing && i + 1 < folders.size(); ++i)
        if (UsersMayReplace(folders[i])) return true;
    return false;
}

// How many earlier installations (or things that took their place) may lie beside
// the folder before a setup gives up.
constexpr int kMostMovedAside = 999;
// What the moved folders beside the program folder are called: "<folder> (<label> N)".
constexpr wchar_t kEarlierLabel[] = L"earlier installation";
constexpr wchar_t kTakenLabel[] = L"found in its place";
// How often what takes the folder's path after the move is moved aside before the setup
// gives up: a program that puts something there again at once wins every time.
constexpr int kMostTakeBacks = 3;

enum class MoveResult { Moved, NoFreeName, Failed };

// Renames the opened entry to the first free "<folder> (<label> N)" beside it.
MoveResult MoveAside(HANDLE entry, const std::wstring& folder, const wchar_t* label, std::wstring* aside) {
    for (int number = 1; number <= kMostMovedAside; ++number) {
        *aside = folder + L" (" + label + L" " + std::to_wstring(number) + L")";
        const DWORD result = RenameEntry(entry, *aside);
        if (result == ERROR_SUCCESS) return MoveResult::Moved;
        if (result != ERROR_ALREADY_EXISTS) {
            aside->clear();
            return MoveResult::Failed;
        }
    }
    aside->clear();
    return MoveResult::NoFreeName;
}

// What the folder's path is opened with to be moved aside: as itself (a link that
// took the folder's place is moved, never what it leads to), without sharing its delete.
ScopedHandle OpenToMove(const std::wstring& path, ACCESS_MASK alsoAccess) {
    return OpenAsItself(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE | alsoAccess,
                        FILE_SHARE_READ | FILE_SHARE_WRITE);
}

// Those of the names that the folder (opened with FILE_LIST_DIRECTORY) lists as files.
// Only the listing is read: nothing the folder holds is opened.
std::vector<std::wstring> FilesNamed(HANDLE folder, const std::vector<std::wstring>& names) {
    std::vector<std::wstring> found;
    std::vector<FolderEntry> entries;
    if (names.empty() || !IsPlain(folder, true) || !ListFolder(folder, &entries)) return found;
    for (const std::wstring& name : names) {
        const bool held = std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
            return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && SamePath(entry.name, name);
        });
        if (held) found.push_back(name);
    }
    return found;
}

// They let administrators reach what an earlier installation holds even where its
// list shuts them out (entries opened with backup semantics).
ScopedPrivileges HeldPrivileges() { return ScopedPrivileges{SE_BACKUP_NAME, SE_RESTORE_NAME, SE_TAKE_OWNERSHIP_NAME}; }

// Held without delete sharing while it is checked and protected: the folder cannot be
// renamed meanwhile.
FolderVerdict ProtectFolder(const InstallFolderRequest& request, bool earlierInstallation) {
    const std::wstring& path = request.folder;
    const ScopedHandle folder = OpenAsItself(
        path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!folder || !IsPlain(folder.Get(), true) || !NamedAsOpened(folder.Get(), path)) return FolderVerdict::Refused;
    if (earlierInstallation) {
        const FolderVerdict judged = JudgeEarlierInstallation(folder.Get(), path, request);
        if (judged != FolderVerdict::Ready) return judged;
        return ProtectEarlierInstallation(folder.Get(), path, request.folderChecked);
    }
    return HoldsAccessList(folder.Get()) ? FolderVerdict::Ready : FolderVerdict::Unprotected;
}

// Makes the folder anew at the path the earlier installation was moved from. Whatever
// another program puts at the path meanwhile (a user may make folders in a drive's
// root) is moved aside in turn, as itself, into *takenAside, a few times at most.
// Refused when the path stays taken, or what was made is refused; nothing made stays.
FolderVerdict MakeFolderAnew(const InstallFolderRequest& request, const std::vector<std::wstring>& folders,
                             std::vector<std::wstring>* takenAside) {
    const size_t folderAt = folders.size() - 1;
    for (int round = 0;; ++round) {
        if (request.pathFreed) request.pathFreed();
        size_t made = 0;
        FolderVerdict verdict = MakeFolders(folders, folderAt, &made);
        if (verdict == FolderVerdict::Ready) verdict = ProtectFolder(request, false);
        if (verdict != FolderVerdict::Ready) RemoveMadeFolders(folders, folderAt, made);
        // Anything but a path taken ends it (MakeFolders refuses only a path that exists).
        if (verdict != FolderVerdict::Refused || made > 0 || round == kMostTakeBacks) return verdict;
        // Only as itself: where the system opened what a link there leads to (Wine does),
        // nothing is moved.
        const ScopedHandle taken = OpenToMove(request.folder, 0);
        std::wstring aside;
        if (!taken || !NamedAsOpened(taken.Get(), request.folder) ||
            MoveAside(taken.Get(), request.folder, kTakenLabel, &aside) != MoveResult::Moved)
            return FolderVerdict::Refused;
        takenAside->push_back(aside);
    }
}

}  // namespace

FolderVerdict PrepareInstallFolder(const InstallFolderRequest& request) {
    const ScopedPrivileges privileges = HeldPrivileges();
    const std::vector<std::wstring> folders = FoldersDownTo(request.folder);
    size_t existing = 0;
    if (folders.empty() || !CountExisting(folders, &existing)) return FolderVerdict::Refused;
    const bool exists = existing == folders.size();
    if (exists && !request.earlierInstallation) return FolderVerdict::Refused;
    if (UsersMayReplaceAbove(request, folders, existing)) return FolderVerdict::Refused;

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

FolderVerdict MoveAsideEarlierInstallation(const InstallFolderRequest& request, MoveAsideOutcome* outcome) {
    *outcome = MoveAsideOutcome();
    const ScopedPrivileges privileges = HeldPrivileges();
    const std::vector<std::wstring> folders = FoldersDownTo(request.folder);
    const auto refuse = [&](MoveAsideCause cause) {
        outcome->cause = cause;
        return cause == MoveAsideCause::Unprotected ? FolderVerdict::Unprotected : FolderVerdict::Refused;
    };
    if (folders.empty()) return refuse(MoveAsideCause::ReplaceableAbove);
    const std::vector<std::wstring> above(folders.begin(), folders.end() - 1);
    size_t existing = 0;
    if (!CountExisting(above, &existing) || existing != above.size() ||
        UsersMayReplaceAbove(request, folders, existing))
        return refuse(MoveAsideCause::ReplaceableAbove);

    // Listed once moved, for the outside components it holds.
    const ScopedHandle earlier = OpenToMove(request.folder, FILE_LIST_DIRECTORY);
    if (!earlier) return refuse(MoveAsideCause::InUse);
    switch (MoveAside(earlier.Get(), request.folder, kEarlierLabel, &outcome->movedTo)) {
        case MoveResult::Moved: break;
        case MoveResult::NoFreeName: return refuse(MoveAsideCause::NoFreeName);
        case MoveResult::Failed: return refuse(MoveAsideCause::InUse);
    }
    const FolderVerdict made = MakeFolderAnew(request, folders, &outcome->takenAside);
    if (made == FolderVerdict::Ready) {
        outcome->outsideLeft = FilesNamed(earlier.Get(), request.outsideComponents);
        return made;
    }
    // The path could not be made ours: the earlier installation goes back only where
    // the path is free, so a setup that refuses leaves either the installation as it
    // was or nothing of the product's at the path.
    if (made == FolderVerdict::Unprotected && RenameEntry(earlier.Get(), request.folder) == ERROR_SUCCESS) {
        outcome->movedTo.clear();
        return refuse(MoveAsideCause::Unprotected);
    }
    return refuse(MoveAsideCause::PathTaken);
}

}  // namespace installtrust
