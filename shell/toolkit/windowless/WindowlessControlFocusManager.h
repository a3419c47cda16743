// CWindowlessControlFocusManager: which windowless control of one host window has
// the keyboard focus and which holds the touch capture. One per host, owned by the
// host; the controls only point to it. Controls are not owned.
#pragma once

#include <windows.h>

#include <vector>

class CWindowlessControl;

class CWindowlessControlFocusManager {
public:
    CWindowlessControlFocusManager() = default;
    virtual ~CWindowlessControlFocusManager() { RemoveAll(); }
    CWindowlessControlFocusManager(const CWindowlessControlFocusManager&) = delete;
    CWindowlessControlFocusManager& operator=(const CWindowlessControlFocusManager&) = delete;

    // Adds an entry unless one with this id and control exists.
    void Add(int id, CWindowlessControl* control);
    // Marks the control's entry; the control that was marked before, or null.
    CWindowlessControl* SetFocusControl(CWindowlessControl* control);
    CWindowlessControl* SetCaptureControl(CWindowlessControl* control);
    // Unmarks the capturing control and releases the thread's mouse capture.
    void ReleaseCapture();
    // Forgets every entry, the focus and the capture; the host calls it before it
    // deletes its controls.
    void RemoveAll();
    // Forgets the control's entries (and its focus or capture) before it is deleted
    // on its own.
    void Remove(CWindowlessControl* control);

    CWindowlessControl* GetFocusControl() const { return m_pFocus; }
    CWindowlessControl* GetCaptureControl() const { return m_pCapture; }
    // Whether a control holds the capture, and whether it has this id.
    BOOL HasCapture() const { return m_pCapture != nullptr; }
    BOOL IsCaptureId(int id) const { return m_pCapture && m_nCaptureId == id; }

private:
    struct Entry {
        int id;
        CWindowlessControl* control;
        BOOL focused;
        BOOL captured;
    };
    // Moves the mark (focused or captured) to the control's entry.
    CWindowlessControl* MoveMark(BOOL Entry::*mark, CWindowlessControl* control, Entry** marked);

    std::vector<Entry> m_entries;  // in the order added
    CWindowlessControl* m_pFocus = nullptr;
    CWindowlessControl* m_pCapture = nullptr;
    int m_nCaptureId = 0;
};
