// The main job: the road of one touch on this machine, end to end. It plugs a
// simulated touch monitor (its touch controller, its display adapter through the
// add-on library stand-in on the 800x480 monitor \\.\DISPLAY2, its hub in the
// USB-tree stand-in), starts the console client touchclient.exe, which uses the real
// PalmoraTouchApi, QV_RC and display control library, plays a tap and a drag into
// the controller, unplugs the monitor and lets the client quit. What the client
// prints is what it received.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ConsoleLines.h"
#include "SimTouchMonitor.h"

namespace {

// The add-on library stand-in's configuration, shared with the client through its
// environment.
const wchar_t kAddOnBlock[] = L"Local\\PalmoraMainJobAddOnApi";
const wchar_t kClientReadyTitle[] = L"Palmora touch client (ready)";
constexpr DWORD kReportPeriodMs = 8;  // the controller reports every 8 ms while touched

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SayWithPrefix("job", format, args);
    va_end(args);
}

BOOL CALLBACK SayMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        Say("monitor %ls at %ld,%ld-%ld,%ld (%ldx%ld)%s", info.szDevice, r.left, r.top, r.right, r.bottom,
            r.right - r.left, r.bottom - r.top, (info.dwFlags & MONITORINFOF_PRIMARY) ? ", primary" : "");
    }
    return TRUE;
}

std::wstring BesideThisProgram(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + fileName;
}

// The client, started in this console; it inherits the stand-ins' configuration
// from this process's environment.
class CClientProcess {
public:
    ~CClientProcess() {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 3);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }
    bool Start() {
        std::wstring command = L"\"" + BesideThisProgram(L"touchclient.exe") + L"\" /seconds:60";
        STARTUPINFOW startup = {sizeof(startup)};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        return CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &m_process) != 0;
    }
    // Its window once touch handling runs; null when it ended or took too long.
    HWND WaitUntilReady(DWORD timeoutMs) const {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(50)) {
            if (HWND window = ClientWindow()) return window;
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0) return nullptr;
        }
        return nullptr;
    }
    // Its exit code, or -1 when it did not end in time.
    int WaitForExit(DWORD timeoutMs) const {
        DWORD code = 0;
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    HWND ClientWindow() const {
        for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, kClientReadyTitle); window;
             window = FindWindowExW(HWND_MESSAGE, window, nullptr, kClientReadyTitle)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == m_process.dwProcessId) return window;
        }
        return nullptr;
    }

    PROCESS_INFORMATION m_process = {};
};

// A finger on the controller: n samples from (x, y), each (stepX, stepY) further, at
// the controller's report rate; then it lifts and the controller falls quiet.
bool Touch(devicesim::SimDevice& controller, int n, int x, int y, int stepX = 0, int stepY = 0) {
    std::vector<devicesim::Bytes> samples;
    for (int i = 0; i < n; ++i) samples.push_back(touchmonitor::TouchReport(x + i * stepX, y + i * stepY));
    if (!controller.InjectBurst(samples, kReportPeriodMs) || !controller.WaitInputDelivered(5000)) return false;
    Sleep(600);  // the touch ends a few quiet polls later; the client prints it meanwhile
    return true;
}

int Run() {
    Say("the test display:");
    EnumDisplayMonitors(nullptr, nullptr, &SayMonitor, 0);

    SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", kAddOnBlock);
    if (!addonapi_standin::AddOnApiStandin::Install()) {
        Say("could not install the add-on library stand-in");
        return 1;
    }
    addonapi_standin::AddOnApiStandin addOn;
    std::string error;
    auto monitor = touchmonitor::SimTouchMonitor::Plug({}, addOn, &error);
    if (!monitor) {
        Say("could not plug the simulated touch monitor: %s", error.c_str());
        return 1;
    }
    touchmonitor::PublishTopology({monitor.get()});
    const touchmonitor::Setup& setup = monitor->GetSetup();
    Say("plugged a simulated touch monitor: touch controller %ls,", monitor->Controller().Path().c_str());
    Say("  display adapter %04x serial %s (\"%s\") on %s", setup.adapterProductId, setup.serial.c_str(),
        monitor->DeviceString().c_str(), setup.windowsDisplay.c_str());

    CClientProcess client;
    if (!client.Start()) {
        Say("could not start touchclient.exe");
        return 1;
    }
    const HWND clientWindow = client.WaitUntilReady(30000);
    if (!clientWindow) {
        Say("the client did not get ready");
        return 1;
    }

    // Controller coordinates, 12 bits each way.
    Say("a tap in the middle of the monitor");
    if (!Touch(monitor->Controller(), 8, 2048, 2048)) return 1;
    Say("a drag to the right");
    if (!Touch(monitor->Controller(), 24, 1024, 2400, 80, 0)) return 1;

    Say("unplugging the monitor");
    monitor->Unplug();
    touchmonitor::PublishTopology({});
    Sleep(3000);  // the device change settles for a second before the client hears of it

    Say("closing the client");
    PostMessageW(clientWindow, WM_CLOSE, 0, 0);
    const int code = client.WaitForExit(15000);
    Say("the client ended with %d", code);
    return code == 0 ? 0 : 1;
}

}  // namespace

int main() { return Run(); }
