#include "profile/XmlElement.h"

#include "profile/XmlText.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

// The attributes are read as name="value" (or name='value') pairs from the start, so
// a name is only found as a whole attribute name, never inside another attribute's
// name or value.
CString CXmlElement::GetAttribute(LPCWSTR name) const {
    if (!name || !*name) return CString();
    const std::wstring& text = m_strAttributes.Str();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const size_t nameStart = i;
        while (i < text.size() && text[i] != L'=' && !IsBlank(text[i])) ++i;
        const std::wstring attributeName = text.substr(nameStart, i - nameStart);
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size() || text[i] != L'=') {
            if (attributeName.empty()) break;  // nothing readable is left
            continue;                          // an attribute without value
        }
        ++i;
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::wstring value;
        if (i < text.size() && (text[i] == L'"' || text[i] == L'\'')) {
            const wchar_t quote = text[i++];
            const size_t end = text.find(quote, i);
            value = text.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
            i = end == std::wstring::npos ? text.size() : end + 1;
        } else {
            const size_t start = i;
            while (i < text.size() && !IsBlank(text[i])) ++i;
            value = text.substr(start, i - start);
        }
        if (attributeName == name) return DecodeXmlEntities(value.c_str());
    }
    return CString();
}

CXmlElement* CXmlElement::AddChild() {
    m_children.push_back(std::make_unique<CXmlElement>(this));
    return m_children.back().get();
}
