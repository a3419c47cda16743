/*
 * Drives an update run in two steps and puts a waiting copy manager in place. StartVersionManager
 * launches the first updater and keeps the manual flag and the waiting state;
 * OnFirmwareUpdaterCode uses both to decide whether StartDownloadManager follows. The option value
 * is passed in anew with each call, while values under the user's registry key carry the skip
 * request, the told notice and the pending replacement from one run of the manager to the next.
 */
#include "schedule/UpdateSchedule.h"

#include <shellapi.h>

#include "files/FileOperations.h"
#include "files/RunningProgram.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "language/ManagerLanguages.h"
#include "options/ManagerOptions.h"

namespace {

constexpr LPCWSTR kVersionManagerFile = L"QvVerMng.exe";
constexpr LPCWSTR kDownloadManagerFile = L"QvAUDnldMng.exe";
constexpr LPCWSTR kCopyManagerFile = L"QvAUCpyMng.exe";
constexpr LPCWSTR kWaitingCopyManagerFile = L"_QvAUCpyMng.exe";
constexpr LPCWSTR kUpdatesOffTold = L"UpdatesOffTold";

}  // namespace

LPCWSTR GetSeName(DWORD seIndex) {
    static const LPCWSTR names[] = {L"COMMON", L"TEST", L"EVALUATION"};
    return seIndex < ARRAYSIZE(names) ? names[seIndex] : names[0];
}

void CShellUpdaterStarter::Start(const CString& file, const CString& parameters) {
    ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL);
}

CString CUpdateSchedule::UpdaterPath(LPCWSTR fileName) const {
    return m_installation.programFolder + L"\\" + fileName;
}

BOOL CUpdateSchedule::StartVersionManager(BOOL manual, int checkVersion) {
    if (!manual && checkVersion == CManagerOptions::kCheckNever) return FALSE;
    CString parameters;
    parameters.Format(L"/se:%s", GetSeName(m_installation.seIndex));
    // Kept until the updater reports back, when it selects the download manager's mode.
    m_bManual = manual;
    m_state = kWaitingForFirmwareUpdater;
    m_starter.Start(UpdaterPath(kVersionManagerFile), parameters);
    return TRUE;
}

BOOL CUpdateSchedule::OnFirmwareUpdaterCode(WPARAM code, int checkVersion, int languageIndex) {
    // Accepted in any state. Leaving the waiting state makes a later 1002 fail the test below
    // until StartVersionManager sets it again.
    if (code == FW_UPDATE_STARTED) {
        m_state = kFirmwareUpdateStarted;
        return FALSE;
    }
    if (code != FW_CHECK_DONE || m_state != kWaitingForFirmwareUpdater) return FALSE;
    // Left before the start, so a repeated 1002 is ignored even when StartDownloadManager
    // declines.
    m_state = kIdle;
    return StartDownloadManager(m_bManual, checkVersion, languageIndex);
}

BOOL CUpdateSchedule::StartDownloadManager(BOOL manual, int checkVersion, int languageIndex) {
    // Tested before any write, so this edition leaves LANGAU and SKIPAU as they are.
    if (m_installation.companyId == kCompanyNoUpdate) return FALSE;
    WriteRegDword(m_strUserKey, L"LANGAU", GetUpdaterLanguageValue(languageIndex));
    // The skip is used up by this run, manual or automatic; LANGAU has already been written by
    // then.
    if (ReadRegDword(HKEY_CURRENT_USER, m_strUserKey, L"SKIPAU", 0) == 1) {
        WriteRegDword(m_strUserKey, L"SKIPAU", 0);
        return FALSE;
    }
    // Null for a code without a name, such as 130, which becomes ENG below. This is the
    // installer's language; languageIndex goes to LANGAU alone.
    const LPCWSTR languageName = GetInstallerLanguageName(m_installation.langCode);
    // Option 1 gives mode 0 and option 2 gives mode 1; a manual run has mode 0 whatever the
    // option.
    const int mode = manual ? 0 : checkVersion - 1;
    CString parameters;
    parameters.Format(L"/se:%s /lang:%s /automode:%d /quorra:%d", GetSeName(m_installation.seIndex),
                      languageName ? languageName : L"ENG", mode, 0);
    m_starter.Start(UpdaterPath(kDownloadManagerFile), parameters);
    return TRUE;
}

BOOL CUpdateSchedule::TakeUpdatesOffNotice(int checkVersion) {
    // The updaters' own reading of the setting: what they would check updates with.
    const CAutoUpdateSettings settings(m_strMachineKey, CAutoUpdateSettings::kUrlValue,
                                       CAutoUpdateSettings::kFileNameValue);
    PublisherKey key;
    // Comes before the tests of the option and the edition, so the told mark is reset even where
    // no notice would be given.
    if (settings.GetPublisherKey(key)) {
        // Valid (again): a later damage is told again.
        if (ReadRegDword(HKEY_CURRENT_USER, m_strUserKey, kUpdatesOffTold, 0) != 0)
            WriteRegDword(m_strUserKey, kUpdatesOffTold, 0);
        return FALSE;
    }
    // Returns without setting the mark, so the notice is still due once the check is turned on.
    if (checkVersion == CManagerOptions::kCheckNever || m_installation.companyId == kCompanyNoUpdate) return FALSE;
    if (ReadRegDword(HKEY_CURRENT_USER, m_strUserKey, kUpdatesOffTold, 0) != 0) return FALSE;
    WriteRegDword(m_strUserKey, kUpdatesOffTold, 1);
    return TRUE;
}

BOOL CUpdateSchedule::IsCopyManagerRunning() const {
    // By the program file of a running process, which this program can read even of an
    // elevated one; never by a name of the session, which any process could take first
    // and so keep the manager waiting for ever.
    return IsProcessRunning(UpdaterPath(kCopyManagerFile));
}

// Callers first make sure that the copy manager has ended, because Windows does not delete the
// file of a running program.
void CUpdateSchedule::ReplaceWaitingCopyManager() {
    ReplaceCopyManager(UpdaterPath(kCopyManagerFile), UpdaterPath(kWaitingCopyManagerFile));
    // Cleared whatever the result: a replacement that cannot be made is not retried forever.
    WriteRegDword(m_strUserKey, L"AUM", 0);
}

BOOL CUpdateSchedule::NeedsCopyManagerWait() {
    if (ReadRegDword(HKEY_CURRENT_USER, m_strUserKey, L"AUM", 0) == 0) return FALSE;
    if (IsCopyManagerRunning()) return TRUE;
    ReplaceWaitingCopyManager();
    return FALSE;
}

// Does not read AUM again, and its result has the opposite sense to NeedsCopyManagerWait: TRUE
// ends the wait.
BOOL CUpdateSchedule::FinishCopyManagerWait() {
    if (IsCopyManagerRunning()) return FALSE;
    ReplaceWaitingCopyManager();
    return TRUE;
}

BOOL ReplaceCopyManager(LPCWSTR target, LPCWSTR waiting) {
    // Checked before the target is touched, so the old copy manager is not deleted when there is
    // nothing to replace it.
    if (GetPathKind(waiting) != kPathFile) return FALSE;
    if (GetPathKind(target) == kPathFile && !DeletePath(target)) return FALSE;
    return RenamePath(waiting, target);
}
