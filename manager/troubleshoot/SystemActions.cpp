/*
 * Queries and switches a Windows service, runs a program elevated and restarts the system. The
 * service functions share a scoped holder that closes its handles, and when an open fails they
 * change nothing and report no error. Everything runs on the calling thread, so RunElevated and
 * RebootSystem block it while they wait.
 */
#include "troubleshoot/SystemActions.h"

#include <shellapi.h>

#include <vector>


namespace {

constexpr DWORD kExitPollMs = 500;
constexpr DWORD kRebootDelayMs = 1000;

// A service handle and its manager, opened with the given rights; closed together.
class CServiceHandle {
public:
    // Without the manager the service handle stays null, so testing Get() covers both failures.
    CServiceHandle(LPCWSTR name, DWORD managerAccess, DWORD serviceAccess) {
        m_manager = OpenSCManagerW(nullptr, nullptr, managerAccess);
        if (m_manager) m_service = OpenServiceW(m_manager, name, serviceAccess);
    }
    ~CServiceHandle() {
        if (m_service) CloseServiceHandle(m_service);
        if (m_manager) CloseServiceHandle(m_manager);
    }
    // A copy would close the same handles a second time.
    CServiceHandle(const CServiceHandle&) = delete;
    CServiceHandle& operator=(const CServiceHandle&) = delete;
    SC_HANDLE Get() const { return m_service; }

private:
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};

// SERVICE_NO_CHANGE and the null pointers leave every other setting of the service as it is.
void SetStartType(SC_HANDLE service, DWORD startType) {
    ChangeServiceConfigW(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
}

bool IsNtFamily() {
    OSVERSIONINFOW version = {sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

ServiceState ReadServiceState(LPCWSTR serviceName) {
    ServiceState state;
    CServiceHandle service(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG);
    if (!service.Get()) return state;
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service.Get(), &status)) return state;
    DWORD needed = 0;
    // This call is meant to fail: it only reports the size needed, which exceeds the structure
    // because its strings are stored behind it.
    QueryServiceConfigW(service.Get(), nullptr, 0, &needed);
    if (!needed) return state;
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!QueryServiceConfigW(service.Get(), config, needed, &needed)) return state;
    state.present = true;
    // A running on-demand service counts as enabled, and so does a stopped automatic one. Only
    // both conditions together, the state StopAndSetDemandStart aims for, count as disabled.
    state.enabled = !(status.dwCurrentState == SERVICE_STOPPED && config->dwStartType == SERVICE_DEMAND_START);
    return state;
}

void StopAndSetDemandStart(LPCWSTR serviceName) {
    {
        CServiceHandle service(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
        SERVICE_STATUS status = {};
        if (service.Get()) ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
    }
    // Reached whether or not the stop succeeded, so a service that was not running still gets its
    // new start type.
    CServiceHandle service(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
    if (service.Get()) SetStartType(service.Get(), SERVICE_DEMAND_START);
}

void SetAutoStartAndStart(LPCWSTR serviceName) {
    {
        CServiceHandle service(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
        // The start type comes first because Windows refuses to start a service that is set to
        // disabled.
        if (service.Get()) SetStartType(service.Get(), SERVICE_AUTO_START);
    }
    CServiceHandle service(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
    if (service.Get()) StartServiceW(service.Get(), 0, nullptr);
}

BOOL RunElevated(LPCWSTR file, LPCWSTR parameters, LPCWSTR folder) {
    SHELLEXECUTEINFOW info = {sizeof(info)};
    // The first flag hands over the process handle polled below, which must then be closed here;
    // the second suppresses the shell's error boxes.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = folder;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || !info.hProcess) return FALSE;
    DWORD exitCode = STILL_ACTIVE;
    while (GetExitCodeProcess(info.hProcess, &exitCode) && exitCode == STILL_ACTIVE) Sleep(kExitPollMs);
    CloseHandle(info.hProcess);
    return TRUE;
}

void RebootSystem() {
    if (IsNtFamily()) {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            MessageBoxW(nullptr, L"OpenProcessToken failed.", nullptr, MB_OK);
        } else {
            TOKEN_PRIVILEGES privileges = {};
            LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
            // AdjustTokenPrivileges can return success without granting the privilege; only the
            // last error tells.
            if (GetLastError() != ERROR_SUCCESS)
                MessageBoxW(nullptr, L"AdjustTokenPrivileges enable failed.", nullptr, MB_OK);
            CloseHandle(token);
        }
    }
    // Reached after a failed privilege request too, so the restart is still attempted.
    Sleep(kRebootDelayMs);
    ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED);
}
