// Driver installation and device nodes of the simulation (see SimInstaller.h).
#include "SimInstaller.h"

#include <windows.h>

#include <setupapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "SimChannel.h"

namespace devicesim {

const wchar_t kHidDriverFile[] = L"palmsimhid.sys";
const wchar_t kHidDriverInf[] = L"palmsimhid.inf";
const wchar_t kKelvoDriverFile[] = L"qvkelvo.sys";
const wchar_t kHidServiceName[] = L"palmsimhid";
const wchar_t kKelvoServiceName[] = L"qvkelvo";

namespace {

constexpr DWORD kMaxDeviceIdLength = 200;  // cfgmgr32's limit on a device instance id
const GUID kHidClassGuid = {0x745a17a0, 0x74d3, 0x11d0, {0xb6, 0xfe, 0x00, 0xa0, 0xc9, 0x0f, 0x57, 0xda}};

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// A failed call's description with the system's error code (read before anything else runs).
std::string Failure(const std::string& what, DWORD code = GetLastError()) {
    return what + " (error " + std::to_string(code) + ")";
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// Where the system loads drivers from: a 32-bit test program's system32 is SysWOW64,
// so under WOW64 the system's own folder is reached as Sysnative.
std::wstring DriversFolder() {
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
        wchar_t windows[MAX_PATH];
        GetWindowsDirectoryW(windows, MAX_PATH);
        return std::wstring(windows) + L"\\Sysnative\\drivers\\";
    }
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\drivers\\";
}

bool SameContents(const std::wstring& a, const std::wstring& b) {
    std::ifstream fa(a.c_str(), std::ios::binary), fb(b.c_str(), std::ios::binary);
    if (!fa || !fb) return false;
    const std::vector<char> da((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
    const std::vector<char> db((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
    return da == db;
}

// Owns a service control manager or service handle.
class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle() { if (m_handle) CloseServiceHandle(m_handle); }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    operator SC_HANDLE() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

DWORD ServiceState(SC_HANDLE service) {
    SERVICE_STATUS status = {};
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

bool WaitServiceState(SC_HANDLE service, DWORD state, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (ServiceState(service) != state) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// Stops a driver service so that its file can be replaced; a missing service is fine.
bool StopService(const wchar_t* name, std::string* error) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return Fail(error, Failure("cannot open the service manager"));
    ServiceHandle service(OpenServiceW(manager, name, SERVICE_ALL_ACCESS));
    if (!service || ServiceState(service) == SERVICE_STOPPED) return true;
    SERVICE_STATUS status = {};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    if (!WaitServiceState(service, SERVICE_STOPPED, 10000)) {
        return Fail(error, "the service " + Narrow(name) + " does not stop");
    }
    return true;
}

// Replaces an installed driver file when the built one differs.
bool UpdateDriverFile(const wchar_t* file, const wchar_t* service, bool removeDevicesFirst, std::string* error) {
    const std::wstring source = ProgramFolder() + file;
    const std::wstring target = DriversFolder() + file;
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return Fail(error, "the driver " + Narrow(source) + " is missing: build the win64 preset");
    }
    if (SameContents(source, target)) return true;
    if (removeDevicesFirst) {
        for (const DeviceNode& node : ListDeviceNodes()) {
            if (!RemoveDeviceNode(node.instanceId, error)) return false;
        }
    }
    if (!StopService(service, error)) return false;
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
        return Fail(error, Failure("cannot copy " + Narrow(file) + " to the drivers folder"));
    }
    return true;
}

bool EnsureKelvoService(std::string* error) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return Fail(error, Failure("cannot open the service manager"));
    // Wine resolves a driver's image path given from \SystemRoot, not one relative to it.
    const std::wstring binary = std::wstring(L"\\SystemRoot\\System32\\drivers\\") + kKelvoDriverFile;
    ServiceHandle existing(OpenServiceW(manager, kKelvoServiceName, SERVICE_ALL_ACCESS));
    if (existing) {
        if (!ChangeServiceConfigW(existing, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                  binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
            return Fail(error, Failure("cannot configure the kernel-driver stand-in's service"));
        }
        return true;
    }
    ServiceHandle created(CreateServiceW(manager, kKelvoServiceName, kKelvoServiceName, SERVICE_ALL_ACCESS,
                                         SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!created) return Fail(error, Failure("cannot create the kernel-driver stand-in's service"));
    return true;
}

// Owns a device information set.
class DeviceInfoSet {
public:
    explicit DeviceInfoSet(HDEVINFO set) : m_set(set) {}
    ~DeviceInfoSet() { if (m_set != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(m_set); }
    DeviceInfoSet(const DeviceInfoSet&) = delete;
    DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
    operator HDEVINFO() const { return m_set; }
    bool Valid() const { return m_set != INVALID_HANDLE_VALUE; }

private:
    HDEVINFO m_set;
};

DWORD ReadDword(HKEY key, const wchar_t* name, DWORD fallback) {
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return fallback;
    }
    return value;
}

bool WriteDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

bool WriteString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool IsSimulatedDevice(HDEVINFO set, SP_DEVINFO_DATA* data) {
    wchar_t ids[512] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, data, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids),
                                           sizeof(ids) - sizeof(wchar_t), nullptr)) {
        return false;
    }
    for (const wchar_t* id = ids; *id; id += wcslen(id) + 1) {
        if (_wcsicmp(id, SIM_HID_HARDWARE_ID) == 0) return true;
    }
    return false;
}

bool WriteIdentity(HDEVINFO set, SP_DEVINFO_DATA* data, const HidIdentity& identity, uint32_t slot,
                   uint32_t generation, const std::wstring& serial) {
    HKEY key = SetupDiCreateDevRegKeyW(set, data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteDword(key, SIM_REG_VENDOR_ID, identity.vendorId) &&
              WriteDword(key, SIM_REG_PRODUCT_ID, identity.productId) &&
              WriteDword(key, SIM_REG_VERSION, identity.version) &&
              WriteDword(key, SIM_REG_INPUT_LENGTH, identity.inputLength) &&
              WriteDword(key, SIM_REG_OUTPUT_LENGTH, identity.outputLength) &&
              WriteDword(key, SIM_REG_FEATURE_LENGTH, identity.featureLength) &&
              WriteDword(key, SIM_REG_INPUT_REPORT_ID, identity.inputReportId) &&
              WriteDword(key, SIM_REG_OUTPUT_REPORT_ID, identity.outputReportId) &&
              WriteDword(key, SIM_REG_FEATURE_REPORT_ID, identity.featureReportId) &&
              WriteDword(key, SIM_REG_SLOT, slot) && WriteDword(key, SIM_REG_GENERATION, generation) &&
              WriteString(key, SIM_REG_SERIAL, serial) && WriteString(key, SIM_REG_PRODUCT_NAME, identity.productName);
    ok = ok && RegSetValueExW(key, SIM_REG_REPORT_DESCRIPTOR, 0, REG_BINARY, identity.reportDescriptor.data(),
                              static_cast<DWORD>(identity.reportDescriptor.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// Installs the minidriver on one device node from our INF, as the hardware wizard would.
bool InstallDriver(HDEVINFO set, SP_DEVINFO_DATA* data, std::string* error) {
    SP_DEVINSTALL_PARAMS_W params = {};
    params.cbSize = sizeof(params);
    if (!SetupDiGetDeviceInstallParamsW(set, data, &params)) return Fail(error, Failure("no install parameters"));
    const std::wstring inf = ProgramFolder() + kHidDriverInf;
    wcsncpy(params.DriverPath, inf.c_str(), MAX_PATH - 1);
    params.Flags |= DI_ENUMSINGLEINF;
    if (!SetupDiSetDeviceInstallParamsW(set, data, &params)) return Fail(error, Failure("cannot name the INF"));
    if (!SetupDiBuildDriverInfoList(set, data, SPDIT_COMPATDRIVER)) {
        return Fail(error, Failure("no driver in the INF matches"));
    }
    if (!SetupDiCallClassInstaller(DIF_SELECTBESTCOMPATDRV, set, data)) {
        return Fail(error, Failure("cannot select the driver"));
    }
    if (!SetupDiCallClassInstaller(DIF_INSTALLDEVICE, set, data)) {
        return Fail(error, Failure("cannot install the driver on the device"));
    }
    return true;
}

}  // namespace

namespace {

// Runs an installation step once per process, serialised with other processes that install at
// the same moment (tools/test.sh, parallel tests).
bool InstallOnce(bool* done, bool (*step)(std::string*), std::string* error) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (*done) return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\PalmoraDeviceSimInstall");
    if (mutex) WaitForSingleObject(mutex, 60000);
    *done = step(error);
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return *done;
}

bool InstallHidDriver(std::string* error) {
    const std::wstring inf = ProgramFolder() + kHidDriverInf;
    if (GetFileAttributesW(inf.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return Fail(error, "the INF " + Narrow(inf) + " is missing: build the win64 preset");
    }
    return UpdateDriverFile(kHidDriverFile, kHidServiceName, true, error);
}

bool InstallKelvoDriver(std::string* error) {
    return UpdateDriverFile(kKelvoDriverFile, kKelvoServiceName, false, error) && EnsureKelvoService(error);
}

}  // namespace

bool EnsureHidDriverInstalled(std::string* error) {
    static bool done = false;
    return InstallOnce(&done, InstallHidDriver, error);
}

bool EnsureKelvoDriverInstalled(std::string* error) {
    static bool done = false;
    return InstallOnce(&done, InstallKelvoDriver, error);
}

bool InstallDrivers(std::string* error) {
    return EnsureHidDriverInstalled(error) && EnsureKelvoDriverInstalled(error);
}

std::wstring DeviceName(const HidIdentity& identity) {
    wchar_t name[64];
    if (identity.interfaceNumber >= 0) {
        swprintf(name, 64, L"VID_%04X&PID_%04X&MI_%02X", identity.vendorId, identity.productId,
                 identity.interfaceNumber & 0xFF);
    } else {
        swprintf(name, 64, L"VID_%04X&PID_%04X", identity.vendorId, identity.productId);
    }
    return name;
}

std::vector<DeviceNode> ListDeviceNodes() {
    std::vector<DeviceNode> nodes;
    DeviceInfoSet set(SetupDiGetClassDevsW(&kHidClassGuid, L"ROOT", nullptr, 0));
    if (!set.Valid()) return nodes;
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof(data);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        if (!IsSimulatedDevice(set, &data)) continue;
        DeviceNode node;
        wchar_t instance[kMaxDeviceIdLength] = {};
        SetupDiGetDeviceInstanceIdW(set, &data, instance, kMaxDeviceIdLength, nullptr);
        node.instanceId = instance;
        HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key != INVALID_HANDLE_VALUE) {
            node.slot = ReadDword(key, SIM_REG_SLOT, node.slot);
            node.generation = ReadDword(key, SIM_REG_GENERATION, 0);
            RegCloseKey(key);
        }
        nodes.push_back(node);
    }
    return nodes;
}

bool CreateDeviceNode(const HidIdentity& identity, uint32_t slot, uint32_t generation, const std::wstring& serial,
                      std::wstring* instanceId, std::string* error) {
    DeviceInfoSet set(SetupDiCreateDeviceInfoList(&kHidClassGuid, nullptr));
    if (!set.Valid()) return Fail(error, Failure("cannot create a device information set"));
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof(data);
    if (!SetupDiCreateDeviceInfoW(set, DeviceName(identity).c_str(), &kHidClassGuid, nullptr, nullptr,
                                  DICD_GENERATE_ID, &data)) {
        return Fail(error, Failure("cannot create the device node"));
    }
    static const wchar_t hardwareIds[] = SIM_HID_HARDWARE_ID L"\0";
    if (!SetupDiSetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(hardwareIds),
                                           sizeof(hardwareIds))) {
        return Fail(error, Failure("cannot set the hardware id"));
    }
    if (!SetupDiCallClassInstaller(DIF_REGISTERDEVICE, set, &data)) {
        return Fail(error, Failure("cannot register the device node"));
    }
    wchar_t instance[kMaxDeviceIdLength] = {};
    SetupDiGetDeviceInstanceIdW(set, &data, instance, kMaxDeviceIdLength, nullptr);
    *instanceId = instance;
    if (!WriteIdentity(set, &data, identity, slot, generation, serial)) {
        Fail(error, Failure("cannot write the device's registry key"));
    } else if (InstallDriver(set, &data, error)) {
        return true;
    }
    SetupDiCallClassInstaller(DIF_REMOVE, set, &data);
    return false;
}

bool RemoveDeviceNode(const std::wstring& instanceId, std::string* error) {
    DeviceInfoSet set(SetupDiCreateDeviceInfoList(&kHidClassGuid, nullptr));
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof(data);
    if (!set.Valid() || !SetupDiOpenDeviceInfoW(set, instanceId.c_str(), nullptr, 0, &data)) {
        return Fail(error, Failure("no device node " + Narrow(instanceId)));
    }
    if (!SetupDiCallClassInstaller(DIF_REMOVE, set, &data)) {
        return Fail(error, Failure("cannot remove " + Narrow(instanceId)));
    }
    return true;
}

bool StartKelvoService(std::string* error) {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return Fail(error, Failure("cannot open the service manager"));
    ServiceHandle service(OpenServiceW(manager, kKelvoServiceName, SERVICE_ALL_ACCESS));
    if (!service) return Fail(error, Failure("the kernel-driver stand-in is not installed"));
    if (ServiceState(service) == SERVICE_RUNNING) return true;
    if (!StartServiceW(service, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        return Fail(error, Failure("cannot start the kernel-driver stand-in"));
    }
    if (!WaitServiceState(service, SERVICE_RUNNING, 10000)) {
        return Fail(error, "the kernel-driver stand-in does not start");
    }
    return true;
}

}  // namespace devicesim
