// CPalmoraHardware: the USB topology as the USB-tree library reports it, reduced to
// connection entries: a touch controller of the maker and a DisplayLink display
// adapter under one common hub. The pairing of touch devices with monitors uses the
// entries to tell which monitor a touch controller belongs to.
//
// A hidden message-only window holds a hidden tree control that Wirelet.dll fills;
// everything runs on the thread that created the object.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "classlib/Window.h"
#include "usbtree/WireletDyn.h"

struct CConnectionEntry {
    HTREEITEM key = nullptr;   // the common parent of the adapter and the touch controller
    CString adapterText;       // the adapter node's text (or its parent's)
    CString touchText;         // the touch controller node's text
    USHORT adapterProductId = 0;
    USHORT touchProductId = 0;
    CString siblingText;       // the device next to an adapter whose ids come from its parent
};

class CPalmoraHardware : public CWnd {
public:
    static constexpr int kTreeControlId = 1000;

    CPalmoraHardware() = default;
    // Frees the entries, lets the tree library go and destroys the windows.
    ~CPalmoraHardware() override;

    // Creates the window and the tree control and binds the tree library, which is
    // told which tree to fill. FALSE when the window could not be created.
    BOOL Create();

    // Has the tree library read the topology again and rebuilds the connection
    // entries; returns their number (0 without the tree library).
    int Refresh();

    // With no tree library (or no entry found) and a single touch device, the
    // device's type alone says which adapter it goes with: adds such an entry for the
    // device's path. False when the type has no such rule.
    bool AddFallbackEntry(int deviceType, const CString& touchPath);

    const std::vector<CConnectionEntry>& GetEntries() const { return m_entries; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    HWND GetTreeWindow() const { return m_tree; }
    bool HasTreeLibrary() const { return m_loader && m_loader->IsLoaded(); }

private:
    void WalkTree();
    CConnectionEntry& EntryFor(HTREEITEM key);

    HWND m_tree = nullptr;
    std::unique_ptr<CWireletDyn> m_loader;
    std::vector<CConnectionEntry> m_entries;
};
