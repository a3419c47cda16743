// Small helpers of the profile tests: writing profile files in several encodings
// and listing a profile's content as one text.
#pragma once

#include <string>
#include <vector>

#include "TempFolder.h"
#include "profile/XmlProfile.h"

inline std::vector<BYTE> Utf16WithBom(const std::wstring& text) {
    std::vector<BYTE> bytes{0xFF, 0xFE};
    const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
    bytes.insert(bytes.end(), p, p + text.size() * sizeof(wchar_t));
    return bytes;
}

inline void WriteFileBytes(LPCWSTR path, const std::vector<BYTE>& bytes) {
    CTempFolder::WriteBytes(path, bytes.data(), bytes.size());
}

// count elements of that name, each inside the one before.
inline std::wstring Nested(const wchar_t* name, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += std::wstring(L"<") + name + L">";
    for (int i = 0; i < count; ++i) text += std::wstring(L"</") + name + L">";
    return text;
}

// The text repeated count times.
inline std::wstring Repeated(const wchar_t* text, int count) {
    std::wstring all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

inline void WriteUtf16File(LPCWSTR path, const std::wstring& text) { WriteFileBytes(path, Utf16WithBom(text)); }

// "Section[ro]{Key[ro]=Value;...}" for every section in order, so whole profiles
// compare in one expectation.
inline std::wstring Describe(const CXmlProfile& profile) {
    std::wstring out;
    for (size_t s = 0; s < profile.GetSectionCount(); ++s) {
        const CXmlProfileSection& section = profile.GetSection(s);
        out += section.m_strName.Str() + (section.m_bReadOnly ? L"[ro]" : L"") + L"{";
        for (size_t k = 0; k < section.GetKeyCount(); ++k) {
            const CXmlProfileKey& key = section.GetKey(k);
            out += key.m_strName.Str() + (key.m_bReadOnly ? L"[ro]" : L"") + L"=" + key.m_strValue.Str() + L";";
        }
        out += L"}";
    }
    return out;
}

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c < 0x80) ? static_cast<char>(c) : '?';
    return out;
}
