/*
 * Keeps the module records in owning lists: a list takes over each raw pointer it is given, and a
 * record creates its own list when its first module arrives.
 */
#include "taskmgr/ModuleInstance.h"

void CModuleList::Add(CModuleInstance* instance) {
    if (instance) m_items.emplace_back(instance);
}

CModuleInstance* CModuleList::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

CModuleInstance::CModuleInstance(const CString& fullPath, HMODULE module)
    : m_fullPath(fullPath), m_baseName(BaseNameOf(fullPath)), m_module(module) {}

CModuleInstance::~CModuleInstance() = default;

void CModuleInstance::AddModule(CModuleInstance* module) {
    if (!module) return;
    if (!m_modules) m_modules.reset(new CModuleList);
    m_modules->Add(module);
}

CString CModuleInstance::BaseNameOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    // Without a backslash the whole path is the name; a path ending in one, such as C:\a\, gives
    // an empty name.
    return slash < 0 ? path : path.Mid(slash + 1);
}
