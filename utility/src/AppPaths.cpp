/*
 * Finds a program's registered folder by appending its executable name to the App Paths key.
 */
#include "AppPaths.h"

#include "sysutil/RegistryRead.h"

CString AppPathsKey(LPCWSTR executableName) {
    return CString(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + executableName;
}

CString RegisteredFolder(LPCWSTR executableName) { return ReadRegistryString(AppPathsKey(executableName), L"Path"); }
