// Registry values a test sets for the program it runs, each restored (or removed) when
// the object goes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "classlib/String.h"

// Keeps a log of old values, one record per Set call, and undoes it from the end. SetText and
// SetDword only prepare type and size for Set.
class CRegistryValues {
public:
    ~CRegistryValues() {
        // Newest first, so a value set twice ends at its oldest state: with 1 replaced by 2 and
        // then 3, the log holds 1, 2 and the loop writes 2, then 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(it->root, it->key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
                ERROR_SUCCESS)
                continue;
            if (it->existed) RegSetValueExW(key, it->name, 0, it->type, it->data.data(), static_cast<DWORD>(it->data.size()));
            else RegDeleteValueW(key, it->name);
            RegCloseKey(key);
        }
    }
    void SetText(HKEY root, const CString& key, LPCWSTR name, const CString& text) {
        // The size is in bytes and counts the ending null: "ab" gives (2 + 1) * 2 = 6.
        Set(root, key, name, REG_SZ, text.GetString(), (text.GetLength() + 1) * sizeof(wchar_t));
    }
    void SetDword(HKEY root, const CString& key, LPCWSTR name, DWORD value) {
        Set(root, key, name, REG_DWORD, &value, sizeof(value));
    }

private:
    struct Saved {
        HKEY root;
        CString key, name;
        bool existed;
        DWORD type;
        std::vector<BYTE> data;
    };
    void Set(HKEY root, const CString& keyName, LPCWSTR name, DWORD type, const void* data, size_t size) {
        HKEY key = nullptr;
        // On failure this leaves Set with nothing logged or written; the test is marked failed,
        // but its caller runs on.
        ASSERT_EQ(RegCreateKeyExW(root, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        Saved saved = {root, keyName, name, false, 0, {}};
        DWORD bytes = 0;
        // The first query asks only for type and size, the second fetches the data. A value not
        // found keeps existed false and is deleted at the end.
        if (RegQueryValueExW(key, name, nullptr, &saved.type, nullptr, &bytes) == ERROR_SUCCESS) {
            saved.data.resize(bytes);
            saved.existed =
                RegQueryValueExW(key, name, nullptr, &saved.type, saved.data.data(), &bytes) == ERROR_SUCCESS;
        }
        m_saved.push_back(saved);
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        RegCloseKey(key);
    }
    std::vector<Saved> m_saved;
};
