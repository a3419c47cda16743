// Makes the program folder one that updates can rest on before the installer writes
// anything into it: a folder of its own that only administrators may change, reached
// through no link, under folders no user may rename.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace installtrust {

enum class FolderVerdict {
    // The folder is made, or is the earlier installation's, and holds its access list.
    Ready,
    // Not a folder to install into: a link on the way to it, a folder above it that a
    // user may rename or whose access list a user may change, a folder that exists and
    // holds no earlier installation, or a path in another form than the plain full
    // one; nothing was changed. Or an earlier installation that holds a link, or a
    // file that has a second name (a hard link: the other name may lie anywhere on the
    // volume), or a folder that became a link while it was reset: nothing outside the
    // installation was changed, and nothing was followed; what the installation holds
    // may have its access list again.
    Refused,
    // The folder, or something an earlier installation left in it, could not be given
    // its access list (a file system without access lists, an entry that cannot be
    // opened): nothing of this installation is in it.
    Unprotected,
    // An earlier installation that users could change: its folder or something it
    // holds belongs to someone who is no administrator, or its list lets others write
    // into it, delete or rename it, or change its list or owner. A user may hold a
    // handle to it that no list given now would take back, and may have left anything
    // in it: it cannot be protected where it is. Nothing was changed; once nothing
    // runs from it, MoveAsideEarlierInstallation puts it aside and makes the folder
    // afresh.
    MoveAside,
};

struct InstallFolderRequest {
    // The full path, "C:\...", without a trailing backslash.
    std::wstring folder;
    // Whether the folder is the one the machine's settings name for the installed
    // product: only then may it exist already.
    bool earlierInstallation = false;
    // Folders that Windows keeps for administrators (the program files folders): the
    // folders from one of them down to the program folder are not weighed again.
    std::vector<std::wstring> systemFolders;
    // Called with the full path of each folder an earlier installation holds once that
    // folder is checked and has its access list, before what it holds is listed: a
    // test changes the folder there.
    std::function<void(const std::wstring& folder)> folderChecked;
    // Called each time MoveAsideEarlierInstallation has moved what lay at the folder's
    // path aside (the earlier installation, then anything that took its place), before
    // it makes the folder anew: a test puts something at the path there, as another
    // program may.
    std::function<void()> pathFreed;
    // Accounts (SID text) whose files and folders count as the administrators' when
    // an earlier installation is weighed; the setup names none. Wine makes the running
    // user the owner of every file: tests name that user where Windows would name the
    // administrators.
    std::vector<std::wstring> alsoAdministrative;
};

FolderVerdict PrepareInstallFolder(const InstallFolderRequest& request);

// After PrepareInstallFolder answered MoveAside and the programs that ran from the
// folder have ended: renames whatever now lies at the folder's path, as a whole and
// through a handle to it, to the first free "<folder> (earlier installation N)" beside
// it (*movedTo), and makes the folder anew with its access list in one call, as a new
// one. Nothing in the moved folder is opened, changed or taken over. Refused when the
// folders above may be replaced by users, when the earlier installation cannot be
// moved (a program holds it, or something it holds, open) or when a folder took its
// place meanwhile; Unprotected when the new folder cannot be given its list. Unless a
// folder took its place, a failure leaves the earlier installation where it was.
FolderVerdict MoveAsideEarlierInstallation(const InstallFolderRequest& request, std::wstring* movedTo);

}  // namespace installtrust
