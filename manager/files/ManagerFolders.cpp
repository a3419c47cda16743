/*
 * Appends a fixed subfolder to the application-data folder; an empty folder stays empty instead of
 * giving a relative path.
 */
#include "files/ManagerFolders.h"

#include "sysutil/Folders.h"

namespace {
constexpr LPCWSTR kProductFolder = L"OSTREL\\Tapdeck";

CString BelowFolder(const CString& folderWithBackslash) {
    return folderWithBackslash.IsEmpty() ? CString() : folderWithBackslash + kProductFolder;
}
}  // namespace

CString GetManagerUserFolder() { return BelowFolder(GetAppDataFolder()); }
