// Names found in constant time, compared without regard to case exactly as the C
// runtime's _wcsicmp compares them (each character through towlower): a profile may
// hold tens of thousands of keys, and looking each one up among all the others made
// loading it quadratic.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>

template <typename T>
class CProfileNameIndex {
public:
    T* Find(LPCWSTR name) const {
        if (!name) return nullptr;
        const auto found = m_entries.find(Fold(name));
        return found == m_entries.end() ? nullptr : found->second;
    }
    // Adds the name; false (and nothing changes) when a name equal to it is there.
    bool Add(LPCWSTR name, T* value) { return name && m_entries.emplace(Fold(name), value).second; }
    void Remove(LPCWSTR name) {
        if (name) m_entries.erase(Fold(name));
    }
    void Clear() { m_entries.clear(); }

private:
    static std::wstring Fold(LPCWSTR name) {
        std::wstring folded(name);
        for (wchar_t& c : folded) c = static_cast<wchar_t>(towlower(c));
        return folded;
    }

    std::unordered_map<std::wstring, T*> m_entries;
};
