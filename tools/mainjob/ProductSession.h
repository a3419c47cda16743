// The installed product as the main job and the product's process test drive it:
// the installer of this build, what an installation leaves in the registry, the
// outside components' stand-ins put beside the programs, the manager started the
// way the start-up entry starts it, and the main programs it runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace product {

constexpr wchar_t kManagerExe[] = L"Tapdeck Manager.exe";
constexpr wchar_t kStartupValue[] = L"Tapdeck Manager";
constexpr wchar_t kProductKey[] = L"SOFTWARE\\OSTREL\\Tapdeck";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tapdeck";

// The folder of the running program (the build's bin folder), with a trailing backslash.
std::wstring BuildBinFolder();
// The installer this build made (the installer folder beside bin).
std::wstring InstallerPath();
// The path with its "." and ".." parts resolved.
std::wstring FullPath(const std::wstring& path);

// Runs the installer silently, into folder (empty: the folder it proposes). Its exit
// code, or -1 when it could not run or did not end within a minute.
int InstallSilently(const std::wstring& folder = std::wstring());
// Runs the installation's uninstaller silently and waits until it has removed the
// program folder (it works from a copy of its own; a folder that holds files of
// others stays, and the wait ends after a minute). False when it failed.
bool UninstallSilently(const std::wstring& programFolder);

// HKEY_LOCAL_MACHINE text and number values; empty / the default when missing.
std::wstring ReadMachineText(const std::wstring& key, const wchar_t* value);
DWORD ReadMachineNumber(const std::wstring& key, const wchar_t* value, DWORD defaultValue);
// The program folder the installation registered (App Paths of Tapdeck.exe).
std::wstring InstalledProgramFolder();
// The command line of the manager's start-up entry.
std::wstring StartupCommand();

// The outside components the product uses but does not install (the USB-tree
// library, the Windows 7 display control variant, the keyboard program) are put
// beside the installed programs from the build's stand-ins; the display adapter's add-on library stand-in
// is registered where the adapter software registers the real one. The names of the
// files put there.
std::vector<std::wstring> PutStandins(const std::wstring& programFolder, std::string* error);
void RemoveStandins(const std::wstring& programFolder);

// The user's choice "Do not check update." (HKEY_CURRENT_USER "CHKVER" 0, which
// a new manager profile takes): the updaters would otherwise reach the real update
// server half a minute after the manager starts.
bool ChooseNoUpdateChecks();

// A program started by the job, ended at destruction when it still runs.
class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // The command line as a start-up entry holds it; the child shares this console.
    bool Start(const std::wstring& commandLine);
    bool IsRunning() const;
    bool WaitForEnd(DWORD timeoutMs) const;
    DWORD Id() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info = {};
};

// A main program that answers the manager's question: its window, its process and
// its answer (200 + target once it runs on its monitor).
struct MainProgram {
    HWND window;
    DWORD processId;
    LRESULT answer;
};
// One entry per main program's process.
std::vector<MainProgram> RunningMainPrograms();
// The running main programs that have chosen their monitor.
std::vector<MainProgram> MainProgramsOnTheirMonitors();

// The manager's hidden dialog (the child of its invisible top-level window), or null.
HWND ManagerDialog(DWORD managerProcessId);
// Chooses the manager's tray menu entry Exit.
bool ChooseManagerExit(DWORD managerProcessId);

// The monitor's rectangle by its device name ("\\.\DISPLAY2"); false when absent.
bool MonitorRect(const wchar_t* deviceName, RECT* rect);

}  // namespace product
