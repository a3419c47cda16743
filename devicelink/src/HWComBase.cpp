#include "HWComBase.h"

#include "SystemDriversFolder.h"

namespace {

// A name counts when a search for it finds at least one entry that is no folder.
bool ExistsAsFile(const CString& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found = true;
    } while (!found && FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

}  // namespace

int CheckDriverFilesIn(const CString& folder) {
    return ExistsAsFile(folder + L"qvhid_i.sys") && ExistsAsFile(folder + L"qvkelvo.sys") ? 200 : 201;
}

int CHWComBase::Open(int) { return kOpenNotPresent; }

// In the system's own drivers folder, also for the shipped 32-bit library on 64-bit
// Windows, whose system32\drivers would be SysWOW64's.
int CHWComBase::CheckDriverFiles() {
    const SystemDriversFolder drivers = FindSystemDriversFolder();
    CFileSystemRedirectionOff redirection(drivers.redirectionOff);
    return CheckDriverFilesIn(drivers.path);
}
