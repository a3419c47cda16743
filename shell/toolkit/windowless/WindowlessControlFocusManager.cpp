/*
 * Keeps a list of id and control pairs, each with a focus mark and a capture mark, and mirrors the
 * marked entries in m_pFocus, m_pCapture and m_nCaptureId so that queries need no search. Focus
 * and capture both change through MoveMark. A control has to be added before it can be marked and
 * taken out before it is deleted, because the list holds plain pointers.
 */
#include "windowless/WindowlessControlFocusManager.h"

void CWindowlessControlFocusManager::Add(int id, CWindowlessControl* control) {
    for (const Entry& entry : m_entries)
        if (entry.id == id && entry.control == control) return;
    m_entries.push_back(Entry{id, control, FALSE, FALSE});
}

CWindowlessControl* CWindowlessControlFocusManager::MoveMark(BOOL Entry::*mark, CWindowlessControl* control,
                                                             Entry** marked) {
    CWindowlessControl* previous = nullptr;
    *marked = nullptr;
    // The pass runs to the end because the old mark may sit behind the new one. Clearing comes
    // before setting, so marking the marked control again returns that control and keeps its mark.
    for (Entry& entry : m_entries) {
        if (entry.*mark) {
            entry.*mark = FALSE;
            previous = entry.control;
        }
        // A control added under two ids is marked only at its first entry. A null or unknown
        // control just clears the old mark.
        if (control && entry.control == control && !*marked) {
            entry.*mark = TRUE;
            *marked = &entry;
        }
    }
    return previous;
}

CWindowlessControl* CWindowlessControlFocusManager::SetFocusControl(CWindowlessControl* control) {
    Entry* marked = nullptr;
    CWindowlessControl* previous = MoveMark(&Entry::focused, control, &marked);
    m_pFocus = marked ? marked->control : nullptr;
    return previous;
}

CWindowlessControl* CWindowlessControlFocusManager::SetCaptureControl(CWindowlessControl* control) {
    Entry* marked = nullptr;
    CWindowlessControl* previous = MoveMark(&Entry::captured, control, &marked);
    m_pCapture = marked ? marked->control : nullptr;
    m_nCaptureId = marked ? marked->id : 0;
    return previous;
}

void CWindowlessControlFocusManager::ReleaseCapture() {
    for (Entry& entry : m_entries) {
        if (entry.captured) {
            entry.captured = FALSE;
            // MoveMark leaves at most one entry captured, so the first hit is the last.
            break;
        }
    }
    // Cleared before the Win32 call, which sends WM_CAPTURECHANGED at once: a handler that asks
    // here already finds no capture.
    m_pCapture = nullptr;
    m_nCaptureId = 0;
    ::ReleaseCapture();
}

void CWindowlessControlFocusManager::RemoveAll() {
    m_entries.clear();
    m_pFocus = nullptr;
    // The controls go next: a capture left behind would point at a deleted one.
    m_pCapture = nullptr;
    m_nCaptureId = 0;
}

void CWindowlessControlFocusManager::Remove(CWindowlessControl* control) {
    if (!control) return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->control == control) it = m_entries.erase(it);
        else ++it;
    }
    if (m_pFocus == control) m_pFocus = nullptr;
    if (m_pCapture == control) {
        m_pCapture = nullptr;
        m_nCaptureId = 0;
    }
}
