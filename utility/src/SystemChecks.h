// What the library asks about the running Windows: its version and edition, the
// Media Center edition, the 64-bit host of a 32-bit process and the default language.
#pragma once

#include <windows.h>

// The version facts the checks look at.
struct WindowsVersion {
    OSVERSIONINFOEXW info = {};  // product type and suite mask only when extended
    bool extended = false;       // the extended version information could be read
    WORD nativeArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    int mediaCenterMetric = 0;  // GetSystemMetrics(SM_MEDIACENTER)
};

// Reads the extended version information, else the basic one; false when neither
// can be read.
bool ReadWindowsVersion(WindowsVersion& version);
// The checks of the product line's system description on top of ReadWindowsVersion:
// also false on an NT system older than NT 4 Service Pack 6 whose product type
// cannot be read, and on a Media Center system whose Media Center identity cannot be
// read.
bool ReadDescribableWindowsVersion(WindowsVersion& version);

// A Media Center edition: an NT workstation with extended version information, not
// x64, not NT 4, not a Home edition, with the Media Center system metric set.
bool IsMediaCenterSystem(const WindowsVersion& version);
// A Media Center system, or one with the Media Center shell (ehshell.exe in the
// "eHome" folder of the Windows folder).
bool IsMediaCenterVersion();
// The folder exports need Windows NT 4 or later.
bool IsNt4OrLater();
// A 32-bit process on 64-bit Windows.
bool IsWow64Process();

// Whether the Windows language id langId (primary language in bits 0-9,
// sub-language in bits 10-15) counts as the system's default language
// systemLanguage: 9 (English) always does; otherwise the primary languages must
// match, and for Chinese and Portuguese the sub-languages too.
bool LanguageMatchesSystem(int langId, LANGID systemLanguage);
