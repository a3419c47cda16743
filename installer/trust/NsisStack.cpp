/*
 * Moves strings between C++ and the script by unlinking and linking blocks at the head of the list
 * both share.
 */
#include "NsisStack.h"

namespace installtrust {

std::wstring NsisStack::Pop() {
    NsisStackEntry* entry = m_top ? *m_top : nullptr;
    if (!entry) return std::wstring();
    *m_top = entry->next;
    // Stops at the string size even when no terminator comes first.
    size_t length = 0;
    while (length < static_cast<size_t>(m_stringSize) && entry->text[length] != L'\0') ++length;
    std::wstring text(entry->text, length);
    GlobalFree(entry);
    return text;
}

void NsisStack::Push(const std::wstring& text) {
    if (!m_top || m_stringSize <= 0) return;
    auto* entry = static_cast<NsisStackEntry*>(
        GlobalAlloc(GPTR, sizeof(NsisStackEntry) + static_cast<size_t>(m_stringSize) * sizeof(wchar_t)));
    if (!entry) return;
    // Keeps at most m_stringSize - 1 characters, then the terminator.
    lstrcpynW(entry->text, text.c_str(), m_stringSize);
    entry->next = *m_top;
    *m_top = entry;
}

}  // namespace installtrust
