/*
 * Keeps the list of opened touch controllers in step with the link. Bind opens the link, lets it
 * settle and rebuilds the list; it may then narrow the link to one device, which needs a second
 * rebuild because the hardware indexes can change. Rebuild recognises a device by the instance
 * part of its path, so an entry survives a change of index. The selected path outlives Unbind, so
 * a later Bind tries the same restriction again.
 */
#include "RcDeviceList.h"

#include <algorithm>

#include "ModelCode.h"
#include "registry/RegistryHelpers.h"

namespace {

// The link's result when it opened at least one device.
constexpr int kLinkOpened = 3;

}  // namespace

CRcDeviceList::CRcDeviceList(ILinkApi& link, DWORD settleMs)
    : m_link(link), m_settleMs(settleMs), m_notifications(&ReadRegString) {}

CString CRcDeviceList::InstanceTextOf(const CString& path) {
    const int first = path.Find(L'#');
    if (first < 0) return CString();
    const int second = path.Find(L'#', first + 1);
    if (second < 0) return CString();
    const int third = path.Find(L'#', second + 1);
    // Without a third '#' the rest of the path counts. For "a#b#c#d" the marks are at 1, 3 and 5,
    // so Mid(4, 1) gives "c".
    const int end = third < 0 ? path.GetLength() : third;
    return path.Mid(second + 1, end - second - 1);
}

bool CRcDeviceList::Bind(HWND window, UINT linkMessage, UINT boundMessage) {
    m_window = window;
    m_linkMessage = linkMessage;
    m_boundMessage = boundMessage;
    // Checked before anything is registered or opened, so a zero message has nothing to undo.
    if (m_linkMessage == 0) return false;
    if (m_window) m_notifications.Register(m_window);
    if (m_link.Init(m_window, m_linkMessage) < kLinkOpened) return false;
    if (m_settleMs) Sleep(m_settleMs);
    Rebuild();
    // One touch controller among other devices of the link: keep the link to it.
    if (m_entries.size() == 1 && m_link.GetOpenedHwNum() > 1) m_selectedPath = m_entries.front()->fullPath;
    if (!m_selectedPath.IsEmpty() && m_link.UseOnlyOneDevice(m_selectedPath)) {
        Rebuild();
        TakeIndexZeroAsCurrent();
    }
    if (m_window) ::PostMessageW(m_window, m_boundMessage, 1, 0);
    return !m_entries.empty();
}

void CRcDeviceList::Unbind() {
    if (m_settleMs) Sleep(m_settleMs);
    m_link.Uninit();
    m_window = nullptr;
    m_linkMessage = 0;
    m_boundMessage = 0;
    // Frees the entries, so pointers from FirstWithHardwareIndex and references from At must not
    // be kept across this call.
    m_entries.clear();
}

void CRcDeviceList::Rebuild() {
    // Mark and sweep: entries not seen again in the loop below are erased at the end, and the
    // survivors keep their order.
    for (auto& entry : m_entries) entry->present = false;
    const int opened = m_link.GetOpenedHwNum();
    for (int i = 0; i < opened; ++i) {
        CString path;
        // A known device whose path cannot be read stays unmarked and is dropped by the sweep.
        if (!m_link.GetDevicePath(i, path)) continue;
        const CString instance = InstanceTextOf(path);
        if (LinkEntry* known = FindByInstance(instance)) {
            // The current device is followed by its instance text, so its index moves along when
            // the link renumbers it.
            if (known->instanceText == m_currentPath && known->hardwareIndex != i) m_currentIndex = i;
            known->hardwareIndex = i;
            known->present = true;
            continue;
        }
        const DWORD firmware = m_link.GetFirmwareVer(i);
        const int model = ModelCodeOf(firmware);
        // Hardware that is no known touch controller gets no entry, so a position in the list can
        // differ from the hardware index.
        if (model == kNoModel) continue;
        auto entry = std::make_unique<LinkEntry>();
        entry->instanceText = instance;
        entry->fullPath = path;
        entry->modelCode = model;
        entry->firmwareWord = firmware;
        entry->hardwareIndex = i;
        entry->present = true;
        m_entries.push_back(std::move(entry));
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((*it)->present) {
            ++it;
            continue;
        }
        if ((*it)->instanceText == m_currentPath) {
            m_currentPath.Empty();
            m_currentIndex = -1;
        }
        it = m_entries.erase(it);
    }
}

void CRcDeviceList::RestrictTo(int hardwareIndex) {
    const LinkEntry* entry = FirstWithHardwareIndex(hardwareIndex);
    if (!entry) return;
    const CString path = entry->fullPath;  // the entry may go with the rebuild
    if (!m_link.UseOnlyOneDevice(path)) return;
    Rebuild();
    TakeIndexZeroAsCurrent();
}

const LinkEntry* CRcDeviceList::FirstWithHardwareIndex(int hardwareIndex) const {
    for (const auto& entry : m_entries)
        if (entry->hardwareIndex == hardwareIndex) return entry.get();
    return nullptr;
}

int CRcDeviceList::CurrentModelCode() const {
    // An index of -1 matches no entry, since Rebuild assigns indexes from 0 up.
    const LinkEntry* current = FirstWithHardwareIndex(m_currentIndex);
    return current ? current->modelCode : kNoModel;
}

LinkEntry* CRcDeviceList::FindByInstance(const CString& instanceText) {
    for (auto& entry : m_entries)
        if (entry->instanceText == instanceText) return entry.get();
    return nullptr;
}

void CRcDeviceList::TakeIndexZeroAsCurrent() {
    // If index 0 has no entry, the current device stays as it was.
    if (const LinkEntry* first = FirstWithHardwareIndex(0)) {
        m_currentPath = first->instanceText;
        m_currentIndex = 0;
    }
}
