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
};

FolderVerdict PrepareInstallFolder(const InstallFolderRequest& request);

}  // namespace installtrust
