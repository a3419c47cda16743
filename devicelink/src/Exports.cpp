// The library's 40 exports: each one routes to the one device manager, or gives its
// not-initialised value while there is none.
#include <memory>

#include "GirderPacket.h"
#include "RcDeviceManager.h"
#include "StickPattern.h"
#include "devicelink/KelvoRC.h"

namespace {

// The last notified state outlives every manager of the loaded library.
LONG g_lastNotifiedState = 2;

// The manager with its time source (which runs its poll thread).
struct Link {
    std::unique_ptr<CRcTimeSource> time = MakeSystemTimeSource();
    CRcDeviceManager manager{SystemDeviceSource(), *time, g_lastNotifiedState};
};

// A plain pointer on purpose: a client that never calls KelvoRC_Uninit must not have
// the manager torn down while the process exits, when its threads are already gone.
Link* g_link = nullptr;

CRcDeviceManager* Manager() { return g_link ? &g_link->manager : nullptr; }

CRcDeviceManager* NewManager() {
    KelvoRC_Uninit();
    g_link = new Link;
    return &g_link->manager;
}

// Runs fn on the active device, held for the call; nothing without one.
template <typename Fn>
void OnActive(Fn fn) {
    if (CRcDeviceManager* manager = Manager()) manager->WithDevice(-1, 0, [&](CHWComBase& device) {
            fn(device);
            return 0;
        });
}

// The same for a forwarding export with a result; fallback without an active device.
template <typename R, typename Fn>
R FromActive(R fallback, Fn fn) {
    CRcDeviceManager* manager = Manager();
    return manager ? manager->WithDevice(-1, fallback, fn) : fallback;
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
    return KeepWhenOpened(NewManager()->Init(clientWindow, clientMessage, clientKey, irMode, irParameter, indexInWParam));
}

int KelvoRC_InitPlugin(KelvoRcNotifyCallback callback, UINT clientKey) {
    return KeepWhenOpened(NewManager()->InitPlugin(callback, clientKey));
}

void KelvoRC_Uninit(void) {
    Link* link = g_link;
    if (!link) return;
    g_link = nullptr;
    // From inside one of its notifications (a client callback on the poll thread) the
    // manager is still in use: it is deleted once that delivery has returned.
    if (link->manager.RetireAfterDelivery([link] { delete link; })) return;
    delete link;
}

int KelvoRC_IsInited(void) { return Manager() ? Manager()->IsInited() : 0; }

int KelvoRC_GetOpendedHWNum(void) { return Manager() ? Manager()->GetOpenedCount() : 0; }

int KelvoRC_GetPacket(BYTE* buffer, int length, int deviceIndex) {
    return Manager() ? Manager()->GetPacket(buffer, length, deviceIndex) : 0;
}

int KelvoRC_GetDeletedPacket(BYTE* buffer, int length) {
    return Manager() ? Manager()->GetDeletedPacket(buffer, length) : 0;
}

int KelvoRC_GetMoreStickPacket(BYTE* record100) { return Manager() ? Manager()->GetMoreStickPacket(record100) : 0; }

int KelvoRC_GetPacket2(void) { return 0; }

DWORD KelvoRC_GetFirmwareVer(int deviceIndex) {
    return Manager() ? Manager()->GetFirmwareVer(deviceIndex) : static_cast<DWORD>(-1);
}

int KelvoRC_GetHWType(void) { return Manager() ? Manager()->GetHWType() : -1; }

int KelvoRC_GetDisplayType(int deviceIndex) { return Manager() ? Manager()->GetDisplayType(deviceIndex) : 0; }

int KelvoRC_GetDevicePath(int deviceIndex, WCHAR* path) {
    return Manager() ? Manager()->GetDevicePath(deviceIndex, path) : 0;
}

int KelvoRC_CheckDriverVersion(void) { return Manager() ? Manager()->CheckDriverVersion() : -1; }

void KelvoRC_SetActiveDevice(const WCHAR* path) {
    if (Manager()) Manager()->SetActiveDevice(path);
}

void KelvoRC_SetDefaultIrHw(int deviceIndex, DWORD firmwareWord) {
    if (Manager()) Manager()->SetDefaultIrHw(deviceIndex, firmwareWord);
}

int KelvoRC_UseOnlyOneDevice(const WCHAR* path) { return Manager() ? Manager()->UseOnlyOneDevice(path) : 0; }

void KelvoRC_RefreshOnDeviceChange(int changeCode) {
    if (Manager()) Manager()->RefreshOnDeviceChange(changeCode);
}

int KelvoRC_IsWirelessTwin(void) { return 0; }

int KelvoRC_Hid_SendData(const BYTE* report, int longReport, int deviceIndex) {
    return Manager() ? Manager()->SendData(report, longReport, deviceIndex) : 0;
}

int KelvoRC_Hid_SendOledData(const BYTE* data64, int deviceIndex, int channel) {
    return Manager() ? Manager()->SendOledData(data64, deviceIndex, channel) : 0;
}

int KelvoRC_GetAtmegaFwVersion(void) { return Manager() ? Manager()->GetAtmegaFwVersion() : 0; }

void KelvoRC_ChangeKelvoRCSet(int remoteSet) {
    OnActive([&](CHWComBase& device) { device.ChangeKelvoRCSet(remoteSet); });
}

void KelvoRC_ChangeRC6(int on) {
    if (Manager()) Manager()->ChangeRC6(on);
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
    if (Manager()) Manager()->UseCustomIrData(use, flag);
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
    if (Manager()) Manager()->GetRCBtnName(name, pattern);
}

void KelvoRC_StickPacketCalib(BYTE* stickPattern12) {
    if (stickPattern12) SnapStickToDiagonal(stickPattern12);
}

void KelvoRC_MakeGirderPacket(BYTE* out101, const BYTE* in100) {
    if (out101 && in100) MakeGirderPacket(out101, in100);
}

}  // extern "C"
