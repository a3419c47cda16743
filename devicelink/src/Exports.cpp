// The library's 40 exports: each one routes to the one device manager, or gives its
// not-initialised value while there is none.
#include <atomic>
#include <memory>

#include "GirderPacket.h"
#include "RcDeviceManager.h"
#include "StickPattern.h"
#include "classlib/Sync.h"
#include "devicelink/KelvoRC.h"

namespace {

// The last notified state outlives every manager of the loaded library.
LONG g_lastNotifiedState = 2;

// The manager with its time source (which runs its poll thread), and the number of
// export calls that use it right now.
struct Link {
    std::unique_ptr<CRcTimeSource> time = MakeSystemTimeSource();
    CRcDeviceManager manager{SystemDeviceSource(), *time, g_lastNotifiedState};
    std::atomic<int> calls{0};
};

// The current link. A plain pointer on purpose: a client that never calls
// KelvoRC_Uninit must not have the manager torn down while the process exits, when
// its threads are already gone. Read and replaced only under the lock.
CCriticalSection g_linkLock;
Link* g_link = nullptr;

// The link as one export call finds it, held to the end of the call: a client
// callback may end the library on the poll thread while another thread of the client
// is in a call, and the link then goes only once that call has returned.
class LinkCall {
public:
    LinkCall() {
        CSingleLock lock(&g_linkLock, TRUE);
        m_link = g_link;
        if (m_link) ++m_link->calls;
    }
    ~LinkCall() {
        if (m_link) --m_link->calls;
    }
    LinkCall(const LinkCall&) = delete;
    LinkCall& operator=(const LinkCall&) = delete;

    explicit operator bool() const { return m_link != nullptr; }
    CRcDeviceManager* operator->() const { return &m_link->manager; }

private:
    Link* m_link;
};

// Deletes a link no longer current once no call holds it.
void DeleteWhenUnused(Link* link) {
    while (link->calls > 0) Sleep(1);
    delete link;
}

void NewLink() {
    KelvoRC_Uninit();
    Link* link = new Link;
    CSingleLock lock(&g_linkLock, TRUE);
    g_link = link;
}

// Runs fn on the active device, held for the call; nothing without one.
template <typename Fn>
void OnActive(Fn fn) {
    const LinkCall link;
    if (link) link->WithDevice(-1, 0, [&](CHWComBase& device) {
            fn(device);
            return 0;
        });
}

// The same for a forwarding export with a result; fallback without an active device.
template <typename R, typename Fn>
R FromActive(R fallback, Fn fn) {
    const LinkCall link;
    return link ? link->WithDevice(-1, fallback, fn) : fallback;
}

// A failed initialisation leaves no manager.
int KeepWhenOpened(int result) {
    if (result != KELVORC_INIT_OK) KelvoRC_Uninit();
    return result;
}

}  // namespace

extern "C" {

int KelvoRC_Init(HWND clientWindow, UINT clientMessage, UINT clientKey, int irMode, KelvoRcIrCallback irParameter,
                 int indexInWParam) {
    NewLink();
    int result = KELVORC_INIT_NOTHING;
    {
        const LinkCall link;
        if (link) result = link->Init(clientWindow, clientMessage, clientKey, irMode, irParameter, indexInWParam);
    }
    return KeepWhenOpened(result);
}

int KelvoRC_InitPlugin(KelvoRcNotifyCallback callback, UINT clientKey) {
    NewLink();
    int result = KELVORC_INIT_NOTHING;
    {
        const LinkCall link;
        if (link) result = link->InitPlugin(callback, clientKey);
    }
    return KeepWhenOpened(result);
}

void KelvoRC_Uninit(void) {
    Link* link;
    {
        CSingleLock lock(&g_linkLock, TRUE);
        link = g_link;
        g_link = nullptr;
    }
    if (!link) return;
    // From inside one of its notifications (a client callback on the poll thread) the
    // manager is still in use: it is deleted once that delivery has returned.
    if (link->manager.RetireAfterDelivery([link] { DeleteWhenUnused(link); })) return;
    DeleteWhenUnused(link);
}

int KelvoRC_IsInited(void) {
    const LinkCall link;
    return link ? link->IsInited() : 0;
}

int KelvoRC_GetOpendedHWNum(void) {
    const LinkCall link;
    return link ? link->GetOpenedCount() : 0;
}

int KelvoRC_GetPacket(BYTE* buffer, int length, int deviceIndex) {
    const LinkCall link;
    return link ? link->GetPacket(buffer, length, deviceIndex) : 0;
}

int KelvoRC_GetDeletedPacket(BYTE* buffer, int length) {
    const LinkCall link;
    return link ? link->GetDeletedPacket(buffer, length) : 0;
}

int KelvoRC_GetMoreStickPacket(BYTE* record100) {
    const LinkCall link;
    return link ? link->GetMoreStickPacket(record100) : 0;
}

int KelvoRC_GetPacket2(void) { return 0; }

DWORD KelvoRC_GetFirmwareVer(int deviceIndex) {
    const LinkCall link;
    return link ? link->GetFirmwareVer(deviceIndex) : static_cast<DWORD>(-1);
}

int KelvoRC_GetHWType(void) {
    const LinkCall link;
    return link ? link->GetHWType() : -1;
}

int KelvoRC_GetDisplayType(int deviceIndex) {
    const LinkCall link;
    return link ? link->GetDisplayType(deviceIndex) : 0;
}

int KelvoRC_GetDevicePath(int deviceIndex, WCHAR* path) {
    const LinkCall link;
    return link ? link->GetDevicePath(deviceIndex, path) : 0;
}

int KelvoRC_CheckDriverVersion(void) {
    const LinkCall link;
    return link ? link->CheckDriverVersion() : -1;
}

void KelvoRC_SetActiveDevice(const WCHAR* path) {
    const LinkCall link;
    if (link) link->SetActiveDevice(path);
}

void KelvoRC_SetDefaultIrHw(int deviceIndex, DWORD firmwareWord) {
    const LinkCall link;
    if (link) link->SetDefaultIrHw(deviceIndex, firmwareWord);
}

int KelvoRC_UseOnlyOneDevice(const WCHAR* path) {
    const LinkCall link;
    return link ? link->UseOnlyOneDevice(path) : 0;
}

void KelvoRC_RefreshOnDeviceChange(int changeCode) {
    const LinkCall link;
    if (link) link->RefreshOnDeviceChange(changeCode);
}

int KelvoRC_IsWirelessTwin(void) { return 0; }

int KelvoRC_Hid_SendData(const BYTE* report, int longReport, int deviceIndex) {
    const LinkCall link;
    return link ? link->SendData(report, longReport, deviceIndex) : 0;
}

int KelvoRC_Hid_SendOledData(const BYTE* data64, int deviceIndex, int channel) {
    const LinkCall link;
    return link ? link->SendOledData(data64, deviceIndex, channel) : 0;
}

int KelvoRC_GetAtmegaFwVersion(void) {
    const LinkCall link;
    return link ? link->GetAtmegaFwVersion() : 0;
}

void KelvoRC_ChangeKelvoRCSet(int remoteSet) {
    OnActive([&](CHWComBase& device) { device.ChangeKelvoRCSet(remoteSet); });
}

void KelvoRC_ChangeRC6(int on) {
    const LinkCall link;
    if (link) link->ChangeRC6(on);
}

int KelvoRC_SetRFID(BYTE a, BYTE b, BYTE c) {
    return FromActive(0, [&](CHWComBase& device) { return device.SetRFID(a, b, c); });
}

void KelvoRC_SetRFResponseTime(int pollCycles) {
    OnActive([&](CHWComBase& device) { device.SetRFResponseTime(pollCycles); });
}

int KelvoRC_GetLastRFMode(void) {
    return FromActive(0, [](CHWComBase& device) { return device.GetLastRFMode(); });
}

void KelvoRC_SetIrRuntimeMode(void) {
    OnActive([](CHWComBase& device) { device.SetIrRuntimeMode(); });
}

void KelvoRC_SetIrLearnMode(void) {
    OnActive([](CHWComBase& device) { device.SetIrLearnMode(); });
}

void KelvoRC_InitIrLearnMode(int key) {
    OnActive([&](CHWComBase& device) { device.InitIrLearnMode(key); });
}

void KelvoRC_UninitIrLearnMode(void) {
    OnActive([](CHWComBase& device) { device.UninitIrLearnMode(); });
}

void KelvoRC_SaveCustomIrData(void) {
    OnActive([](CHWComBase& device) { device.SaveCustomIrData(); });
}

void KelvoRC_SetCustomIrData(void) {
    OnActive([](CHWComBase& device) { device.SetCustomIrData(); });
}

void KelvoRC_UseCustomIrData(int use, int flag) {
    const LinkCall link;
    if (link) link->UseCustomIrData(use, flag);
}

void KelvoRC_GetCIRRegData(int* registrations) {
    OnActive([&](CHWComBase& device) { device.GetCIRRegData(registrations); });
}

void KelvoRC_RemoveCustomIrData(int key) {
    OnActive([&](CHWComBase& device) { device.RemoveCustomIrData(key); });
}

void KelvoRC_RemoveAllCustomIrData(void) {
    OnActive([](CHWComBase& device) { device.RemoveAllCustomIrData(); });
}

void KelvoRC_GetRCBtnName(WCHAR* name, const BYTE* pattern) {
    const LinkCall link;
    if (link) link->GetRCBtnName(name, pattern);
}

void KelvoRC_StickPacketCalib(BYTE* stickPattern12) {
    if (stickPattern12) SnapStickToDiagonal(stickPattern12);
}

void KelvoRC_MakeGirderPacket(BYTE* out101, const BYTE* in100) {
    if (out101 && in100) MakeGirderPacket(out101, in100);
}

}  // extern "C"
