#include "ProductSession.h"

#include <algorithm>
#include <iterator>

#include "MessagePump.h"
#include "ProcessInspection.h"
#include "ProcessWindows.h"
#include "TempFolder.h"

#include "ManagerResources.h"
#include "WireletStandin.h"
#include "agent/TapdeckWindows.h"

namespace product {

namespace {

// A bound against a hung installer only: on a machine busy with other builds and tests
// the installer takes well over a minute to unpack its 1,600 files.
constexpr DWORD kInstallerTimeoutMs = 300000;
// The stand-ins of outside components that the product finds in its own folder: the
// USB-tree library, the keyboard program and the display control variant of Windows 7
// to 8.1 (last: only a machine of those Windows has it).
const wchar_t* const kStandinFiles[] = {L"Wirelet.dll", L"PalmoUITextInput.exe", L"Palmora_Varu_w7.dll"};
// Counts the leading entries of kStandinFiles that are put in place on every Windows version. A
// further file of that kind goes before the variant, and this number grows with it.
constexpr size_t kStandinsWithoutVariant = 2;

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The path with its "." and ".." parts resolved.
std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means nothing usable was written and the path is returned as it came.
    return length > 0 && length < MAX_PATH ? std::wstring(full) : path;
}

// Runs the command line and waits for its end; its exit code or -1.
int RunAndWait(std::wstring commandLine, DWORD timeoutMs) {
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command line, which is why the function takes its own copy
    // and passes a writable buffer.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    // Stays -1 when the wait times out; the process is then left running and only the handles are
    // closed.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return static_cast<int>(code);
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Carries the wanted name into the enumeration callback and the result back out; rect means
// something only when found is true.
struct MonitorSearch {
    const wchar_t* deviceName;
    RECT rect;
    bool found;
};

BOOL CALLBACK FindMonitorByName(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    auto* search = reinterpret_cast<MonitorSearch*>(param);
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info) && _wcsicmp(info.szDevice, search->deviceName) == 0) {
        search->rect = info.rcMonitor;
        search->found = true;
        // Stops the enumeration, which makes EnumDisplayMonitors itself return FALSE; MonitorRect
        // therefore goes by found and not by that result.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring BuildBinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the trailing backslash, so callers append a file name directly.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring InstallerPath() { return FullPath(BuildBinFolder() + L"..\\installer\\TapdeckSetup.exe"); }

int InstallSilently(const std::wstring& folder) {
    std::wstring commandLine = Quoted(InstallerPath()) + L" /S";
    // The installer takes its folder last and unquoted.
    if (!folder.empty()) commandLine += L" /D=" + folder;
    return RunAndWait(commandLine, kInstallerTimeoutMs);
}

// With folderStays, waits only for Uninstall.exe to go, for a folder that holds other files as
// well. Without it, waits for the folder itself; if something keeps the folder there, the whole
// timeout passes, and the result still depends on Uninstall.exe alone.
bool UninstallSilently(const std::wstring& programFolder, bool folderStays) {
    const std::wstring uninstaller = programFolder + L"\\Uninstall.exe";
    if (RunAndWait(Quoted(uninstaller) + L" /S", kInstallerTimeoutMs) != 0) return false;
    // The uninstaller hands over to a copy of itself, which removes the program folder
    // last (when nothing but the product's files was in it), right after itself. The
    // folder is never listed meanwhile: a listing holds it open, and the removal could
    // meet it.
    if (folderStays) return PumpUntil([&] { return !FileExists(uninstaller); }, kInstallerTimeoutMs);
    PumpUntil([&] { return GetFileAttributesW(programFolder.c_str()) == INVALID_FILE_ATTRIBUTES; },
              kInstallerTimeoutMs);
    return !FileExists(uninstaller);
}

std::vector<std::wstring> RemoveMovedAside(const std::wstring& programFolder) {
    std::vector<std::wstring> removed;
    // The search returns bare names, so the parent folder, with its backslash, is put in front of
    // each.
    const std::wstring parent = programFolder.substr(0, programFolder.rfind(L'\\') + 1);
    for (const wchar_t* label : {L" (earlier installation *)", L" (found in its place *)"}) {
        WIN32_FIND_DATAW found = {};
        const HANDLE listing = FindFirstFileW((programFolder + label).c_str(), &found);
        if (listing == INVALID_HANDLE_VALUE) continue;
        // The names are collected first and deleted once the search is closed, so that deleting
        // does not change a listing in progress.
        do removed.push_back(parent + found.cFileName);
        while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    // What took the program folder's path may be a file.
    for (const std::wstring& path : removed)
        if (!DeleteFileW(path.c_str())) CTempFolder::RemoveTree(path.c_str());
    // Lists what was found, whether or not each removal succeeded.
    return removed;
}

std::wstring ReadMachineText(const std::wstring& key, const wchar_t* value) {
    wchar_t text[1024] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    // A missing value and one too long for the buffer both read as empty text, so callers test for
    // empty.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return std::wstring();
    return text;
}

// The default also stands in for a value that is there but is not a REG_DWORD.
DWORD ReadMachineNumber(const std::wstring& key, const wchar_t* value, DWORD defaultValue) {
    DWORD number = 0;
    DWORD bytes = sizeof(number);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &number, &bytes) !=
        ERROR_SUCCESS)
        return defaultValue;
    return number;
}

std::wstring InstalledProgramFolder() { return ReadMachineText(std::wstring(kAppPathsKey) + L"Tapdeck.exe", L"Path"); }

std::wstring StartupCommand() { return ReadMachineText(kRunKey, kStartupValue); }

// Returns the names copied so far even on failure, so success shows only in error staying empty.
// The text is not cleared here; a caller that tests it has to clear it first.
std::vector<std::wstring> PutStandins(const std::wstring& programFolder, std::string* error, bool windows7Variant) {
    std::vector<std::wstring> put;
    const size_t count = windows7Variant ? std::size(kStandinFiles) : kStandinsWithoutVariant;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t* name = kStandinFiles[i];
        if (!CopyFileW((BuildBinFolder() + name).c_str(), (programFolder + L"\\" + name).c_str(), FALSE)) {
            if (error) *error = "could not copy the stand-in " + std::string(name, name + wcslen(name));
            return put;
        }
        put.push_back(name);
    }
    if (!addonapi_standin::AddOnApiStandin::Install()) {
        if (error) *error = "could not register the add-on library stand-in";
        return put;
    }
    return put;
}

void RemoveStandins(const std::wstring& programFolder) {
    // Goes through all the names, the variant included, whichever were put; a file that is not
    // there is simply passed over.
    for (const wchar_t* name : kStandinFiles) DeleteFileW((programFolder + L"\\" + name).c_str());
}

bool ChooseNoUpdateChecks() {
    const DWORD never = 0;
    return RegSetKeyValueW(HKEY_CURRENT_USER, kProductKey, L"CHKVER", REG_DWORD, &never, sizeof(never)) ==
           ERROR_SUCCESS;
}

bool PrepareOutsideComponents(const std::wstring& programFolder, const wchar_t* addOnBlock,
                              const wchar_t* topologyBlock, std::unique_ptr<addonapi_standin::AddOnApiStandin>* addOn,
                              std::vector<std::wstring>* put, std::string* error, bool windows7Variant) {
    // Set in this process's own environment, from which programs started later inherit it.
    SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", addOnBlock);
    *addOn = std::make_unique<addonapi_standin::AddOnApiStandin>();
    wirelet_standin::ShareTopology(topologyBlock);
    // An empty text is the sign of success below, so an old message would make a good preparation
    // look failed. Unlike in PutStandins, error must not be null here.
    error->clear();
    *put = PutStandins(programFolder, error, windows7Variant);
    if (!error->empty()) return false;
    ChooseNoUpdateChecks();
    return true;
}

// Gives one entry per process, in the order its first window was met. If a process has one window
// answering 0 and a later one answering 202, the later one replaces the first; once an entry has
// an answer other than 0 it is kept.
std::vector<MainProgram> RunningMainPrograms() {
    std::vector<MainProgram> programs;
    for (HWND window : CollectTapdeckWindows()) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        const MainProgram program{window, processId, AskTapdeckTarget(window, nullptr)};
        // A program may have more windows of that title; the one that answers counts.
        auto same = std::find_if(programs.begin(), programs.end(),
                                 [&](const MainProgram& known) { return known.processId == processId; });
        if (same == programs.end()) programs.push_back(program);
        else if (same->answer == 0) *same = program;
    }
    return programs;
}

// Keeps the programs whose answer is 200 to 212. One that runs but answers 0 is left out here,
// though RunningMainPrograms still lists it.
std::vector<MainProgram> MainProgramsOnTheirMonitors() {
    std::vector<MainProgram> placed;
    for (const MainProgram& program : RunningMainPrograms())
        if (program.answer >= 200 && program.answer <= 212) placed.push_back(program);
    return placed;
}

bool ChooseManagerExit(DWORD managerProcessId) {
    const HWND dialog = ManagerDialogOfProcess(managerProcessId);
    // The command is posted, not sent: true means only that it was queued, and the caller has to
    // wait for the manager's end itself.
    return dialog && PostMessageW(dialog, WM_COMMAND, ID_TRAY_EXIT, 0);
}

std::vector<std::wstring> LoadedDisplayControls(DWORD processId, DWORD timeoutMs) {
    std::vector<std::wstring> loaded;
    PumpUntil(
        [&] {
            // Each poll starts afresh, so the result is what the last poll saw: the first find,
            // which may be both libraries, or nothing once the time is up.
            loaded.clear();
            for (const wchar_t* name : {L"Palmora_Varu.dll", L"Palmora_Varu_w7.dll"}) {
                const std::wstring path = LoadedModulePath(processId, name);
                if (!path.empty()) loaded.push_back(path);
            }
            return !loaded.empty();
        },
        timeoutMs);
    return loaded;
}

// Ignores case but resolves nothing, so a path with ".." in it differs from its short form.
bool SamePath(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

bool MonitorRect(const wchar_t* deviceName, RECT* rect) {
    MonitorSearch search{deviceName, {}, false};
    EnumDisplayMonitors(nullptr, nullptr, &FindMonitorByName, reinterpret_cast<LPARAM>(&search));
    // The caller's rect is left untouched when no monitor has that name.
    if (search.found) *rect = search.rect;
    return search.found;
}

}  // namespace product
