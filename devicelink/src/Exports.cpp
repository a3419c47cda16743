// The library's 40 exports: each one routes to the one device manager, or gives its
// not-initialised value while there is none.
#include "GirderPacket.h"
#include "RcDeviceManager.h"
#include "StickPattern.h"
#include "devicelink/KelvoRC.h"

namespace {

// The last notified state outlives every manager of the loaded library.
LONG g_lastNotifiedState = 2;

// Plain pointers on purpose: a client that never calls KelvoRC_Uninit must not have
// the manager torn down while the process exits, when its threads are already gone.
CRcTimeSource* g_time = nullptr;
CRcDeviceManager* g_manager = nullptr;

CRcDeviceManager* Manager() { return g_manager; }
CHWComBase* ActiveDevice() { return g_manager ? g_manager->Active() : nullptr; }

CRcDeviceManager* NewManager() {
    KelvoRC_Uninit();
    g_time = MakeSystemTimeSource().release();
    g_manager = new CRcDeviceManager(SystemDeviceSource(), *g_time, g_lastNotifiedState);
    return g_manager;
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
    delete g_manager;
    g_manager = nullptr;
    delete g_time;
    g_time = nullptr;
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
    if (CHWComBase* device = ActiveDevice()) device->ChangeKelvoRCSet(remoteSet);
}

void KelvoRC_ChangeRC6(int on) {
    if (Manager()) Manager()->ChangeRC6(on);
}

int KelvoRC_SetRFID(BYTE a, BYTE b, BYTE c) {
    CHWComBase* device = ActiveDevice();
    return device ? device->SetRFID(a, b, c) : 0;
}

void KelvoRC_SetRFResponseTime(int pollCycles) {
    if (CHWComBase* device = ActiveDevice()) device->SetRFResponseTime(pollCycles);
}

int KelvoRC_GetLastRFMode(void) {
    CHWComBase* device = ActiveDevice();
    return device ? device->GetLastRFMode() : 0;
}

void KelvoRC_SetIrRuntimeMode(void) {
    if (CHWComBase* device = ActiveDevice()) device->SetIrRuntimeMode();
}

void KelvoRC_SetIrLearnMode(void) {
    if (CHWComBase* device = ActiveDevice()) device->SetIrLearnMode();
}

void KelvoRC_InitIrLearnMode(int key) {
    if (CHWComBase* device = ActiveDevice()) device->InitIrLearnMode(key);
}

void KelvoRC_UninitIrLearnMode(void) {
    if (CHWComBase* device = ActiveDevice()) device->UninitIrLearnMode();
}

void KelvoRC_SaveCustomIrData(void) {
    if (CHWComBase* device = ActiveDevice()) device->SaveCustomIrData();
}

void KelvoRC_SetCustomIrData(void) {
    if (CHWComBase* device = ActiveDevice()) device->SetCustomIrData();
}

void KelvoRC_UseCustomIrData(int use, int flag) {
    if (Manager()) Manager()->UseCustomIrData(use, flag);
}

void KelvoRC_GetCIRRegData(int* registrations) {
    if (CHWComBase* device = ActiveDevice()) device->GetCIRRegData(registrations);
}

void KelvoRC_RemoveCustomIrData(int key) {
    if (CHWComBase* device = ActiveDevice()) device->RemoveCustomIrData(key);
}

void KelvoRC_RemoveAllCustomIrData(void) {
    if (CHWComBase* device = ActiveDevice()) device->RemoveAllCustomIrData();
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
