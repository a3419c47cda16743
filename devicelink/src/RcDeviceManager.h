// CRcDeviceManager: the one object behind the library's exports. It owns the opened
// device objects, chooses the active device, polls the devices on a periodic tick and
// turns what they report into notifications for one client, and routes every export
// to one device, the active device or a group of devices.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "HWComBase.h"
#include "KelvoRcButtonNames.h"
#include "RcEnvironment.h"
#include "classlib/Sync.h"

class CRcDeviceManager {
public:
    // lastState: the last notified state, shared by every manager of the process.
    CRcDeviceManager(CRcDeviceSource& devices, CRcTimeSource& time, LONG& lastState);
    // Stops the poll (waiting for a cycle in progress) and deletes every device.
    ~CRcDeviceManager();
    CRcDeviceManager(const CRcDeviceManager&) = delete;
    CRcDeviceManager& operator=(const CRcDeviceManager&) = delete;

    static bool IsAcceptedClientKey(UINT key);

    // Opens every device family; 3 when a device opened (polling then runs), else
    // 0, 1, 2 or 4 (KELVORC_INIT_...), after which the manager is to be deleted.
    int Init(HWND window, UINT message, UINT clientKey, int irMode, KelvoRcIrCallback irParameter,
             int indexInWParam);
    int InitPlugin(KelvoRcNotifyCallback callback, UINT clientKey);

    // --- what the exports do ---
    int IsInited();
    int GetOpenedCount() const { return static_cast<int>(m_devices.size()); }
    int GetPacket(BYTE* buffer, int length, int index);
    int GetDeletedPacket(BYTE* buffer, int length);
    int GetMoreStickPacket(BYTE* record);
    DWORD GetFirmwareVer(int index);
    int GetHWType();
    int GetDisplayType(int index);
    int GetDevicePath(int index, WCHAR* path);
    int CheckDriverVersion();
    void SetActiveDevice(const WCHAR* path);
    void SetDefaultIrHw(int index, DWORD firmwareWord);
    int UseOnlyOneDevice(const WCHAR* path);
    void RefreshOnDeviceChange(int changeCode);
    int SendData(const BYTE* report, int longReport, int index);
    int SendOledData(const BYTE* data, int index, int channel);
    int GetAtmegaFwVersion();
    void ChangeRC6(int on);
    void UseCustomIrData(int use, int flag);
    // The remote button's name from the button-name file of the system folder, read
    // on the first call.
    void GetRCBtnName(WCHAR* name, const BYTE* pattern);
    // The active device, or null: the target of the simple forwarding exports.
    CHWComBase* Active() const { return m_active; }

    // One poll cycle: what the periodic tick runs.
    void PollCycle();

    // --- state, for the exports and for tests ---
    int ActiveIndex() const { return m_activeIndex; }
    CHWComBase* DeviceAt(int position) const { return m_devices[static_cast<size_t>(position)]; }
    int Tick() const { return m_tick; }
    int IrMode() const { return m_irMode; }
    bool FastPoll() const { return m_fastPoll; }

private:
    int InitCommon(UINT clientKey, bool applyIrMode);
    void CloseDevices();
    int OpenFamilies();
    int TryDriverDevice(RcFamily family);
    int TryHidFamily(RcFamily family);
    void ListDevice(CHWComBase* device, const CString& path);
    void RefreshDriverDevice(RcFamily family, int kind);
    void RefreshHidFamily(RcFamily family);
    void RemoveClosedDevices();
    bool IsListed(const CString& path) const;
    bool HasKind(int kind) const;
    int FindPath(const WCHAR* path) const;
    void DeleteAllBut(CHWComBase* keep);
    void ApplyIrMode();
    void StartPollTimer();
    void StopPollTimer();

    // Device for an index: 0..count-1 a listed device, anything else the active one.
    CHWComBase* DeviceFor(int index) const;
    bool IsListedIndex(int index) const { return index >= 0 && index < GetOpenedCount(); }

    // --- the poll ---
    bool IsDue(CHWComBase* device) const;
    void PollDevice(CHWComBase* device, int index);
    void ProcessDevice(bool late, int index);
    void Notify(int code, int index, LPARAM lParam = 0);
    void Post(WPARAM wParam, LPARAM lParam);

    CRcDeviceSource& m_source;
    CRcTimeSource& m_time;
    LONG& m_state;

    KelvoRcNotifyCallback m_callback = nullptr;
    HWND m_window = nullptr;
    UINT m_message = 0;
    bool m_timerRunning = false;
    int m_tick = 0;
    std::vector<CHWComBase*> m_devices;
    CHWComBase* m_active = nullptr;
    int m_activeIndex = 0;
    CCriticalSection m_lock;
    LPARAM m_callbackUser = 0;
    int m_irMode = 0;
    KelvoRcIrCallback m_irParameter = nullptr;
    int m_indexInWParam = 0;
    std::atomic<int> m_busy{0};
    bool m_fastPoll = false;
    std::unique_ptr<CKelvoRC> m_buttonNames;
};
