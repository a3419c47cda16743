// Sends this process's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE to keys of the test's
// own while it lives, so what the library reads and writes there never touches the
// machine's registry. The keys are removed afterwards.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "classlib/String.h"

class CRegistryRedirect {
public:
    CRegistryRedirect() {
        static LONG counter = 0;
        m_base.Format(L"Software\\PalmoraTests\\JwCom-%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
        // Both keys are made before either root is redirected.
        m_user = CreateOwnKey(L"user");
        m_machine = CreateOwnKey(L"machine");
        m_active = m_user && m_machine && RegOverridePredefKey(HKEY_CURRENT_USER, m_user) == ERROR_SUCCESS &&
                   RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine) == ERROR_SUCCESS;
        if (!m_active) Restore();
    }
    ~CRegistryRedirect() {
        Restore();
        if (m_user) RegCloseKey(m_user);
        if (m_machine) RegCloseKey(m_machine);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_base);
    }
    CRegistryRedirect(const CRegistryRedirect&) = delete;
    CRegistryRedirect& operator=(const CRegistryRedirect&) = delete;

    // Tests that let the library write must stop when this is false.
    bool IsActive() const { return m_active; }

    // root is HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE as the library sees them.
    static void SetText(HKEY root, LPCWSTR subKey, LPCWSTR valueName, const CString& text) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                       static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // The text value, or false when it is missing.
    static bool GetText(HKEY root, LPCWSTR subKey, LPCWSTR valueName, CString& text) {
        wchar_t buffer[1024] = {};
        DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        const LONG result = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes);
        RegCloseKey(key);
        text = buffer;
        return result == ERROR_SUCCESS;
    }

private:
    static void Restore() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    }
    HKEY CreateOwnKey(LPCWSTR name) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_base + L"\\" + name, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        return key;
    }

    CString m_base;
    HKEY m_user = nullptr;
    HKEY m_machine = nullptr;
    bool m_active = false;
};
