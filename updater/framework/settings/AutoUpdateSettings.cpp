#include "framework/settings/AutoUpdateSettings.h"

#include "sysutil/RegistryRead.h"

CAutoUpdateSettings* CAutoUpdateSettings::GetInstance() {
    static CAutoUpdateSettings* instance = new CAutoUpdateSettings(kRegistryKey, kUrlValue, kFileNameValue);
    return instance;
}

CAutoUpdateSettings::CAutoUpdateSettings(LPCWSTR subKey, LPCWSTR urlValue, LPCWSTR fileNameValue,
                                         LPCWSTR publicKeyValue)
    : m_versionInfoUrl(ReadRegistryString(subKey, urlValue)),
      m_versionInfoFileName(ReadRegistryString(subKey, fileNameValue)),
      m_publicKey(ReadRegistryString(subKey, publicKeyValue)) {}
