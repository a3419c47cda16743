// The main job: the road of one touch on this machine, end to end. It plugs a
// simulated touch monitor (its touch controller, its display adapter through the
// add-on library stand-in on the 800x480 monitor \\.\DISPLAY2, its hub in the
// USB-tree stand-in), starts the main program Tapdeck.exe with the manager's command
// line (the job's own window stands for the manager's), which uses the real
// PalmoraTouchApi, QV_RC and display control library, plays a tap and a drag into
// the controller, closes the program with the manager's close code and unplugs the
// monitor. Tapdeck's trace lines say what it did.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ConsoleLines.h"
#include "SimTouchMonitor.h"
#include "ipc/TapdeckIpc.h"

namespace {

// The add-on library stand-in's configuration, shared with the client through its
// environment.
const wchar_t kAddOnBlock[] = L"Local\\PalmoraMainJobAddOnApi";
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

// The manager's window as the main program sees it: a message-only window of the job
// that keeps the codes the program reports.
class CManagerWindow {
public:
    CManagerWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PalmoraMainJobManager";
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        s_self = this;
    }
    ~CManagerWindow() {
        if (m_hWnd) DestroyWindow(m_hWnd);
        s_self = nullptr;
    }
    HWND Handle() const { return m_hWnd; }
    // Pumps until the program reports code; its window, or null after the time-out.
    HWND WaitForCode(WPARAM code, DWORD timeoutMs) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (m_lastCode == code) return m_lastSender;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return nullptr;
    }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (s_self && message == TapdeckIpcMessage()) {
            s_self->m_lastCode = wParam;
            s_self->m_lastSender = reinterpret_cast<HWND>(lParam);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    static CManagerWindow* s_self;
    HWND m_hWnd = nullptr;
    WPARAM m_lastCode = 0;
    HWND m_lastSender = nullptr;
};
CManagerWindow* CManagerWindow::s_self = nullptr;

// Tapdeck.exe, started in this console with the manager's command line; it inherits
// the stand-ins' configuration from this process's environment.
class CTapdeckProcess {
public:
    ~CTapdeckProcess() {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 3);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }
    bool Start(HWND manager, int target) {
        std::wstring command = L"\"" + BesideThisProgram(L"Tapdeck.exe") + L"\" /device 0001 /hwnd:" +
                               std::to_wstring(reinterpret_cast<INT_PTR>(manager)) + L" /target:" +
                               std::to_wstring(target) + L" /touchlcdparam:0";
        STARTUPINFOW startup = {sizeof(startup)};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        return CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &m_process) != 0;
    }
    // Its exit code, or -1 when it did not end in time.
    int WaitForExit(DWORD timeoutMs) const {
        DWORD code = 0;
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    PROCESS_INFORMATION m_process = {};
};

// A finger on the controller: n samples from (x, y), each (stepX, stepY) further, at
// the controller's report rate; then it lifts and the controller falls quiet.
bool Touch(devicesim::SimDevice& controller, int n, int x, int y, int stepX = 0, int stepY = 0) {
    std::vector<devicesim::Bytes> samples;
    for (int i = 0; i < n; ++i) samples.push_back(touchmonitor::TouchReport(x + i * stepX, y + i * stepY));
    if (!controller.InjectBurst(samples, kReportPeriodMs) || !controller.WaitInputDelivered(5000)) return false;
    Sleep(600);  // the touch ends a few quiet polls later; the program prints it meanwhile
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
    touchmonitor::Setup kind;
    kind.touchProductId = 0x30C0;  // device type 103: model 102, whose monitor is 800x480
    kind.adapterProductId = 0x4021;
    auto monitor = touchmonitor::SimTouchMonitor::Plug(kind, addOn, &error);
    if (!monitor) {
        Say("could not plug the simulated touch monitor: %s", error.c_str());
        return 1;
    }
    touchmonitor::PublishTopology({monitor.get()});
    const touchmonitor::Setup& setup = monitor->GetSetup();
    Say("plugged a simulated touch monitor: touch controller %ls,", monitor->Controller().Path().c_str());
    Say("  display adapter %04x serial %s (\"%s\") on %s", setup.adapterProductId, setup.serial.c_str(),
        monitor->DeviceString().c_str(), setup.windowsDisplay.c_str());

    CManagerWindow manager;
    CTapdeckProcess tapdeck;
    Say("starting Tapdeck.exe as the manager does, for model 102");
    if (!tapdeck.Start(manager.Handle(), 102)) {
        Say("could not start Tapdeck.exe");
        return 1;
    }
    const HWND window = manager.WaitForCode(TD_AGENT_DONE_INIT, 60000);
    if (!window) {
        Say("Tapdeck did not report its start");
        return 1;
    }
    RECT r = {};
    GetWindowRect(window, &r);
    Say("Tapdeck reported its start; its window covers %ld,%ld-%ld,%ld", r.left, r.top, r.right, r.bottom);

    // Controller coordinates, 12 bits each way.
    Say("a tap in the middle of the monitor");
    if (!Touch(monitor->Controller(), 8, 2048, 2048)) return 1;
    Say("a drag to the right");
    if (!Touch(monitor->Controller(), 24, 1024, 2400, 80, 0)) return 1;

    Say("closing Tapdeck with the manager's close code");
    PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.Handle()));
    const int code = tapdeck.WaitForExit(15000);
    Say("Tapdeck ended with %d", code);

    Say("unplugging the monitor");
    monitor->Unplug();
    touchmonitor::PublishTopology({});
    return code >= 0 ? 0 : 1;
}

}  // namespace

int main() { return Run(); }
