/*
 * Looks up the installer's language and the program's folder in the registry, reading anew on each
 * call, so a changed value shows at the next call.
 */
#include "language/LanguageEnvironment.h"

#include "language/Languages.h"
#include "sysutil/RegistryRead.h"

DWORD CRegistryLanguageEnvironment::ReadInstallerLanguage(LPCWSTR productName) {
    const CString subKey = CString(L"SOFTWARE\\OSTREL\\") + productName;
    return ReadRegistryDword(subKey, L"LANG", kInstallerLanguageDefault);
}

CString CRegistryLanguageEnvironment::ReadProgramFolder(LPCWSTR programFileName) {
    const CString subKey = CString(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + programFileName;
    return ReadRegistryString(subKey, L"Path");
}
