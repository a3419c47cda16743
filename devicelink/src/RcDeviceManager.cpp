/*
 * Keeps the list of opened receiver objects behind the library's exports and decides which of them
 * a call reaches. Devices are opened without the manager lock, then listed under it; they leave
 * the list under the lock too and are deleted after it is let go, once no call holds them. Calls
 * that may take long hold their device by a counter instead of the lock, while short reads run
 * under the lock. Starting, stopping and retiring the periodic poll are also done here, and IR
 * callbacks from the devices are queued for its delivery.
 */
#include "RcDeviceManager.h"

#include <cstring>

#include <algorithm>
#include <memory>

#include "DeviceTypes.h"

namespace {

// With fewer devices than this, SetDefaultIrHw has no choice to make and leaves the first one
// active.
const int kDefaultIrHwMinDevices = 2;
// How long the end of the library waits for a poll cycle in progress before it leaves
// the rest to that cycle: a client callback may be waiting for the very thread that
// ends the library.
const DWORD kRetireWaitMs = 1000;
// 8-byte command that asks a first-generation receiver for its controller's firmware.
const BYTE kAtmegaVersionCommand[KELVORC_PACKET_SIZE] = {0x8F, 0, 0, 0, 0, 0, 0, 0x8C};

}  // namespace

// The two sources and the last state are kept as references, so they must outlive the manager. A
// capacity of 0 becomes 1, so there is room for at least one kept touch packet.
CRcDeviceManager::CRcDeviceManager(CRcDeviceSource& devices, CRcTimeSource& time, LONG& lastState,
                                   size_t notifiedTouchCapacity)
    : m_source(devices),
      m_time(time),
      m_state(lastState),
      m_notifiedCapacity(std::max<size_t>(notifiedTouchCapacity, 1)) {}

// The poll is stopped first: a cycle in progress finishes with the devices it has.
CRcDeviceManager::~CRcDeviceManager() {
    StopPollTimer();
    // Unlinking under the lock and deleting after it lets calls that still hold a device finish.
    // It also comes before the members go, because each listed device has a relay that points back
    // to this manager.
    std::vector<CHWComBase*> devices;
    {
        CSingleLock lock(&m_lock, TRUE);
        devices = UnlinkAll();
    }
    DeleteWhenUnused(devices);
}

bool CRcDeviceManager::IsAcceptedClientKey(UINT key) {
    return key == KELVORC_TOUCH_CLIENT_KEY || key == KELVORC_STANDARD_CLIENT_KEY;
}

// The window, message and IR settings are stored before InitCommon, since the poll may already be
// running when that returns.
int CRcDeviceManager::Init(HWND window, UINT message, UINT clientKey, int irMode, KelvoRcIrCallback irParameter,
                           int indexInWParam) {
    m_indexInWParam = indexInWParam;
    m_window = window;
    m_message = message;
    m_irMode = irMode;
    m_irParameter = irParameter;
    return InitCommon(clientKey, true);
}

// Differs from Init in that notifications get a callback instead of a window, and no IR
// configuration is sent to the active device.
int CRcDeviceManager::InitPlugin(KelvoRcNotifyCallback callback, UINT clientKey) {
    m_indexInWParam = 0;
    m_callback = callback;
    m_irMode = 0;
    m_irParameter = nullptr;
    return InitCommon(clientKey, false);
}

int CRcDeviceManager::InitCommon(UINT clientKey, bool applyIrMode) {
    m_fastPoll = clientKey == KELVORC_TOUCH_CLIENT_KEY;
    // A refused key returns before the list is touched, so devices from an earlier call stay
    // listed.
    if (!IsAcceptedClientKey(clientKey)) return KELVORC_INIT_BAD_KEY;
    std::vector<CHWComBase*> devices;
    {
        CSingleLock lock(&m_lock, TRUE);
        // A second initialisation drops the devices of the first before opening anew, so that the
        // old objects do not keep the hardware while the new ones try to open it.
        devices = UnlinkAll();
    }
    DeleteWhenUnused(devices);
    m_callbackUser = 0;
    const int result = OpenFamilies();
    if (result != KELVORC_INIT_OK) return result;
    if (applyIrMode) {
        // The poll already runs by now, so the active device may be used only under the lock.
        CSingleLock lock(&m_lock, TRUE);
        ApplyIrMode();
    }
    return result;
}

// The caller must hold the lock and then owns the returned devices. m_activeIndex is left as it
// is, so that OpenFamilies can choose the same position again.
std::vector<CHWComBase*> CRcDeviceManager::UnlinkAll() {
    m_active = nullptr;
    std::vector<CHWComBase*> devices;
    devices.swap(m_devices);
    return devices;
}

int CRcDeviceManager::GetOpenedCount() const {
    CSingleLock lock(&m_lock, TRUE);
    return Count();
}

CHWComBase* CRcDeviceManager::HoldDevice(int index) {
    CSingleLock lock(&m_lock, TRUE);
    CHWComBase* device = DeviceFor(index);
    // Counting under the lock closes the gap between finding a device and using it: whoever
    // unlinks it needs the same lock, and so sees the count before deleting. DeviceHold lowers it
    // again.
    if (device) ++device->m_callsInProgress;
    return device;
}

// The devices must be off the list already, so that no new hold can begin and the count can only
// fall. A thread that itself holds one of them would wait here without end.
void CRcDeviceManager::DeleteWhenUnused(const std::vector<CHWComBase*>& devices) {
    for (CHWComBase* device : devices) {
        // A call in progress has its device already and needs no lock to finish.
        while (device->m_callsInProgress > 0) Sleep(1);
        delete device;
    }
}

// The devices are opened without the lock (a pad receiver alone may take a second to
// tell its firmware) and listed under it, in the order of the families.
int CRcDeviceManager::OpenFamilies() {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_active = nullptr;
    }
    // Until they are listed, opened devices belong to this vector, which deletes them if the
    // function is left early.
    std::vector<Opened> opened;
    std::vector<CString> known;
    int results[4];
    results[0] = OpenDriverDevice(RcFamily::OldReceiver, opened);
    results[1] = OpenDriverDevice(RcFamily::PadReceiver, opened);
    results[2] = OpenHidFamily(RcFamily::Hid1, known, opened);
    results[3] = OpenHidFamily(RcFamily::Hid2, known, opened);
    {
        CSingleLock lock(&m_lock, TRUE);
        // Ownership passes from the unique_ptr to the raw pointers of m_devices here; from then on
        // DeleteWhenUnused has to free them.
        for (Opened& o : opened) ListDevice(o.device.release(), o.path);
        if (!m_devices.empty()) {
            // An earlier choice survives when its position still exists: index 2 stays with three
            // devices listed, but becomes 0 with two.
            if (!IsListedIndex(m_activeIndex)) m_activeIndex = 0;
            m_active = m_devices[static_cast<size_t>(m_activeIndex)];
        }
    }
    if (m_active) {
        StartPollTimer();
        return KELVORC_INIT_OK;
    }
    // Nothing opened. A denied driver device is reported ahead of any open error, and an open
    // error of any family ahead of the plain result that nothing was found.
    if (results[0] == kOpenAccessDenied || results[1] == kOpenAccessDenied) return KELVORC_INIT_ACCESS_DENIED;
    for (int result : results)
        if (result == kOpenError) return KELVORC_INIT_OPEN_ERROR;
    return KELVORC_INIT_NOTHING;
}

// The lock must be held: the index is the count before the device is appended, so the third device
// gets 2. Firmware version and path are taken from an opened device.
void CRcDeviceManager::ListDevice(CHWComBase* device, const CString& path) {
    device->m_displayType = DisplayTypeFromFirmwareWord(device->GetFirmwareVer());
    device->m_index = Count();
    device->m_path = path;
    // The relay captures this manager, so a device must not outlive it.
    device->m_irRelay = [this](KelvoRcIrCallback callback, int code, int value) {
        RelayIrCallback(callback, code, value);
    };
    m_devices.push_back(device);
}

int CRcDeviceManager::OpenDriverDevice(RcFamily family, std::vector<Opened>& opened) {
    std::unique_ptr<CHWComBase> device(m_source.Create(family));
    if (!device) return kOpenNotPresent;
    const int result = device->Open(0);
    if (result == kOpened) {
        CString path;
        // A driver device is listed under its firmware word instead of an interface path: 0x1A2B
        // becomes "0x00001a2b". Two devices with the same firmware would share that name, which is
        // why RefreshOnArrival compares these by kind.
        path.Format(L"0x%.8x", device->GetFirmwareVer());
        opened.push_back({std::move(device), path});
    }
    return result;
}

namespace {

bool Contains(const std::vector<CString>& paths, const CString& path) {
    for (const CString& known : paths)
        if (known.CompareNoCase(path) == 0) return true;
    return false;
}

}  // namespace

// The first object both opens a device and lists the family's interfaces. If its path is known
// already, it serves for the listing alone and is deleted on return.
int CRcDeviceManager::OpenHidFamily(RcFamily family, std::vector<CString>& known, std::vector<Opened>& opened) {
    std::unique_ptr<CHWComBase> first(m_source.Create(family));
    if (!first) return kOpenNotPresent;
    const int result = first->Open(0);
    if (result != kOpened) return result;
    std::vector<CString> paths;
    // The paths are copied out now because the first object may be moved into the opened list
    // below, leaving its pointer null.
    for (int i = 0; i < first->GetInterfaceCount(); ++i) paths.push_back(first->GetInterfacePath(i));
    const CString firstPath = first->GetInterfacePath(0);
    if (!Contains(known, firstPath)) {
        known.push_back(firstPath);
        opened.push_back({std::move(first), firstPath});
    }
    // Starts at 1, since interface 0 belongs to the first object. With three interfaces of which
    // the second is known, just the third gets an object of its own. One that fails to open is
    // dropped and the rest are still tried.
    for (size_t i = 1; i < paths.size(); ++i) {
        if (Contains(known, paths[i])) continue;
        std::unique_ptr<CHWComBase> further(m_source.Create(family));
        if (!further) break;
        further->SetWantedInterface(static_cast<int>(i));
        if (further->OpenInterface(paths[i]) != kOpened) continue;
        known.push_back(paths[i]);
        opened.push_back({std::move(further), paths[i]});
    }
    return result;
}

// Called with the lock held, after the active device has been chosen; without one the mode just
// stays stored.
void CRcDeviceManager::ApplyIrMode() {
    if (!m_active) return;
    m_active->SetIrConfig(m_irMode, m_irParameter);
    m_active->SetIrRuntimeMode();
}

void CRcDeviceManager::StartPollTimer() {
    // A running poll is ended first, so the tick count and touch pause below are not reset under a
    // cycle.
    StopPollTimer();
    if (!m_active) return;
    m_tick = 0;
    m_touchPause.Reset();
    // The touch client gets its packets on every 8 ms tick, other clients every 10 ms.
    // ...each at the resolution that period needs.
    m_time.StartTicks(m_fastPoll ? 8 : 10, m_fastPoll ? 1 : 10,
                      {[this] { return PollCycle(); }, [this] { return ReportWaiting(); }});
    m_timerRunning = true;
}

// Must be called without the manager lock: it waits for a cycle in progress, and that cycle may
// need the lock to finish.
void CRcDeviceManager::StopPollTimer() {
    if (!m_timerRunning) return;
    m_time.StopTicks();
    m_timerRunning = false;
}

// The lock must be held while the result is used, unless the device is counted as held. The result
// is null when the index is not listed and nothing is active.
CHWComBase* CRcDeviceManager::DeviceFor(int index) const {
    return IsListedIndex(index) ? m_devices[static_cast<size_t>(index)] : m_active;
}

int CRcDeviceManager::IsInited() {
    return WithDevice(-1, 0, [](CHWComBase& device) { return device.IsOpened() ? 1 : 0; });
}

int CRcDeviceManager::GetPacket(BYTE* buffer, int length, int index) {
    // This special length marks a buffer whose first four bytes carry a notification number. For a
    // client without the touch key it is an ordinary read with that length.
    if (length == KELVORC_NOTIFIED_TOUCH_LENGTH && IsTouchClient()) {
        TakeNotifiedTouchPacket(buffer, index);
        return 1;
    }
    CSingleLock lock(&m_lock, TRUE);
    if (CHWComBase* device = DeviceFor(index)) device->GetPacket(buffer, length);
    return 1;
}

// The client comes to its notifications in order, so those before the one it asks
// for are past: their packets go with its own. A number kept for none takes nothing.
void CRcDeviceManager::TakeNotifiedTouchPacket(BYTE* buffer, int index) {
    if (!buffer) return;
    DWORD number;
    // The number is read before anything is written, as the packet goes into the same buffer.
    // Copying it bytewise asks no alignment of the client's buffer.
    std::memcpy(&number, buffer, sizeof number);
    CSingleLock lock(&m_lock, TRUE);
    CHWComBase* device = DeviceFor(index);
    {
        CSingleLock notifiedLock(&m_notifiedLock, TRUE);
        const auto own = std::find_if(m_notified.begin(), m_notified.end(),
                                      [number](const NotifiedTouch& touch) { return touch.number == number; });
        if (own != m_notified.end()) {
            const NotifiedTouch taken = *own;
            // Drops the entry and all older ones: with 5, 6, 7 and 8 kept, asking for 7 leaves
            // just 8. This happens even if the packet turns out to belong to another device.
            m_notified.erase(m_notified.begin(), own + 1);
            if (device && taken.device == device) {
                std::memcpy(buffer, taken.packet.data(), taken.packet.size());
                return;
            }
        }
    }
    // Not the link's, gone or taken already (or another device's): what the device
    // holds now, as without kept packets.
    if (device) device->CopyCurrentPacket(buffer);
}

int CRcDeviceManager::GetDeletedPacket(BYTE* buffer, int length) {
    CSingleLock lock(&m_lock, TRUE);
    return m_active ? m_active->GetDeletedPacket(buffer, length) : 0;
}

int CRcDeviceManager::GetMoreStickPacket(BYTE* record) {
    CSingleLock lock(&m_lock, TRUE);
    return m_active ? m_active->GetMoreStickPacket(record) : 0;
}

// The readers below take the manager lock like the packet reads: a refresh on
// another thread may replace the device list under them.
DWORD CRcDeviceManager::GetFirmwareVer(int index) {
    CSingleLock lock(&m_lock, TRUE);
    // Unlike DeviceFor, an index at or beyond the count gives 0 here, not the active device's
    // version; with two devices, -1 asks the active one and 2 gives 0.
    if (index < 0) return m_active ? m_active->GetFirmwareVer() : 0;
    return IsListedIndex(index) ? m_devices[static_cast<size_t>(index)]->GetFirmwareVer() : 0;
}

int CRcDeviceManager::GetHWType() {
    return WithDevice(-1, 0, [](CHWComBase& device) { return device.GetHWType(); });
}

int CRcDeviceManager::GetDisplayType(int index) {
    CSingleLock lock(&m_lock, TRUE);
    // There is no fallback to the active device: -1 gives 0 as well.
    return IsListedIndex(index) ? m_devices[static_cast<size_t>(index)]->m_displayType : 0;
}

int CRcDeviceManager::GetDevicePath(int index, WCHAR* path) {
    CSingleLock lock(&m_lock, TRUE);
    CHWComBase* device = DeviceFor(index);
    if (!device || !path) return 0;
    // Longer paths are cut to fit with their terminator, so the caller's buffer must hold
    // KELVORC_PATH_CHARS characters.
    lstrcpynW(path, device->m_path, KELVORC_PATH_CHARS);
    return 1;
}

int CRcDeviceManager::CheckDriverVersion() {
    return WithDevice(-1, 201, [](CHWComBase& device) { return device.CheckDriverFiles(); });
}

// The lock must be held, as the position is valid only until the list changes. Case is ignored,
// and a null path counts as not found.
int CRcDeviceManager::FindPath(const WCHAR* path) const {
    if (!path) return -1;
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->m_path.CompareNoCase(path) == 0) return static_cast<int>(i);
    return -1;
}

void CRcDeviceManager::SetActiveDevice(const WCHAR* path) {
    CSingleLock lock(&m_lock, TRUE);
    m_activeIndex = 0;
    m_active = nullptr;
    if (m_devices.empty()) return;
    // An unknown or null path selects the first device rather than none.
    const int found = FindPath(path);
    if (found >= 0) m_activeIndex = found;
    m_active = m_devices[static_cast<size_t>(m_activeIndex)];
}

void CRcDeviceManager::SetDefaultIrHw(int index, DWORD firmwareWord) {
    CSingleLock lock(&m_lock, TRUE);
    m_activeIndex = 0;
    m_active = nullptr;
    if (m_devices.empty()) return;
    const int count = Count();
    if (firmwareWord != 0) {
        // The given index wins if its firmware matches, which tells apart several devices of the
        // same firmware. Otherwise the first match is taken, or position 0 if there is none.
        if (!IsListedIndex(index) || m_devices[static_cast<size_t>(index)]->GetFirmwareVer() != firmwareWord) {
            index = 0;
            for (int i = 0; i < count; ++i) {
                if (m_devices[static_cast<size_t>(i)]->GetFirmwareVer() == firmwareWord) {
                    index = i;
                    break;
                }
            }
        }
        m_activeIndex = index;
    } else if (index == 0 && count >= kDefaultIrHwMinDevices) {
        for (int i = 0; i < count; ++i) {
            if (!IsExcludedFromDefault(ProductIdOfFirmwareWord(m_devices[static_cast<size_t>(i)]->GetFirmwareVer()))) {
                m_activeIndex = i;
                break;
            }
        }
    }
    m_active = m_devices[static_cast<size_t>(m_activeIndex)];
    for (int i = 0; i < count; ++i) m_devices[static_cast<size_t>(i)]->m_activeFlag = i == m_activeIndex ? 1 : 0;
    ApplyIrMode();
}

int CRcDeviceManager::UseOnlyOneDevice(const WCHAR* path) {
    // A tick that comes meanwhile skips its cycle instead of waiting for the lock.
    m_busy = 1;
    int result = 0;
    std::vector<CHWComBase*> others;
    {
        CSingleLock lock(&m_lock, TRUE);
        const int found = FindPath(path);
        if (found >= 0) {
            CHWComBase* keep = m_devices[static_cast<size_t>(found)];
            // The others are collected before assign overwrites the list, which holds the last
            // pointers to them. An unknown path leaves the list unchanged and gives 0.
            for (CHWComBase* device : m_devices)
                if (device != keep) others.push_back(device);
            m_devices.assign(1, keep);
            m_activeIndex = 0;
            m_active = keep;
            result = 1;
        }
    }
    // Done after the lock is let go, since an export may still be using one of these devices for a
    // while.
    DeleteWhenUnused(others);
    m_busy = 0;
    return result;
}

bool CRcDeviceManager::IsListed(const CString& path) const { return FindPath(path) >= 0; }

bool CRcDeviceManager::HasKind(int kind) const {
    for (CHWComBase* device : m_devices)
        if (device->m_kind == kind) return true;
    return false;
}

void CRcDeviceManager::RefreshOnDeviceChange(int changeCode) {
    switch (changeCode) {
    case KELVORC_CHANGE_HID_ARRIVAL:
    case KELVORC_CHANGE_USB_ARRIVAL:
        RefreshOnArrival();
        break;
    case KELVORC_CHANGE_HID_REMOVAL:
    case KELVORC_CHANGE_USB_REMOVAL: {
        std::vector<CHWComBase*> closed;
        {
            CSingleLock lock(&m_lock, TRUE);
            // The message does not say which device went, so each listed one is asked whether it
            // is still open.
            closed = UnlinkClosedDevices();
        }
        DeleteWhenUnused(closed);
        break;
    }
    default:
        break;
    }
}

// The new devices are opened without the lock, so the poll goes on meanwhile, and
// are appended under it in the order of the families: devices already listed keep
// their positions, indices and state. What another refresh listed meanwhile is not
// listed twice.
void CRcDeviceManager::RefreshOnArrival() {
    bool hasOld, hasPad;
    std::vector<CString> known;
    {
        CSingleLock lock(&m_lock, TRUE);
        hasOld = HasKind(kKindOldReceiver);
        hasPad = HasKind(kKindPadReceiver);
        for (CHWComBase* device : m_devices) known.push_back(device->m_path);
    }
    std::vector<Opened> opened;
    // At most one device of each driver kind is listed, so a kind already present is not opened
    // again.
    if (!hasOld) OpenDriverDevice(RcFamily::OldReceiver, opened);
    if (!hasPad) OpenDriverDevice(RcFamily::PadReceiver, opened);
    OpenHidFamily(RcFamily::Hid1, known, opened);
    OpenHidFamily(RcFamily::Hid2, known, opened);
    {
        CSingleLock lock(&m_lock, TRUE);
        for (Opened& o : opened) {
            const int kind = o.device->m_kind;
            const bool driver = kind == kKindOldReceiver || kind == kKindPadReceiver;
            // Checked again because the lock was free during the opening. The test sees devices
            // added earlier in this loop too, so a duplicate within the batch is also left out.
            if (driver ? HasKind(kind) : IsListed(o.path)) continue;
            ListDevice(o.device.release(), o.path);
        }
    }
    // What was not listed goes with `opened`, without the lock.
}

std::vector<CHWComBase*> CRcDeviceManager::UnlinkClosedDevices() {
    std::vector<CHWComBase*> closed;
    // Going backwards, an erase shifts just the entries already visited, so no device is skipped.
    for (size_t i = m_devices.size(); i-- > 0;) {
        CHWComBase* device = m_devices[i];
        if (device->IsOpened()) continue;
        if (device == m_active) m_active = nullptr;
        m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(i));
        closed.push_back(device);
    }
    // A surviving active device may have moved: at position 2, with device 0 removed, its index
    // becomes 1.
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i] == m_active) m_activeIndex = static_cast<int>(i);
    return closed;
}

namespace {

bool ResultBit(int result) { return (result & 1) != 0; }

}  // namespace

int CRcDeviceManager::SendData(const BYTE* report, int longReport, int index) {
    if (!report) return 0;
    // The last byte of the 8-byte packet decides the routing, so even a long report must have at
    // least 8 readable bytes. For the grouped tags the index argument is ignored.
    const BYTE tag = report[KELVORC_PACKET_SIZE - 1];
    const bool grouped = !longReport && (tag == 0x88 || tag == 0x8A || tag == 0x82 || tag == 0x80);
    if (!grouped)
        return WithDevice(index, 1, [&](CHWComBase& device) { return device.SendData(report, longReport) & 1; });

    std::vector<CHWComBase*> targets;
    if (tag == 0x88 || tag == 0x8A) {
        targets = HoldClockTargets();
    } else if (tag == 0x82) {
        targets = HoldDevices([](const CHWComBase& d) { return d.m_displayType == 101 || d.m_displayType == 102; });
    } else {
        targets = HoldDevices([](const CHWComBase& d) { return d.m_kind == kKindHid1 || d.m_kind == kKindHid2; });
    }
    bool all = true;
    for (CHWComBase* device : targets) {
        // The count was raised when the targets were gathered; this object just lowers it after
        // the send. Every target must therefore pass through this loop, or its deletion would wait
        // forever.
        const DeviceHold hold(device);
        // The send stands before the && so that a failure does not skip the remaining devices.
        // Results 1, 0, 1 reach all three and give 0; an empty group gives 1.
        all = ResultBit(device->SendData(report, 0)) && all;
    }
    return all ? 1 : 0;
}

// The clock goes to the active device (unless it shows no clock) and to every other
// device with a display; all are held in one go under the lock.
std::vector<CHWComBase*> CRcDeviceManager::HoldClockTargets() {
    CSingleLock lock(&m_lock, TRUE);
    std::vector<CHWComBase*> held;
    // The active device is judged by a looser rule than the others: with type 5 it is included,
    // while another device of type 5 is not. If the active one is type 26 and the others are 28
    // and 5, just the 28 is held.
    if (m_active && m_active->m_displayType != 26 && m_active->m_displayType != 27) held.push_back(m_active);
    for (CHWComBase* device : m_devices) {
        const int type = device->m_displayType;
        if (device != m_active && (type == 28 || type == 29 || type == 101 || type == 102)) held.push_back(device);
    }
    for (CHWComBase* device : held) ++device->m_callsInProgress;
    return held;
}

int CRcDeviceManager::SendOledData(const BYTE* data, int index, int channel) {
    return WithDevice(index, 0, [&](CHWComBase& device) { return device.SendOledData(data, channel); });
}

int CRcDeviceManager::GetAtmegaFwVersion() {
    return WithDevice(-1, 0, [](CHWComBase& device) {
        // The command is meant for one kind of receiver; any other active device, or a closed one,
        // gives 0 without a send.
        if (!device.IsOpened() || device.m_kind != kKindHid1) return 0;
        return device.SendData(kAtmegaVersionCommand, 0);
    });
}

void CRcDeviceManager::ChangeRC6(int on) {
    // All devices are held before the first is called, so a refresh meanwhile cannot delete one
    // that is still to come.
    for (CHWComBase* device : HoldDevices([](const CHWComBase&) { return true; })) {
        const DeviceHold hold(device);
        device->ChangeRC6(on);
    }
}

void CRcDeviceManager::UseCustomIrData(int use, int flag) {
    // Mode 1 is kept whatever is asked; otherwise a nonzero use gives 2 and zero gives 0. The
    // active device is told in either case.
    if (m_irMode != 1) m_irMode = use ? 2 : 0;
    WithDevice(-1, 0, [&](CHWComBase& device) {
        device.UseCustomIrData(use, flag);
        return 0;
    });
}

bool CRcDeviceManager::RetireAfterDelivery(std::function<void()> retire) {
    // On the delivering thread, waiting for the poll to stop would be waiting for itself, so the
    // deletion is left until the delivery returns.
    if (m_deliveringThread == GetCurrentThreadId()) {
        m_retire = std::move(retire);
        return true;
    }
    if (!m_timerRunning) return false;
    // A delivery in progress tells nothing more.
    m_retiring = true;
    if (!m_time.StopTicksWithin(kRetireWaitMs, std::move(retire))) return true;  // nothing of this is touched now
    m_timerRunning = false;
    return false;
}

// The IR callbacks of the poll join its notifications in the order they were made;
// the release timer's wait for the next cycle (at most one period).
void CRcDeviceManager::RelayIrCallback(KelvoRcIrCallback callback, int code, int value) {
    const Outgoing call{0, static_cast<WPARAM>(code), static_cast<LPARAM>(value), callback};
    // The outbox needs no lock of its own, as just the thread running the cycle appends here.
    // Other threads use the late list, whose lock comes last in the order and may be taken
    // whatever else they hold.
    if (m_pollingThread == GetCurrentThreadId()) {
        m_outbox.push_back(call);
        return;
    }
    CSingleLock lock(&m_irLateLock, TRUE);
    m_irLate.push_back(call);
}

void CRcDeviceManager::GetRCBtnName(WCHAR* name, const BYTE* pattern) {
    if (!name || !pattern) return;
    CSingleLock lock(&m_lock, TRUE);
    // The names object is made once, under the lock, so two first calls cannot both create it.
    if (!m_buttonNames) {
        WCHAR system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        m_buttonNames = std::make_unique<CKelvoRC>(CString(system));
    }
    m_buttonNames->GetName(pattern, name);
}
