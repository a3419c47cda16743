/*
 * Reads the updater's settings with fallbacks and writes one per-user mark through the registry
 * API. Reading cannot fail outwardly: an empty string from ReadRegistryString counts as no
 * setting.
 */
#include "fwinfo/FwRegistry.h"

#include "sysutil/RegistryRead.h"

FwVersionInfoLocation ReadFwVersionInfoLocation(LPCWSTR subKey) {
    FwVersionInfoLocation location;
    location.url = ReadRegistryString(subKey, L"FU_UrlVerInfo");
    if (location.url.IsEmpty()) location.url = CString(kFwUpdateServer) + L"/Tapdeck/verinfo_hw.xml";
    location.fileName = ReadRegistryString(subKey, L"FU_Tempfile");
    if (location.fileName.IsEmpty()) location.fileName = L"verinfo_hw_tf.xml";
    return location;
}

CString ReadTapdeckInstallFolder() {
    return ReadRegistryString(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe", L"Path");
}

bool WriteSkipAutoUpdate() {
    // Starts true and can only be cleared, so one failed key makes the result false while the
    // remaining keys are still tried.
    bool all = true;
    const DWORD one = 1;
    for (const wchar_t* subKey :
         {L"Software\\OSTREL\\Tapdeck", L"Software\\OSTREL\\Lumbra", L"Software\\OSTREL\\Kelvo"}) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        if (result == ERROR_SUCCESS) {
            // Reusing result makes a key that opens but refuses the value count as a failure too.
            result = RegSetValueExW(key, L"SKIPAU", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
            RegCloseKey(key);
        }
        all = all && result == ERROR_SUCCESS;
    }
    return all;
}
