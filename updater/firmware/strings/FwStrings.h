// The firmware updater's texts: its FUM_ language file, with a built-in English text
// for every id the program shows, so a missing or partial file still gives a whole
// interface.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "language/StringRSCTable.h"

// Ids of the texts the dialog shows (150..179).
enum FwTextId {
    kFwTextCurrent = 150,
    kFwTextTotal = 151,
    kFwTextStart = 152,
    kFwTextCancel = 153,
    kFwTextFinish = 154,
    kFwTextReady = 155,
    kFwTextRebootFinish = 156,
    kFwTextRebootNeeded = 157,
    kFwTextCompleted = 158,
    kFwTextRebootCountdown = 159,
    kFwTextExitCountdown = 160,
    kFwTextFailed = 161,
    kFwTextError = 162,
    kFwTextBalloonTitle = 163,
    kFwTextOffer = 164,
    kFwTextUpdatingNow = 165,
    kFwTextUninstallFirst = 166,
    kFwTextDownloadPage = 167,
    kFwTextReconnect = 168,
    kFwTextWirelessHint = 169,
    kFwTextDoNotRemove = 170,
    kFwTextRetry = 171,
    kFwTextOneMonitor = 172,
    kFwTextOneMonitorHint = 173,
    kFwTextWireless = 174,
    kFwTextWirelessMode = 175,
    kFwTextBlinking = 176,
    kFwTextPrimary = 177,
    kFwTextPrimaryHint = 178,
    // The error page's hint when a downloaded image was refused (not the publisher's,
    // damaged, or too large for the device).
    kFwTextImageRefused = 179,
};
inline constexpr int kFwFirstTextId = 150;
inline constexpr int kFwLastTextId = 179;

// The built-in English text of an id in 150..179 (166 already formatted); empty for
// any other id.
CString FwBuiltInText(int id);

// The language file's name for the "LANG" code (100..112); "FUM_ENG.dat" for codes
// without a file of their own.
LPCWSTR FwLanguageFileName(DWORD languageCode);
// The full path of the language file the machine's settings pick: the install folder
// (App Paths of "Tapdeck.exe"), the language folder ("FU_LangFolder", or "lang") and
// the file of the "LANG" code (default 101).
CString FwLanguageFilePath();

namespace fw {

// The firmware updater's text table (the download manager's reader differs: it
// converts to the ANSI code page and knows no built-in texts).
class CStringRSCHelper {
public:
    explicit CStringRSCHelper(LPCWSTR path);
    virtual ~CStringRSCHelper() = default;

    // Reads the language file; FALSE when it is missing or unreadable, and every id
    // then answers its built-in or resource text.
    BOOL Load();
    // The file's text; a missing, empty or "(null)" one gives the built-in text; a
    // string resource of the program with that id wins over both of those.
    CString GetString(int id) const;

    const CString& GetPath() const { return m_path; }

private:
    CString m_path;
    CStringRSCTable m_table;
};

}  // namespace fw
