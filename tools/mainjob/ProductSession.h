// The installed product as the main job and the product's process test drive it:
// the installer of this build, what an installation leaves in the registry, the
// outside components' stand-ins put beside the programs, the manager started the
// way the start-up entry starts it, and the main programs it runs.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AddOnApiStandinClient.h"
#include "ChildProcess.h"

namespace product {

constexpr wchar_t kStartupValue[] = L"Tapdeck Manager";
constexpr wchar_t kProductKey[] = L"SOFTWARE\\OSTREL\\Tapdeck";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tapdeck";

// The folder of the running program (the build's bin folder), with a trailing backslash.
std::wstring BuildBinFolder();
// The installer this build made (the installer folder beside bin).
std::wstring InstallerPath();

// Runs the installer silently, into folder (empty: the folder it proposes). Its exit
// code, or -1 when it could not run or did not end within a minute.
int InstallSilently(const std::wstring& folder = std::wstring());
// Runs the installation's uninstaller silently and waits until it has removed the
// program folder (it works from a copy of its own; a folder that holds files of
// others stays, and the wait ends after five minutes). False when it failed.
// folderStays: the folder holds what the uninstaller leaves; the wait ends once the
// uninstaller has deleted itself, the last it removes before the folder.
bool UninstallSilently(const std::wstring& programFolder, bool folderStays = false);

// Removes, with all they hold, the folders a setup moved aside beside the program
// folder: "<folder> (earlier installation N)" and "<folder> (found in its place N)".
// Only for a program folder whose every setup was the caller's own (a test's, the main
// job's): on a user's machine they are for the administrator to look through. Their
// paths.
std::vector<std::wstring> RemoveMovedAside(const std::wstring& programFolder);

// HKEY_LOCAL_MACHINE text and number values; empty / the default when missing.
std::wstring ReadMachineText(const std::wstring& key, const wchar_t* value);
DWORD ReadMachineNumber(const std::wstring& key, const wchar_t* value, DWORD defaultValue);
// The program folder the installation registered (App Paths of Tapdeck.exe).
std::wstring InstalledProgramFolder();
// The command line of the manager's start-up entry.
std::wstring StartupCommand();

// The outside components the product uses but does not install (the USB-tree
// library, the keyboard program and, where the display adapter's software brings it,
// the display control variant of Windows 7 to 8.1) are put beside the installed
// programs from the build's stand-ins; the display adapter's add-on library stand-in
// is registered where the adapter software registers the real one. The names of the
// files put there.
std::vector<std::wstring> PutStandins(const std::wstring& programFolder, std::string* error,
                                      bool windows7Variant = true);
void RemoveStandins(const std::wstring& programFolder);

// The user's choice "Do not check update." (HKEY_CURRENT_USER "CHKVER" 0, which
// a new manager profile takes): the updaters would otherwise reach the real update
// server half a minute after the manager starts.
bool ChooseNoUpdateChecks();

// Everything above that the installed product needs of the machine: the add-on
// library stand-in's block named for the whole tree of processes (addOnBlock) before
// it is opened into *addOn, the USB-tree stand-in's topology shared under
// topologyBlock, the stand-ins put beside the programs (their names in *put; the
// display control variant only with windows7Variant) and a user who wants no update
// checks. False, with *error, when a stand-in could not be put in place.
bool PrepareOutsideComponents(const std::wstring& programFolder, const wchar_t* addOnBlock,
                              const wchar_t* topologyBlock, std::unique_ptr<addonapi_standin::AddOnApiStandin>* addOn,
                              std::vector<std::wstring>* put, std::string* error, bool windows7Variant = true);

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

// Chooses the manager's tray menu entry Exit.
bool ChooseManagerExit(DWORD managerProcessId);

// The display control libraries the process's touch library has loaded (Palmora_Varu.dll,
// the variant Palmora_Varu_w7.dll), their full paths; empty when it loaded none within
// timeoutMs (each pairing of the touch library loads one anew).
std::vector<std::wstring> LoadedDisplayControls(DWORD processId, DWORD timeoutMs = 5000);
// Whether two paths name the same file (Windows paths: without regard to case).
bool SamePath(const std::wstring& a, const std::wstring& b);

// The monitor's rectangle by its device name ("\\.\DISPLAY2"); false when absent.
bool MonitorRect(const wchar_t* deviceName, RECT* rect);

}  // namespace product
