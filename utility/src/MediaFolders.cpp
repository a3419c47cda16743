#include "MediaFolders.h"

#include "sysutil/Folders.h"

void EnsureMediaFolders(const CString& documents) {
    // An empty folder would put them at the root of the current drive.
    if (documents.IsEmpty()) return;
    for (LPCWSTR name : {L"My Music", L"My Videos"}) {
        const CString folder = documents + L"\\" + name;
        if (GetPathKind(folder) != kPathFolder) CreateDirectoryW(folder, nullptr);
    }
}
