#include "options/ManagerOptions.h"

CManagerOptions::CManagerOptions(CXmlProfile& profile, LPCWSTR userKey) : m_profile(profile), m_strUserKey(userKey) {
    Load();
}

void CManagerOptions::Load() {
    // The installation may seed the update choice; the profile's own value wins.
    const int seededCheck =
        static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, m_strUserKey, L"CHKVER", kCheckNotify));
    CHKVER = m_profile.GetInt(kOptionSection, L"CHKVER", seededCheck);
    Lang = m_profile.GetString(kOptionSection, L"Lang", L"");
    for (int row = 0; row < kModelRowCount; ++row)
        Enable[row] = m_profile.GetInt(kEnableSection, GetManagerModel(row)->enableKey, kEnableNotShown);
    UseAsTouchMouse = m_profile.GetInt(kOptionSection, L"UseAsTouchMouse", 0);
    TouchMouseMode = m_profile.GetInt(kOptionSection, L"TouchMouseMode", 0);
    ReturnFocus = m_profile.GetInt(kOptionSection, L"ReturnFocus", kReturnFocusDefault);
}

BOOL CManagerOptions::Save() {
    m_profile.WriteInt(kOptionSection, L"CHKVER", CHKVER);
    m_profile.WriteString(kOptionSection, L"Lang", Lang);
    for (int row = 0; row < kModelRowCount; ++row)
        m_profile.WriteInt(kEnableSection, GetManagerModel(row)->enableKey, Enable[row]);
    m_profile.WriteInt(kOptionSection, L"UseAsTouchMouse", UseAsTouchMouse);
    m_profile.WriteInt(kOptionSection, L"TouchMouseMode", TouchMouseMode);
    m_profile.WriteInt(kOptionSection, L"ReturnFocus", ReturnFocus);

    if (m_profile.IsDirty() && !m_profile.Save()) return FALSE;
    // Reading the file back picks up what other writers of the profile stored. Only
    // after a good save, or the unsaved changes of every section would be lost; and
    // only with a file, or the whole profile would be emptied.
    const CString path = m_profile.GetPath();
    if (!path.IsEmpty()) m_profile.Load(path);
    return TRUE;
}
