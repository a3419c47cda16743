// Test helper: sets the current user's Internet settings (direct access, or a proxy
// with its bypass list) and puts the earlier ones back at the end of the scope.
//
// The values are written where Wine's WinInet reads them (ProxyEnable, ProxyServer,
// ProxyOverride under HKCU "...\Internet Settings"); Wine does not store a bypass
// list given through InternetSetOption. The settings are shared by every program of
// the Wine prefix, so tests that change them, or that make WinInet connections, hold
// the "internetsettings" lock.
#pragma once

#include <windows.h>

#include <wininet.h>

#include <string>

class InternetSettingsScope {
public:
    InternetSettingsScope() {
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        for (Saved& value : m_saved) Save(value);
    }
    ~InternetSettingsScope() {
        for (Saved& value : m_saved) Restore(value);
        Changed();
        if (m_key) RegCloseKey(m_key);
    }
    InternetSettingsScope(const InternetSettingsScope&) = delete;
    InternetSettingsScope& operator=(const InternetSettingsScope&) = delete;

    void Direct() {
        SetDword("ProxyEnable", 0);
        RegDeleteValueA(m_key, "ProxyServer");
        RegDeleteValueA(m_key, "ProxyOverride");
        Changed();
    }
    void ManualProxy(const std::string& server, const std::string& bypass) {
        SetDword("ProxyEnable", 1);
        SetText("ProxyServer", server);
        SetText("ProxyOverride", bypass);
        Changed();
    }

private:
    static constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    struct Saved {
        const char* name;
        bool present = false;
        DWORD type = 0;
        std::string data;
    };

    void Save(Saved& value) {
        DWORD size = 0;
        if (RegQueryValueExA(m_key, value.name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return;
        value.data.resize(size);
        value.present = RegQueryValueExA(m_key, value.name, nullptr, &value.type,
                                         reinterpret_cast<BYTE*>(&value.data[0]), &size) == ERROR_SUCCESS;
    }
    void Restore(const Saved& value) {
        if (!value.present) {
            RegDeleteValueA(m_key, value.name);
            return;
        }
        RegSetValueExA(m_key, value.name, 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                       static_cast<DWORD>(value.data.size()));
    }
    void SetDword(const char* name, DWORD value) {
        RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    void SetText(const char* name, const std::string& text) {
        RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
    static void Changed() {
        InternetSetOptionA(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
        InternetSetOptionA(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
    }

    HKEY m_key = nullptr;
    Saved m_saved[3] = {{"ProxyEnable"}, {"ProxyServer"}, {"ProxyOverride"}};
};
