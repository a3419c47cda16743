// CXmlElement: one element of the tree CXmlParser builds.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"

class CXmlElement {
public:
    CXmlElement() = default;
    explicit CXmlElement(CXmlElement* parent) : m_pParent(parent) {}
    virtual ~CXmlElement() = default;
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;

    // The value of the attribute of that name (exact case), entities decoded; empty
    // when the element has no such attribute.
    CString GetAttribute(LPCWSTR name) const;

    // Appends a new child and returns it.
    CXmlElement* AddChild();
    void RemoveChildren() { m_children.clear(); }
    size_t GetChildCount() const { return m_children.size(); }
    const CXmlElement* GetChild(size_t index) const { return m_children[index].get(); }

    CString m_strName;
    CString m_strAttributes;  // the start tag after the name, trimmed
    CString m_strValue;       // the character content, trimmed
    CXmlElement* m_pParent = nullptr;

private:
    std::vector<std::unique_ptr<CXmlElement>> m_children;
};
