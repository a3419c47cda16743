// Entries of the host's file system that the tests put into folders under Wine, and
// their removal by the host's own tools:
//   - a socket, which Wine lists as a file but cannot open: that is how an entry
//     whose access list cannot be set shows under Wine (on Windows, administrators
//     reach every entry with their backup and restore privileges);
//   - a folder moved by the host's own tool, which Wine's sharing rules do not stop:
//     it stands in for a change Windows lets a user make to a folder the installer
//     holds open (a folder emptied and turned into a junction in place);
//   - a folder whose name differs from another's in case only, which Wine's own calls
//     cannot make: it takes a program folder's path the moment that folder is moved;
//   - folders nested one in the other, made each relative to the one before as a user
//     can make them on Windows: deeper than any path Windows or the host can name;
//   - the removal of a socket or of a folder link (FolderLink.h), which Wine's own
//     calls leave in place (it removes a link to a folder as the folder it leads to,
//     and fails), and of a tree nested deeper than any path can name.
#pragma once

#include <windows.h>

#include <string>

#include "FolderLink.h"

namespace installtrust {

namespace hostentries {

inline bool Listed(const std::string& path) {
    WIN32_FIND_DATAA found = {};
    const HANDLE listed = FindFirstFileA(path.c_str(), &found);
    if (listed == INVALID_HANDLE_VALUE) return false;
    FindClose(listed);
    return true;
}

// Runs a program of the host and looks for its work: it gives Wine no handle to
// wait on.
inline bool RunOnHost(std::string command, const std::string& path, bool listedAfter) {
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    for (int round = 0; round < 3000; ++round) {
        if (Listed(path) == listedAfter) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace hostentries

// Makes the socket folder\name; true once the folder lists it.
inline bool MakeHostSocket(const std::string& folder, const std::string& name) {
    const std::string hostFolder = linktest::HostPathOf(folder);
    if (hostFolder.empty()) return false;
    // Bound by a name relative to the folder: a socket's full path is limited to 107 bytes.
    return hostentries::RunOnHost("Z:\\usr\\bin\\python3 -c \"import os, socket; os.chdir('" + hostFolder +
                                      "'); socket.socket(socket.AF_UNIX).bind('" + name + "')\"",
                                  folder + "\\" + name, true);
}

// Moves the folder from to the path to (whose parent exists); true once from is gone.
inline bool MoveOnHost(const std::string& from, const std::string& to) {
    const std::string hostFrom = linktest::HostPathOf(from);
    const std::string hostParent = linktest::HostPathOf(to.substr(0, to.rfind('\\')));
    if (hostFrom.empty() || hostParent.empty()) return false;
    const std::string name = to.substr(to.rfind('\\') + 1);
    return hostentries::RunOnHost("Z:\\bin\\mv \"" + hostFrom + "\" \"" + hostParent + "/" + name + "\"", from, false);
}

// Nests depth folders "d" in folder, each made in the one before; true once all are
// made (the host tells it with the file done, which must not exist yet).
inline bool MakeHostNest(const std::string& folder, int depth, const std::string& done) {
    const std::string hostFolder = linktest::HostPathOf(folder);
    const std::string hostDone = linktest::HostPathOf(done.substr(0, done.rfind('\\')));
    if (hostFolder.empty() || hostDone.empty()) return false;
    const std::string doneFile = hostDone + "/" + done.substr(done.rfind('\\') + 1);
    return hostentries::RunOnHost("Z:\\usr\\bin\\python3 -c \"import os; os.chdir('" + hostFolder +
                                      "'); [(os.mkdir('d'), os.chdir('d')) for _ in range(" + std::to_string(depth) +
                                      ")]; open('" + doneFile + "', 'w').close()\"",
                                  done, true);
}

// Makes the folder at path (whose parent exists) with the file "Planted.txt" in it, by
// the host's own tools, with the very name given: beside a folder whose name differs in
// case only, which Wine's own calls take for that one. Wine looks a name up as it is
// first, and without regard to case only when no entry has it: once the folder of the
// other case is moved away, the path names this one. True once it is made.
inline bool MakeHostFolderOfOtherCase(const std::string& path) {
    const std::string hostParent = linktest::HostPathOf(path.substr(0, path.rfind('\\')));
    if (hostParent.empty()) return false;
    const std::string host = hostParent + "/" + path.substr(path.rfind('\\') + 1);
    return hostentries::RunOnHost("Z:\\bin\\sh -c \"mkdir '" + host + "' && echo planted > '" + host + "/Planted.txt'\"",
                                  path + "\\Planted.txt", true);
}

// Removes the folder at path with all it holds, however deep; true once it is gone.
inline bool RemoveHostTree(const std::string& path) {
    const std::string host = linktest::HostPathOf(path);
    if (host.empty()) return false;
    return hostentries::RunOnHost("Z:\\bin\\rm -rf \"" + host + "\"", path, false);
}

// Removes the socket or link at path (never what a link leads to); true once it is gone.
inline bool RemoveHostEntry(const std::string& path) {
    if (!hostentries::Listed(path)) return true;
    const std::string host = linktest::HostPathOf(path.substr(0, path.rfind('\\')));
    if (host.empty()) return false;
    return hostentries::RunOnHost("Z:\\bin\\rm -f \"" + host + "/" + path.substr(path.rfind('\\') + 1) + "\"", path,
                                  false);
}

}  // namespace installtrust
