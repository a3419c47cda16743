// Makes the program folder one that updates can rest on before the installer writes
// anything into it: a folder of its own that only administrators may change, reached
// through no link, under folders no user may rename.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LocalAdministrators.h"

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
    // holds belongs to someone who is no administrator (neither the system, nor the
    // Administrators group, nor before Vista one of its members), or its list lets others write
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
    // an earlier installation is weighed, besides the members of the computer's
    // Administrators group; the setup names none. Wine makes the running user the owner
    // of every file: tests name that user where Windows would name the administrators.
    std::vector<std::wstring> alsoAdministrative;
    // Whose files count as the administrators' on the system the setup runs on (see
    // AdministrativeOwners): tests give a system of their own.
    AdministratorsOwnership administrators = ThisSystemsAdministrators();
    // The files of other products that the product loads from its own folder ("Wirelet.dll"
    // and the like): told when an earlier installation moved aside holds them.
    std::vector<std::wstring> outsideComponents;
};

FolderVerdict PrepareInstallFolder(const InstallFolderRequest& request);

// Why MoveAsideEarlierInstallation did not make the folder anew.
enum class MoveAsideCause {
    // None: the earlier installation is moved and the folder made anew.
    None,
    // A folder above the program folder is missing or a link, or users may now replace
    // it: nothing was changed.
    ReplaceableAbove,
    // The earlier installation could not be moved: a program holds it, or something in
    // it, open. Nothing was changed.
    InUse,
    // Every name "<folder> (earlier installation N)" is taken: nothing was changed.
    NoFreeName,
    // The earlier installation is moved (MoveAsideOutcome::movedTo), but what another
    // program put at the folder's path meanwhile could not be moved aside in turn (or
    // kept coming back): the folder could not be made, and whatever names its path now
    // names what lies there, none of this installation's.
    PathTaken,
    // The new folder could not be given its access list: the earlier installation is
    // back where it was (or, when something took its path meanwhile, PathTaken).
    Unprotected,
};

struct MoveAsideOutcome {
    MoveAsideCause cause = MoveAsideCause::None;
    // Where the earlier installation lies now; empty when it lies where it was.
    std::wstring movedTo;
    // What took the folder's path after the earlier installation was moved, moved
    // aside in turn to "<folder> (found in its place N)": none of the product's.
    std::vector<std::wstring> takenAside;
    // Those of the request's outsideComponents that the moved folder holds: the
    // product loads them from its own folder, but no setup of ours brings them, and
    // nothing users could have changed is carried over.
    std::vector<std::wstring> outsideLeft;
};

// After PrepareInstallFolder answered MoveAside and the programs that ran from the
// folder have ended: renames whatever now lies at the folder's path, as a whole and
// through a handle to it, to the first free "<folder> (earlier installation N)" beside
// it, and makes the folder anew with its access list in one call, as a new one.
// Whatever another program puts at the path in between is moved aside as well, as
// itself, a few times at most. Nothing in the moved folders is opened, changed or taken
// over: the moved folder's own entries are only listed, for the outside components it
// holds. Ready, or Refused or Unprotected with the cause in *outcome.
FolderVerdict MoveAsideEarlierInstallation(const InstallFolderRequest& request, MoveAsideOutcome* outcome);

}  // namespace installtrust
