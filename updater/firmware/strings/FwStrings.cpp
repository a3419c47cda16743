/*
 * Chooses the language file from the machine's registry settings and answers text ids from several
 * sources. FwLanguageFilePath builds a path that can be given to CStringRSCHelper, whose GetString
 * then asks the loaded table, the built-in texts and the program's string resources in turn. The
 * built-in texts need no file, so they also serve when Load fails.
 */
#include "strings/FwStrings.h"

#include "classlib/ResourceModules.h"
#include "sysutil/RegistryRead.h"

namespace {

// Indexed by id minus 150, so the order must follow FwTextId: id 161 is entry 11, "Fail to
// update.". The text before DOWNLOAD is split because D is a hexadecimal digit and would otherwise
// be read as part of the \x2018 escape.
const wchar_t* const kBuiltInTexts[] = {
    L"Current :",
    L"Total :",
    L"Start",
    L"Cancel",
    L"Finish",
    L"Click \x2018Start\x2019 button when ready to update.",
    L"Click 'Finish' to reboot system.",
    L"The system should reboot to complete update.",
    L"Update completed successfully.",
    L"The system will reboot automatically in %d second(s).",
    L"This will exit automatically in %d second(s).",
    L"Fail to update.",
    L"Error",
    L"%s Firmware Update",
    L"The newer firmware of %s is released. If you click this balloon help, firmware will be updated to the "
    L"latest version.",
    L"The newer firmware of %s is released. Now updating firmware.",
    L"This new version should be installed after uninstalling the previous version of %s.\r\nPlease download the "
    L"setup file and install it after uninstalling the previous one.",
    L"Click \x2018" L"DOWNLOAD\x2019 button to go to the download page.",
    L"If this error happens again, please re-connect the device to USB port and try again.",
    L"If you're using Palmora in wireless mode, please change to wired mode and try again.",
    L"The device may be disconnected and connected while firmware update. Please don't remove hardware forcedly.",
    L"Retry",
    L"Currently Palmora is the only connected monitor. FW Update doesn't work without the additional monitor.",
    L"Please try again after connecting the additional monitor.",
    L"Currently Palmora is connected with Wireless USB Mode. FW Update doesn't work in Wireless USB Mode.",
    L"Please try again after switching to Wired USB Mode. In Brandel' 3.03 system, connect Palmora IvyW to dock and "
    L"turn on monitor again.",
    L"Monitors can be blinking when the device is connected or disconnected. Please do not any action while "
    L"updating firmware.",
    L"Currently Palmora is the Primary Monitor (Main Display). Firmware update may not work properly when Palmora "
    L"is the Primary Monitor.",
    L"Please try again after changing the Primary monitor (Main Display).",
    L"The downloaded firmware could not be verified as the publisher's, so it was not installed. The device keeps "
    L"its current firmware.",
};
// 179 - 150 + 1 = 30 entries. This catches a forgotten comma, which would join two texts into one,
// but not two entries in the wrong order.
static_assert(sizeof(kBuiltInTexts) / sizeof(kBuiltInTexts[0]) == kFwLastTextId - kFwFirstTextId + 1,
              "one built-in text per id");

const wchar_t kSettingsKey[] = L"Software\\OSTREL\\Tapdeck";
const wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe";

}  // namespace

CString FwBuiltInText(int id) {
    // Checked before the subtraction below, which would otherwise index outside the table.
    if (id < kFwFirstTextId || id > kFwLastTextId) return CString();
    const wchar_t* text = kBuiltInTexts[id - kFwFirstTextId];
    // Only this text gets its product name here; the others keep their %s and %d for the caller to
    // fill.
    if (id == kFwTextUninstallFirst) {
        CString formatted;
        formatted.Format(text, L"Tapdeck");
        return formatted;
    }
    return CString(text);
}

// Codes without a case, among them 101, 106 and 107, share the English file. The names are
// constants that the caller must not free.
LPCWSTR FwLanguageFileName(DWORD languageCode) {
    switch (languageCode) {
    case 100: return L"FUM_KOR.dat";
    case 102: return L"FUM_FRA.dat";
    case 103: return L"FUM_JPN.dat";
    case 104: return L"FUM_CHN.dat";
    case 105: return L"FUM_GER.dat";
    case 108: return L"FUM_CHNTC.dat";
    case 111: return L"FUM_ITA.dat";
    case 112: return L"FUM_SPA.dat";
    default: return L"FUM_ENG.dat";
    }
}

CString FwLanguageFilePath() {
    CString folder = ReadRegistryString(kSettingsKey, L"FU_LangFolder");
    if (folder.IsEmpty()) folder = L"lang";
    // The fallback 101 has no case in FwLanguageFileName and so reaches the English file through
    // its default.
    const DWORD code = ReadRegistryDword(kSettingsKey, L"LANG", 101);
    return ReadRegistryString(kAppPathsKey, L"Path") + L"\\" + folder + L"\\" + FwLanguageFileName(code);
}

namespace fw {

CStringRSCHelper::CStringRSCHelper(LPCWSTR path) : m_path(path ? path : L"") {
    m_table.SetFileName(m_path);
}

BOOL CStringRSCHelper::Load() { return m_table.Load(); }

// Only emptiness is tested here, so the table itself has to turn a "(null)" record into an empty
// text. An id outside 150..179 has no built-in text and stays empty if neither the file nor the
// resources know it.
CString CStringRSCHelper::GetString(int id) const {
    CString text = m_table.GetString(id);
    if (text.IsEmpty()) text = FwBuiltInText(id);
    CString resource;
    // Looked up even when a text was already found, because a resource overrides the other two
    // sources.
    if (AfxLoadResourceString(static_cast<UINT>(id), resource)) text = resource;
    return text;
}

}  // namespace fw
