// CAutoUpdateSettings: where an update run fetches the server's version
// information, the local name it keeps that file under, the folder for downloads
// and unpacked files, and the proxy login every transfer is given.
//
// The program's instance reads HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck"
// ("AU_UrlVerInfo", "AU_Tempfile", "AU_PublicKey") once, when first used. The server's
// address is installation configuration without a default: a missing value stays
// empty. The publisher's key that every update must be signed with defaults to the
// one built into the programs. The proxy login has no source and stays empty.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "framework/signature/PublisherKey.h"

class CAutoUpdateSettings {
public:
    static constexpr wchar_t kRegistryKey[] = L"Software\\OSTREL\\Tapdeck";
    static constexpr wchar_t kUrlValue[] = L"AU_UrlVerInfo";
    static constexpr wchar_t kFileNameValue[] = L"AU_Tempfile";
    static constexpr wchar_t kPublicKeyValue[] = L"AU_PublicKey";
    static constexpr wchar_t kLastIssuedValue[] = L"AU_LastIssued";

    // The program's settings, created (and read) on the first call. Call it first on
    // the dialog's thread, before any worker starts.
    static CAutoUpdateSettings* GetInstance();

    // Reads the values under HKEY_LOCAL_MACHINE\subKey (programs with other values,
    // and tests, build their own). lastIssuedValue names the user's value under
    // HKEY_CURRENT_USER\subKey that keeps the issue time of the newest version
    // information accepted.
    CAutoUpdateSettings(LPCWSTR subKey, LPCWSTR urlValue, LPCWSTR fileNameValue,
                        LPCWSTR publicKeyValue = kPublicKeyValue, LPCWSTR lastIssuedValue = kLastIssuedValue);

    const CStringA& GetProxyUserName() const { return m_proxyUserName; }
    const CStringA& GetProxyPassword() const { return m_proxyPassword; }
    const CStringA& GetTempFolder() const { return m_tempFolder; }
    const CStringA& GetVersionInfoUrl() const { return m_versionInfoUrl; }
    const CStringA& GetVersionInfoFileName() const { return m_versionInfoFileName; }

    // The key updates are checked with: the setting's, or the built-in one when the
    // setting is empty; false when the setting holds no valid key.
    bool GetPublisherKey(PublisherKey& key) const { return PublisherKeyFromSetting(m_publicKey, key); }

    // The ISSUED of the newest version information accepted ("" before the first). Only
    // the updaters write it: a replayed older file is refused against it.
    CStringA ReadLastIssued() const;
    bool WriteLastIssued(const char* issued) const;

    void SetTempFolder(const char* folder) { m_tempFolder = folder; }
    // For a program whose values have defaults of its own (the firmware updater).
    void SetVersionInfoLocation(const char* url, const char* fileName) {
        m_versionInfoUrl = url;
        m_versionInfoFileName = fileName;
    }

private:
    CStringA m_proxyUserName;
    CStringA m_proxyPassword;
    CStringA m_tempFolder;
    CStringA m_versionInfoUrl;
    CStringA m_versionInfoFileName;
    CStringA m_publicKey;
    CString m_subKey;
    CString m_lastIssuedValue;
};
