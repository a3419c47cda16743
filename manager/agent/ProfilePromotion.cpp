/*
 * Turns on models not yet shown once a profile search finds a file of theirs that is not a shipped
 * default. Each such row's prefixes are searched in the user's folder until one matches.
 */
#include "agent/ProfilePromotion.h"

namespace {

constexpr LPCWSTR kDefaultProfileEnding = L"_DEFAULT.xml";

bool IsDefaultProfileName(const CString& name) {
    const int endingLength = static_cast<int>(wcslen(kDefaultProfileEnding));
    return name.GetLength() >= endingLength && name.Right(endingLength) == kDefaultProfileEnding;
}

bool HasUserProfileWithPrefix(const CString& userFolder, LPCWSTR prefix) {
    const CString pattern = userFolder + L"\\" + prefix + L"*.xml";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    // A missing folder and a folder without a match both count as no profile.
    if (search == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDefaultProfileName(found.cFileName)) any = true;
    } while (!any && FindNextFileW(search, &found));
    FindClose(search);
    return any;
}

}  // namespace

BOOL ModelHasUserProfile(const CString& userFolder, int row) {
    const ManagerModel* model = GetManagerModel(row);
    // An empty folder would make the pattern start with a backslash and search the root of the
    // current drive.
    if (!model || userFolder.IsEmpty()) return FALSE;
    for (int i = 0; i < model->profilePrefixCount; ++i)
        if (HasUserProfileWithPrefix(userFolder, model->profilePrefixes[i])) return TRUE;
    return FALSE;
}

BOOL PromoteModelsWithProfiles(CManagerOptions& options, const CString& userFolder) {
    CSingleLock lock(&options.GetLock(), TRUE);
    BOOL changed = FALSE;
    for (int row = 0; row < kModelRowCount; ++row) {
        // The value is tested first, so a model the user turned off stays off and its files are
        // not searched.
        if (options.Enable[row] != CManagerOptions::kEnableNotShown || !ModelHasUserProfile(userFolder, row)) continue;
        options.Enable[row] = CManagerOptions::kEnableOn;
        changed = TRUE;
    }
    if (changed) options.Save();
    return changed;
}
