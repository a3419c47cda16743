// CAutoUpdateSettings: where an update run fetches the server's version
// information, the local name it keeps that file under, the folder for downloads
// and unpacked files, and the proxy login every transfer is given.
//
// The program's instance reads HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck"
// ("AU_UrlVerInfo", "AU_Tempfile") once, when first used. There are no built-in
// defaults: the server's address is installation configuration, and a missing value
// stays empty. The proxy login has no source and stays empty.
#pragma once

#include <windows.h>

#include "classlib/String.h"

class CAutoUpdateSettings {
public:
    static constexpr wchar_t kRegistryKey[] = L"Software\\OSTREL\\Tapdeck";
    static constexpr wchar_t kUrlValue[] = L"AU_UrlVerInfo";
    static constexpr wchar_t kFileNameValue[] = L"AU_Tempfile";

    // The program's settings, created (and read) on the first call. Call it first on
    // the dialog's thread, before any worker starts.
    static CAutoUpdateSettings* GetInstance();

    // Reads the two values under HKEY_LOCAL_MACHINE\subKey (programs with other
    // values, and tests, build their own).
    CAutoUpdateSettings(LPCWSTR subKey, LPCWSTR urlValue, LPCWSTR fileNameValue);

    const CStringA& GetProxyUserName() const { return m_proxyUserName; }
    const CStringA& GetProxyPassword() const { return m_proxyPassword; }
    const CStringA& GetTempFolder() const { return m_tempFolder; }
    const CStringA& GetVersionInfoUrl() const { return m_versionInfoUrl; }
    const CStringA& GetVersionInfoFileName() const { return m_versionInfoFileName; }

    void SetTempFolder(const char* folder) { m_tempFolder = folder; }

private:
    CStringA m_proxyUserName;
    CStringA m_proxyPassword;
    CStringA m_tempFolder;
    CStringA m_versionInfoUrl;
    CStringA m_versionInfoFileName;
};
