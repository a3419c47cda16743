// CSourceFolder: the folder an elevated copy manager takes a prepared update from.
//
// The folder belongs to the user who prepared the update, so the copy manager trusts
// its path no further than what it finally leads to: it is opened and held (it cannot
// be renamed or replaced while held), and what the handle finally names must be the
// expected folder itself, so that a junction or link on any folder of the path (a
// parent of the user's update folder pointing at "C:\Windows", say) is refused. The one
// link taken is one on the user's application-data folder itself or above it (a folder
// redirected or a profile moved elsewhere): the source must then be what that folder
// finally is, followed by the rest of the expected path, with no link below it. That
// folder is the user's as much as one the user's settings name directly. Files are
// taken from it only by plain name, never through a link, and are held while they are
// read or copied; at the end the copy manager deletes only the files it opened here,
// and then the folder when nothing else is left in it, through their own handles.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

class CSourceFolder {
public:
    CSourceFolder() = default;
    ~CSourceFolder();
    CSourceFolder(const CSourceFolder&) = delete;
    CSourceFolder& operator=(const CSourceFolder&) = delete;

    // Opens given when it is the expected folder, in its full path and in what it
    // finally leads to, and no link itself. linkedBase, when not empty, is a folder
    // above expected that may itself be reached through a link (the user's application
    // data): what given finally is may then be what linkedBase finally is followed by
    // the rest of expected. False (nothing held) otherwise.
    bool Open(const CStringA& given, const CStringA& expected, const CStringA& linkedBase = CStringA());
    bool IsOpen() const { return m_folder != INVALID_HANDLE_VALUE; }
    // The folder's full path ("" before Open).
    const CStringA& Path() const { return m_path; }
    // What the folder finally is (its path where it is reached through no link).
    const CStringA& FinalPath() const { return m_finalPath; }

    // Opens and holds a file of the folder by plain name: no folder, no link, and
    // finally inside this folder. Readers may share it; no one may change, rename or
    // delete it while it is held. False when it is not such a file.
    bool OpenFile(const char* name);
    // The whole content of a file opened before (at most maxBytes).
    bool ReadFile(const char* name, std::vector<BYTE>& bytes, size_t maxBytes);
    // The held handle of a file opened before (INVALID_HANDLE_VALUE for another name);
    // it stays this folder's.
    HANDLE HeldFile(const char* name) const { return FindOpened(name); }
    // Copies a file opened before to target (replaced), when it holds at most maxBytes;
    // false (and no target) on any failure, also for a longer file.
    bool CopyFileTo(const char* name, const char* target, ULONGLONG maxBytes);

    // Deletes every file opened here, through its own handle, and lets go of it.
    void RemoveOpenedFiles();
    // Lets go of the files, then removes the folder through its own handle when nothing
    // is left in it (never by its path: a link above it may lead elsewhere by now), and
    // lets go of it. The folder stays before Windows Vista, where no handle can do it,
    // and when another program held it open, undeletable, as it was opened.
    void RemoveIfEmpty();
    // Lets go of the files and the folder.
    void Close();

    // What a handle finally leads to, as a plain path ("C:\a\b", "\\server\share\b");
    // empty where the system cannot tell (before Windows Vista).
    static CStringA FinalPathOf(HANDLE handle);

private:
    struct OpenedFile {
        CStringA name;
        HANDLE handle;
    };
    HANDLE FindOpened(const char* name) const;
    // Before Windows Vista: no part of the path may be a link.
    static bool HasNoLinkAlongThePath(const CStringA& path);
    // Whether finalPath is what path is when reached through linkedBase (a folder above
    // it, which may be a link or lie below one) and no link below it.
    static bool IsReachedThroughBase(const CStringA& path, const CStringA& finalPath, const CStringA& linkedBase);

    HANDLE m_folder = INVALID_HANDLE_VALUE;
    CStringA m_path;
    CStringA m_finalPath;
    std::vector<OpenedFile> m_files;
};
