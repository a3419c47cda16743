/*
 * Ties the life of an XML profile to the program's run: the executable's name gives the path,
 * InitInstance loads from it before the base class starts, reads and writes in between go to the
 * loaded profile, and ExitInstance saves it.
 */
#include "profile/XmlWinApp.h"

CString DefaultProfileFileName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString name(path);
    const int slash = name.ReverseFind(L'\\');
    if (slash >= 0) name = name.Mid(slash + 1);
    // Only the last extension goes, so "a.b.exe" gives "a.b.xml"; a dot at index 0 stays, since
    // cutting there would leave no name.
    const int dot = name.ReverseFind(L'.');
    if (dot > 0) name = name.Left(dot);
    return name + L".xml";
}

CXmlWinApp::CXmlWinApp(LPCWSTR appName) : CWinApp(appName), m_strProfilePath(DefaultProfileFileName()) {}

BOOL CXmlWinApp::InitInstance() {
    m_profile.Load(m_strProfilePath);
    return CWinApp::InitInstance();
}

int CXmlWinApp::ExitInstance() {
    if (!m_strProfilePath.IsEmpty() && m_profile.IsDirty()) m_profile.Save();
    return CWinApp::ExitInstance();
}

int CXmlWinApp::GetProfileInt(LPCWSTR section, LPCWSTR key, int defaultValue) const {
    return m_profile.GetInt(section, key, defaultValue);
}

CString CXmlWinApp::GetProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue) const {
    return m_profile.GetString(section, key, defaultValue);
}

BOOL CXmlWinApp::WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    if (!section) return FALSE;
    return m_profile.WriteString(section, key, value);
}
