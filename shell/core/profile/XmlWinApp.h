// CXmlWinApp: a program object whose profile is an XML file instead of the
// registry. It loads the profile before the program starts and saves it, when it
// changed, after the program ends.
#pragma once

#include <windows.h>

#include "classlib/App.h"
#include "classlib/String.h"
#include "profile/XmlProfile.h"

class CXmlWinApp : public CWinApp {
public:
    // The profile path starts as the program file's base name + ".xml", in the
    // current folder; a derived program may set another before InitInstance.
    explicit CXmlWinApp(LPCWSTR appName = nullptr);

    // Loads the profile from m_strProfilePath, then starts the program.
    BOOL InitInstance() override;
    // Saves the profile when there is a profile path and it changed.
    int ExitInstance() override;

    // The key's leading decimal integer; the default when section or key is null, or
    // the key is missing or empty.
    int GetProfileInt(LPCWSTR section, LPCWSTR key, int defaultValue) const;
    CString GetProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue = nullptr) const override;
    // FALSE when section is null; else CXmlProfile::WriteString.
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value) override;

    CString m_strProfilePath;
    CXmlProfile m_profile;
};

// The profile file name of this program: its base name + ".xml".
CString DefaultProfileFileName();
