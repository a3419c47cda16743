// The main job: the product as a user runs it, on this machine's Wine with the
// simulated touch monitors. It installs the product silently with this build's
// installer, puts the outside components' stand-ins in place, plugs a touch monitor,
// starts "Tapdeck Manager.exe" the way the start-up entry does, and follows the
// manager as it starts the main program Tapdeck.exe on the monitor (on Windows 10,
// with the display control library the installer installed). It then plays
// touches into the controller (the float button, the main menu, a page, back), plugs
// a second monitor that gets a main program of its own, unplugs it, and chooses the
// manager's Exit, which closes everything. Each step saves a screenshot of the
// monitor under build/<preset>/screens/main-job/ and prints its path.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "ConsoleLines.h"
#include "MessagePump.h"
#include "ProcessInspection.h"
#include "ProductSession.h"
#include "ScreenCapture.h"
#include "SimTouchMonitor.h"
#include "TouchScript.h"

namespace {

// The stand-ins' shared configuration, inherited by the manager and its main programs.
const wchar_t kAddOnBlock[] = L"Local\\PalmoraMainJobAddOnApi";
const wchar_t kTopologyBlock[] = L"Local\\PalmoraMainJobUsbTree";
constexpr DWORD kStartTimeoutMs = 60000;
// A main program whose monitor is gone quits ten seconds later.
constexpr DWORD kUnplugQuitTimeoutMs = 30000;

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SayWithPrefix("job", format, args);
    va_end(args);
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

// A path of the Unix side ("Z:\work\x" -> "/work/x"), the way the person at the
// terminal opens it; other paths as they are.
std::string ShownPath(const std::wstring& path) {
    std::string shown = Narrow(path);
    if (shown.size() > 2 && (shown[0] == 'Z' || shown[0] == 'z') && shown[1] == ':') {
        shown.erase(0, 2);
        for (char& c : shown) c = c == '\\' ? '/' : c;
    }
    return shown;
}

BOOL CALLBACK SayMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        Say("  %ls at %ld,%ld (%ldx%ld)%s", info.szDevice, r.left, r.top, r.right - r.left, r.bottom - r.top,
            (info.dwFlags & MONITORINFOF_PRIMARY) ? ", primary" : "");
    }
    return TRUE;
}

// The screenshots of the job, numbered in the order they are taken, under
// build/<preset>/screens/main-job/.
class CScreens {
public:
    CScreens() : m_folder(CScreenCapture::ScreensFolder() + L"\\main-job") {
        CreateDirectoryW(CScreenCapture::ScreensFolder().c_str(), nullptr);
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // Shots of an earlier run would mix with this one's.
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((m_folder + L"\\*.png").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do DeleteFileW((m_folder + L"\\" + found.cFileName).c_str());
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    void Take(const wchar_t* monitorName, const char* name) {
        RECT area;
        if (!product::MonitorRect(monitorName, &area)) return;
        wchar_t file[96];
        swprintf(file, 96, L"%02d-%hs", ++m_count, name);
        if (CScreenCapture(area).Save(std::wstring(L"main-job\\") + file))
            Say("  screenshot %s", ShownPath(m_folder + L"\\" + file + L".png").c_str());
        else
            Say("  (no screenshot: the screen could not be read)");
    }

private:
    std::wstring m_folder;
    int m_count = 0;
};

// A simulated touch monitor of model 102 (device type 103, 800x480) on a Windows
// monitor of the test display.
std::unique_ptr<touchmonitor::SimTouchMonitor> PlugMonitor(addonapi_standin::AddOnApiStandin& addOn, int number,
                                                           const char* windowsDisplay) {
    touchmonitor::Setup kind;
    kind.touchProductId = 0x30C0;
    kind.adapterProductId = 0x4021;
    kind.displayId = number;
    kind.serial = "PMRSIM000" + std::to_string(number);
    kind.windowsDisplay = windowsDisplay;
    std::string error;
    auto monitor = touchmonitor::SimTouchMonitor::Plug(kind, addOn, &error);
    if (!monitor) Say("could not plug the simulated touch monitor: %s", error.c_str());
    return monitor;
}

std::string Describe(const product::MainProgram& program) {
    char text[96];
    std::snprintf(text, sizeof text, "process %lu, model %ld", program.processId,
                  static_cast<long>(program.answer - 200 + 100));
    return text;
}

class CMainJob {
public:
    int Run() {
        Say("the test display:");
        EnumDisplayMonitors(nullptr, nullptr, &SayMonitor, 0);
        if (!Install() || !PrepareOutsideComponents()) return 1;

        m_first = PlugMonitor(*m_addOn, 1, "\\\\.\\DISPLAY2");
        if (!m_first) return 1;
        PublishTopology();
        Say("plugged a touch monitor (model 102, 800x480) showing \\\\.\\DISPLAY2");

        product::MainProgram program;
        if (!StartManager(&program)) return 1;
        PlayTouches(program);
        SecondMonitor();
        return ExitManager() ? 0 : 1;
    }

private:
    bool Install() {
        Say("installing the product: %s /S", ShownPath(product::InstallerPath()).c_str());
        const int code = product::InstallSilently();
        m_programFolder = product::InstalledProgramFolder();
        if (code != 0 || m_programFolder.empty()) {
            Say("the installer failed (exit code %d)", code);
            return false;
        }
        Say("installed into %ls, version %ls.%ls", m_programFolder.c_str(),
            product::ReadMachineText(product::kProductKey, L"Ver").c_str(),
            product::ReadMachineText(product::kProductKey, L"Bld").c_str());
        Say("  start-up entry: %ls", product::StartupCommand().c_str());
        // Every setup in the job's prefix is the job's own: what one moved aside (under
        // Wine, where every file belongs to the running user, each reinstall moves the
        // earlier installation aside) goes, or the prefix would fill up with them.
        for (const std::wstring& moved : product::RemoveMovedAside(m_programFolder))
            Say("  removed what the setup moved aside: %ls", moved.c_str());
        return true;
    }

    bool PrepareOutsideComponents() {
        std::vector<std::wstring> put;
        std::string error;
        // The job's Windows is 10: no display control variant of Windows 7 to 8.1 (not
        // even one an older job left in the prefix).
        product::RemoveStandins(m_programFolder);
        if (!product::PrepareOutsideComponents(m_programFolder, kAddOnBlock, kTopologyBlock, &m_addOn, &put, &error,
                                               false)) {
            Say("%s", error.c_str());
            return false;
        }
        std::wstring names;
        for (const std::wstring& name : put) names += (names.empty() ? L"" : L", ") + name;
        Say("outside components' stand-ins put beside the programs: %ls", names.c_str());
        return true;
    }

    void PublishTopology() {
        std::vector<const touchmonitor::SimTouchMonitor*> plugged;
        for (const auto* monitor : {m_first.get(), m_second.get()})
            if (monitor) plugged.push_back(monitor);
        touchmonitor::PublishTopology(plugged);
    }

    bool StartManager(product::MainProgram* program) {
        const std::wstring command = product::StartupCommand();
        Say("starting the manager as the start-up entry does");
        if (command.empty() || !m_manager.Start(command)) {
            Say("could not start %ls", command.c_str());
            return false;
        }
        std::vector<product::MainProgram> placed;
        if (!PumpUntil([&] { return !(placed = product::MainProgramsOnTheirMonitors()).empty(); },
                                kStartTimeoutMs)) {
            Say("the manager started no main program on the monitor within a minute");
            return false;
        }
        *program = placed[0];
        m_firstProgram = placed[0].processId;
        Say("the manager started Tapdeck.exe (%s) on \\\\.\\DISPLAY2", Describe(placed[0]).c_str());
        m_screens.Take(L"\\\\.\\DISPLAY2", "tapdeck-started");
        return UsesTheInstalledDisplayControl(L"Tapdeck Manager.exe", m_manager.Id()) &&
               UsesTheInstalledDisplayControl(L"Tapdeck.exe", placed[0].processId);
    }

    // The Windows version the program is told and the display control library its
    // touch library loaded: on Windows 10 the one the installer installed.
    bool UsesTheInstalledDisplayControl(const wchar_t* name, DWORD processId) {
        const unsigned version = WindowsVersionSeenBy(processId);
        const std::vector<std::wstring> loaded = product::LoadedDisplayControls(processId);
        Say("  %ls is told Windows %u.%u; its display control: %ls", name, version / 100, version % 100,
            loaded.empty() ? L"none" : loaded[0].c_str());
        if (loaded.size() == 1 && product::SamePath(loaded[0], m_programFolder + L"\\Palmora_Varu.dll")) return true;
        Say("  that is not the display control the installer installed");
        return false;
    }

    // The main menu's tour, aimed at the layers the screen shows.
    void PlayTouches(const product::MainProgram& program) {
        RECT monitor = {};
        if (!product::MonitorRect(L"\\\\.\\DISPLAY2", &monitor)) {
            Say("the test display has no monitor \\\\.\\DISPLAY2: no touches played");
            return;
        }
        const auto shown = [&](double width, double height, RECT* layer) {
            return PumpUntil([&] { return tour::FindLayer(program.processId, program.window, monitor, width, height, layer); },
                             3000);
        };
        Say("a tap where nothing is keeps the float button shown (it hides 3 s after the last touch)");
        Tap(tour::kEmptyPoint);
        RECT button;
        if (!shown(tour::kFloatButtonWidth, tour::kFloatButtonHeight, &button)) {
            Say("  the main program shows no float button");
            m_screens.Take(L"\\\\.\\DISPLAY2", "no-float-button");
            return;
        }
        m_screens.Take(L"\\\\.\\DISPLAY2", "float-button");

        Say("a tap on the float button opens the main menu");
        Tap(tour::Centre(button));
        RECT bar;
        if (!shown(tour::kBarWidth, tour::kBarHeight, &bar)) {
            Say("  the main menu did not open");
            m_screens.Take(L"\\\\.\\DISPLAY2", "no-main-menu");
            return;
        }
        Sleep(500);  // the bar's entries are drawn once it stands
        m_screens.Take(L"\\\\.\\DISPLAY2", "main-menu");

        Say("a drag along the main menu shows its further entries; a tap on the touch pad's opens its page");
        if (!tour::DragFrom(m_first->Controller(), tour::BarEntry(bar, 4), tour::BarEntry(bar, 0)))
            Say("  the controller did not take the touch");
        Sleep(1200);  // the row glides to its place
        Tap(tour::BarEntry(bar, tour::kTouchPadEntryAfterDrag));
        RECT pad;
        if (!shown(tour::kTouchPadWidth, tour::kTouchPadHeight, &pad)) Say("  the touch pad's page did not open");
        Sleep(500);
        m_screens.Take(L"\\\\.\\DISPLAY2", "touch-pad-page");

        Say("a tap where no layer is goes back to the float button");
        Tap(tour::kEmptyPoint);
        Sleep(1000);
        m_screens.Take(L"\\\\.\\DISPLAY2", "back");
    }

    void Tap(POINT pixel) {
        if (!tour::TapAt(m_first->Controller(), pixel)) Say("  the controller did not take the touch");
    }

    void SecondMonitor() {
        RECT area;
        if (!product::MonitorRect(L"\\\\.\\DISPLAY3", &area)) {
            Say("the test display has no third monitor: the second touch monitor is left out");
            return;
        }
        m_second = PlugMonitor(*m_addOn, 2, "\\\\.\\DISPLAY3");
        if (!m_second) return;
        PublishTopology();
        Say("plugged a second touch monitor showing \\\\.\\DISPLAY3");
        std::vector<product::MainProgram> placed;
        if (PumpUntil([&] { return (placed = product::MainProgramsOnTheirMonitors()).size() >= 2; }, kStartTimeoutMs)) {
            for (const product::MainProgram& program : placed)
                if (program.processId != m_firstProgram)
                    Say("the manager started a second Tapdeck.exe (%s) on \\\\.\\DISPLAY3", Describe(program).c_str());
        } else {
            Say("no second main program within a minute");
        }
        Say("a tap where nothing is shows the second monitor's own float button");
        if (!tour::TapAt(m_second->Controller(), tour::kEmptyPoint)) Say("  the controller did not take the touch");
        Sleep(800);
        m_screens.Take(L"\\\\.\\DISPLAY3", "second-monitor");

        Say("unplugging the second monitor");
        m_second->Unplug();
        m_second.reset();
        PublishTopology();
        if (PumpUntil([] { return product::RunningMainPrograms().size() <= 1; }, kUnplugQuitTimeoutMs))
            Say("its main program ended; the first one runs on");
        else
            Say("its main program is still running");
    }

    bool ExitManager() {
        Say("choosing Exit in the manager's tray menu");
        if (!product::ChooseManagerExit(m_manager.Id())) {
            Say("the manager's window was not found");
            return false;
        }
        const bool managerEnded = m_manager.WaitForEnd(30000);
        const bool programsEnded = PumpUntil([] { return product::RunningMainPrograms().empty(); }, 15000);
        Say("the manager %s, the main programs %s", managerEnded ? "ended" : "is still running",
            programsEnded ? "ended" : "are still running");
        m_screens.Take(L"\\\\.\\DISPLAY2", "after-exit");
        Say("unplugging the monitor");
        m_first->Unplug();
        m_first.reset();
        PublishTopology();
        return managerEnded && programsEnded;
    }

    std::unique_ptr<addonapi_standin::AddOnApiStandin> m_addOn;
    std::unique_ptr<touchmonitor::SimTouchMonitor> m_first;
    std::unique_ptr<touchmonitor::SimTouchMonitor> m_second;
    std::wstring m_programFolder;
    CChildProcess m_manager;
    DWORD m_firstProgram = 0;
    CScreens m_screens;
};

}  // namespace

int main() {
    CMainJob job;
    return job.Run();
}
