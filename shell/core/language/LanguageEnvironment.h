// What the language set reads from the installation: the language the installer
// chose and the program's folder. The registry form is the one the programs use;
// tests give their own.
#pragma once

#include <windows.h>

#include "classlib/String.h"

class ILanguageEnvironment {
public:
    virtual ~ILanguageEnvironment() = default;
    // The installer's language code, HKLM "SOFTWARE\OSTREL\<product>" "LANG" (REG_DWORD);
    // 101 (English) when the key or value is missing.
    virtual DWORD ReadInstallerLanguage(LPCWSTR productName) = 0;
    // The installation folder, "Path" of the program's App Paths entry; empty when missing.
    virtual CString ReadProgramFolder(LPCWSTR programFileName) = 0;
};

class CRegistryLanguageEnvironment : public ILanguageEnvironment {
public:
    DWORD ReadInstallerLanguage(LPCWSTR productName) override;
    CString ReadProgramFolder(LPCWSTR programFileName) override;
};
