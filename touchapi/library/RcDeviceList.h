// CRcDeviceList: the touch library's view of the hardware the device link library
// has opened. It binds and unbinds the link, keeps one entry per opened touch
// controller in the order first seen (the hardware-table order), can restrict the
// link to one device, and knows the link's current device.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "LinkApi.h"
#include "classlib/String.h"
#include "watcher/DevNotifyHelper.h"

struct LinkEntry {
    CString instanceText;  // the device path between its second and third '#'
    CString fullPath;      // as the link gives it
    int modelCode = 0;     // 100..112
    DWORD firmwareWord = 0;
    int hardwareIndex = 0;  // index of the hardware in the link
    bool present = false;   // seen by the last rebuild
};

class CRcDeviceList {
public:
    // settleMs: the pause before the list is read after opening the link, and before
    // the link is closed.
    explicit CRcDeviceList(ILinkApi& link, DWORD settleMs = 100);
    CRcDeviceList(const CRcDeviceList&) = delete;
    CRcDeviceList& operator=(const CRcDeviceList&) = delete;

    // Registers window for device-interface notifications (HID, USB devices, audio),
    // opens the link for it (link notifications arrive as linkMessage) and reads the
    // list; with one touch controller among several opened devices, restricts the link
    // to it. Posts (boundMessage, 1, 0) to window when bound. False when the link
    // opened no hardware.
    bool Bind(HWND window, UINT linkMessage, UINT boundMessage);
    // Closes the link and drops the entries; the selected path and the current device
    // stay.
    void Unbind();
    // Drops the device-interface registrations.
    void DropNotifications() { m_notifications.Clear(); }
    // Re-reads the link's hardware into the entries.
    void Rebuild();
    // Restricts the link to the entry with that hardware index.
    void RestrictTo(int hardwareIndex);

    size_t Count() const { return m_entries.size(); }
    const LinkEntry& At(size_t position) const { return *m_entries[position]; }
    const LinkEntry* FirstWithHardwareIndex(int hardwareIndex) const;
    // Model code of the link's current device; 0 when none.
    int CurrentModelCode() const;

    const CString& CurrentDevicePath() const { return m_currentPath; }
    int CurrentHardwareIndex() const { return m_currentIndex; }
    const CString& SelectedPath() const { return m_selectedPath; }

    // The part of a link device path between its second and third '#'.
    static CString InstanceTextOf(const CString& path);

private:
    LinkEntry* FindByInstance(const CString& instanceText);
    // After a restriction the link's only device has hardware index 0.
    void TakeIndexZeroAsCurrent();

    ILinkApi& m_link;
    DWORD m_settleMs;
    HWND m_window = nullptr;
    UINT m_linkMessage = 0;
    UINT m_boundMessage = 0;
    // While the link is bound, device events reach the window twice: here and through
    // the connection watcher's own registrations.
    CDevNotifyHelper m_notifications;
    CString m_currentPath = L"Unknown";
    int m_currentIndex = -1;
    CString m_selectedPath;
    std::vector<std::unique_ptr<LinkEntry>> m_entries;
};
