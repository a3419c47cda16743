// HID reports: devices of every family the libraries serve are plugged as simulated
// devices (the maker's first- and second-generation HID devices, a receiver with
// channel interfaces, the kernel driver's receivers, a whole touch monitor with its
// display adapter), and random and mutated input reports are injected into them while
// a client of the libraries polls: the device link library through its exports (a
// worker of this program), or the touch library through the touch client. After each
// burst the client must still run and answer. In the touch monitor's row, messages
// from this process also go to every window the libraries made in the client.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "AddOnApiStandinClient.h"
#include "CaseRandom.h"
#include "ChildProcess.h"
#include "CorpusFamilies.h"
#include "Mutations.h"
#include "ProgramTable.h"
#include "SimTouchMonitor.h"
#include "devicelink/KelvoRC.h"
#include "devicelink/KelvoRcIds.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

// Used when options.casesPerRow is zero; 400 reports make 16 bursts of 25.
constexpr long kReportsPerRow = 400;
constexpr long kBurst = 25;
constexpr DWORD kProbeMs = 5000;
constexpr DWORD kReadyMs = 30000;
// The number the worker passes to KelvoRC_Init and LinkClientProc compares with, so both ends must
// use this one constant.
constexpr UINT kLinkClientMessage = WM_APP + 1;
// The title does two jobs: the runner takes it as the sign that the worker is ready, and
// LibraryWindows uses it to leave the worker's own window out.
constexpr wchar_t kLinkClientTitle[] = L"corpus link client";
// Compared as a prefix in LibraryWindows, so it covers the ready title too, which only adds to it.
constexpr wchar_t kTouchClientTitle[] = L"Palmora touch client";
constexpr long kMessagesToLibraries = 600;

using devicesim::Bytes;

// Decides which program CHidClient starts and whether the row goes on to FireAtLibraries.
enum class Client { link, touch };

// One device input can be injected into, with a valid report to start mutations from.
struct Injector {
    // Not owned: it points into HidSetup's devices or monitor, and stays null when the driver's
    // queue is used.
    devicesim::SimDevice* device = nullptr;
    devicesim::KelvoDriverSim* driver = nullptr;  // the kernel driver's queue instead
    bool driverRecords = false;                   // records (older receiver) or packets (pad receiver)
    // Builds a well-formed report for this input; its size also fixes the length of what ReportFor
    // returns.
    std::function<Bytes(CCaseRandom&)> valid;
};

struct HidSetup {
    std::unique_ptr<addonapi_standin::AddOnApiStandin> addOn;
    std::unique_ptr<touchmonitor::SimTouchMonitor> monitor;
    std::vector<std::unique_ptr<devicesim::SimDevice>> devices;
    std::unique_ptr<devicesim::KelvoDriverSim> driver;
    std::vector<Injector> injectors;
};

// The name is more than a label: it selects the row in onlyRow, is the argument by which the
// worker finds its row again, and feeds the random generator. Renaming a row therefore changes its
// cases.
struct HidRow {
    const char* name;
    Client client;
    unsigned clientKey;  // for the link client
    // Fills the setup and returns true, or returns false with the reason in error; a setup that
    // was partly filled is then released by RunHidRow.
    bool (*plug)(HidSetup* setup, std::string* error);
};

Bytes RandomJoined(CCaseRandom& random, size_t length) {
    Bytes joined(length);
    for (uint8_t& b : joined) b = random.Byte();
    return joined;
}

// A report of exactly the device's length: random, or a valid one mutated in place.
Bytes ReportFor(const Injector& injector, CCaseRandom& random) {
    Bytes report = injector.valid(random);
    // One draw in five goes out unchanged, so the client also handles good reports between the bad
    // ones.
    if (random.OneIn(5)) return report;
    const size_t length = report.size();
    std::string applied;
    // Of the remaining four fifths, a third is pure noise and the rest is mutated: out of 15
    // reports about 3 are valid, 4 random and 8 mutated.
    Bytes mutated = random.OneIn(3) ? RandomJoined(random, length) : Mutate(report, MutationHints{}, random, &applied);
    // A mutation may change the length. This cuts the report back or fills it up with one repeated
    // random byte, so an 8-byte report always leaves as 8 bytes.
    mutated.resize(length, random.Byte());
    if (injector.device && !mutated.empty()) mutated[0] = report[0];  // the report id stays: else it is no report at all
    return mutated;
}

// False means the report was not taken; RunHidRow counts that as refused and goes on.
bool Inject(const Injector& injector, const Bytes& report) {
    if (injector.driver) return injector.driverRecords ? injector.driver->QueueRecord(report) : injector.driver->QueuePacket(report);
    return injector.device->Inject(report);
}

Injector DeviceInjector(devicesim::SimDevice* device, std::function<Bytes(CCaseRandom&)> valid) {
    Injector injector;
    injector.device = device;
    injector.valid = std::move(valid);
    return injector;
}

bool PlugOne(HidSetup* setup, const devicesim::HidIdentity& identity, std::string* error,
             std::function<Bytes(CCaseRandom&)> valid) {
    auto device = devicesim::SimDevice::Plug(identity, error);
    if (!device) return false;
    // The raw pointer is taken before the next line moves the owner away. Moving a unique_ptr does
    // not move the device, so the pointer stays good for as long as the setup lives.
    setup->injectors.push_back(DeviceInjector(device.get(), std::move(valid)));
    setup->devices.push_back(std::move(device));
    return true;
}

bool PlugFirstGen(HidSetup* setup, std::string* error) {
    return PlugOne(setup, devicesim::FirstGenTouchMonitor(), error, [](CCaseRandom& random) {
        // Only the four middle bytes vary; the first two and last two are fixed for each report
        // made here.
        std::array<uint8_t, 8> joined = {0x41, 0x01, random.Byte(), random.Byte(), random.Byte(), random.Byte(), 0x55, 0x66};
        return devicesim::FirstGenReport(joined);
    });
}

bool PlugSecondGen(HidSetup* setup, std::string* error) {
    return PlugOne(setup, devicesim::SecondGenTouchController(), error, [](CCaseRandom& random) {
        Bytes joined = {0x10, 0x01, random.Byte(), random.Byte(), random.Byte(), random.Byte(), 0x50};
        return devicesim::SecondGenReport(joined);
    });
}

bool PlugReceiver(HidSetup* setup, std::string* error) {
    auto devices = devicesim::SimDevice::PlugAll(devicesim::SecondGenMultiChannel(), error);
    if (devices.empty()) return false;
    for (auto& device : devices) {
        const uint32_t length = device->Identity().inputLength;
        // A device without input reports gets no injector, but the loop below still keeps it
        // plugged in. The check also guarantees that joined[0] exists.
        if (!length) continue;
        // The length is captured by value, because the lambda runs long after this loop variable
        // is gone.
        setup->injectors.push_back(DeviceInjector(device.get(), [length](CCaseRandom& random) {
            Bytes joined = RandomJoined(random, length);
            // Keeps the first byte within 0 to 0x3F; the other bytes are free.
            joined[0] = static_cast<uint8_t>(random.Below(0x40));
            return devicesim::MakerInputReport(joined);
        }));
    }
    for (auto& device : devices) setup->devices.push_back(std::move(device));
    return true;
}

bool PlugDriverReceiver(HidSetup* setup, std::string* error, devicesim::KelvoDriverSim::Mode mode) {
    // The setup owns the driver before the mode is set, so a failure here still releases it with
    // the setup.
    setup->driver = std::make_unique<devicesim::KelvoDriverSim>();
    if (!setup->driver->SetMode(mode, devicesim::KelvoDriverSim::PlainName, error)) return false;
    Injector injector;
    injector.driver = setup->driver.get();
    injector.driverRecords = mode == devicesim::KelvoDriverSim::OlderReceiver;
    // Records are 100 bytes and packets 8; ReportFor keeps to that size after mutating.
    const size_t length = injector.driverRecords ? 100 : 8;
    injector.valid = [length](CCaseRandom& random) {
        Bytes record = RandomJoined(random, length);
        record[0] = static_cast<uint8_t>(random.Below(8));
        return record;
    };
    setup->injectors.push_back(injector);
    return true;
}

bool PlugTouchMonitor(HidSetup* setup, std::string* error) {
    // The stand-in add-on library of the touch client finds its adapters through this block.
    SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN",
                            (L"Local\\PalmoraCorpusAddOn" + std::to_wstring(GetCurrentProcessId())).c_str());
    if (!addonapi_standin::AddOnApiStandin::Install()) {
        *error = "the add-on stand-in could not be installed";
        return false;
    }
    // Must exist before the monitor is plugged, which takes a reference to it.
    setup->addOn = std::make_unique<addonapi_standin::AddOnApiStandin>();
    touchmonitor::Setup monitor;
    monitor.touchProductId = 0x30C0;
    monitor.adapterProductId = 0x4021;
    setup->monitor = touchmonitor::SimTouchMonitor::Plug(monitor, *setup->addOn, error);
    if (!setup->monitor) return false;
    // Has to be undone when the row ends; RunHidRow publishes an empty topology for that.
    touchmonitor::PublishTopology({setup->monitor.get()});
    // The controller belongs to the monitor and is not in setup->devices, which is why RunHidRow
    // waits for its input separately.
    setup->injectors.push_back(DeviceInjector(&setup->monitor->Controller(), [](CCaseRandom& random) {
        return touchmonitor::TouchReport(static_cast<int>(random.Below(4096)), static_cast<int>(random.Below(4096)),
                                         static_cast<int>(random.Below(256)), static_cast<int>(random.Below(2)));
    }));
    // The monitor's own HID interface (brightness buttons) beside it.
    return PlugOne(setup, devicesim::MonitorHidInterface(0x4021), error, [](CCaseRandom& random) {
        return devicesim::MonitorButtonsReport(random.OneIn(2), random.OneIn(2));
    });
}

// The table is a function static, so references to its rows, such as the one CHidClient keeps,
// stay valid until the program ends.
const std::vector<HidRow>& HidRows() {
    static const std::vector<HidRow> rows = {
        {"first-gen touch monitor", Client::link, KELVORC_TOUCH_CLIENT_KEY, PlugFirstGen},
        {"second-gen touch controller", Client::link, KELVORC_TOUCH_CLIENT_KEY, PlugSecondGen},
        {"second-gen receiver, channels", Client::link, KELVORC_STANDARD_CLIENT_KEY, PlugReceiver},
        {"driver pad receiver", Client::link, KELVORC_STANDARD_CLIENT_KEY,
         [](HidSetup* s, std::string* e) { return PlugDriverReceiver(s, e, devicesim::KelvoDriverSim::PadReceiver); }},
        {"driver older receiver", Client::link, KELVORC_STANDARD_CLIENT_KEY,
         [](HidSetup* s, std::string* e) { return PlugDriverReceiver(s, e, devicesim::KelvoDriverSim::OlderReceiver); }},
        {"touch monitor and its HID", Client::touch, 0, PlugTouchMonitor},
    };
    return rows;
}

const HidRow* FindHidRow(const std::string& name) {
    for (const HidRow& row : HidRows())
        if (name == row.name) return &row;
    return nullptr;
}

// The client process of a row: started, waited for until it polls, probed, ended.
class CHidClient {
public:
    CHidClient(const HidRow& row, unsigned long long seed) : m_row(row), m_seed(seed) {}

    // Also serves for restarts: a new process object replaces the old one, so the exit code and
    // transcript of the earlier run must be read before calling it.
    bool Start() {
        m_process = std::make_unique<CChildProcess>();
        WCHAR self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // The row name is quoted because it contains spaces, and widened character by character,
        // which suits plain ASCII names only. The worker ignores the seed and the two zeros after
        // it.
        const bool started =
            m_row.client == Client::link
                ? m_process->Start(self, L"--worker hid \"" + std::wstring(m_row.name, m_row.name + strlen(m_row.name)) +
                                             L"\" " + std::to_wstring(m_seed) + L" 0 0")
                : m_process->Start(CorpusFolder() + L"touchclient.exe", L"/seconds:900");
        if (!started) return false;
        const DWORD start = GetTickCount();
        // The unsigned subtraction stays right when the tick count wraps around. A client that
        // ends early stops the wait at once.
        while (GetTickCount() - start < kReadyMs && !m_process->HasEnded()) {
            if (IsReady()) return true;
            Sleep(100);
        }
        return IsReady();
    }
    bool HasEnded() const { return m_process && m_process->HasEnded(); }
    DWORD ExitCode() const { return m_process->ExitCode(); }
    std::string Transcript() { return m_process->Transcript(8); }
    std::vector<HWND> Windows() const { return m_process ? WindowsOfProcess(m_process->ProcessId()) : std::vector<HWND>(); }
    bool Answers() const { return ProcessAnswers(Windows(), kProbeMs); }
    // The libraries' windows in the client: all but the client's own.
    std::vector<HWND> LibraryWindows() const {
        std::vector<HWND> windows;
        for (HWND window : Windows()) {
            WCHAR title[128] = {};
            // Reads the title without sending the window a message, so a client that hangs cannot
            // block the runner here.
            InternalGetWindowText(window, title, 128);
            if (wcsncmp(title, kTouchClientTitle, wcslen(kTouchClientTitle)) != 0 && wcscmp(title, kLinkClientTitle) != 0)
                windows.push_back(window);
        }
        return windows;
    }
    void Stop() {
        // A client that has already ended is left as it is, so its exit code can still be judged
        // afterwards.
        if (!m_process || m_process->HasEnded()) return;
        // For the link client, LinkClientProc turns this into a quit message, which lets the
        // library be shut down in order. Only a client still running after ten seconds is
        // terminated.
        for (HWND window : Windows()) PostMessageW(window, WM_CLOSE, 0, 0);
        if (!m_process->HasEnded(10000)) m_process->Terminate();
        m_process->HasEnded(5000);
    }

private:
    bool IsReady() const {
        for (HWND window : Windows()) {
            WCHAR title[128] = {};
            InternalGetWindowText(window, title, 128);
            if (wcscmp(title, L"Palmora touch client (ready)") == 0 || wcscmp(title, kLinkClientTitle) == 0) return true;
        }
        return false;
    }

    const HidRow& m_row;
    unsigned long long m_seed;
    std::unique_ptr<CChildProcess> m_process;
};

// Call it only once the client has ended. A crash code adds to the crashes with the transcript;
// another exit is noted but not counted. A lastCase of -1 means the end came during the window
// messages rather than the reports.
void JudgeClientEnd(CHidClient& client, long lastCase, RowResult* result) {
    const DWORD code = client.ExitCode();
    if (IsCrashExitCode(code)) {
        ++result->crashes;
        char text[96];
        std::snprintf(text, sizeof(text), "the client ended with 0x%08lX after report %ld", static_cast<unsigned long>(code),
                      lastCase);
        result->Note(text + std::string("\n") + client.Transcript());
    } else {
        result->Note("the client ended by itself after report " + std::to_string(lastCase));
    }
}

// Messages from outside to the windows the libraries made in the client.
void FireAtLibraries(CHidClient& client, unsigned long long seed, RowResult* result) {
    std::vector<UINT> registered;
    // Windows gives the same number for the same name to each process of a session, so the numbers
    // registered here are those the client's libraries know.
    for (const wchar_t* name : AllRegisteredMessageNames()) registered.push_back(RegisterWindowMessageW(name));
    const auto& offsets = AppMessageOffsets();
    for (long n = 0; n < kMessagesToLibraries && !client.HasEnded(); ++n) {
        // Listed anew for each message, because a message may make the libraries create or destroy
        // windows.
        const std::vector<HWND> windows = client.LibraryWindows();
        if (windows.empty()) break;
        // Built from the seed, a fixed name and the message number, so what is drawn for message n
        // does not depend on how many draws earlier messages took.
        CCaseRandom random(seed, "libraries", static_cast<uint64_t>(n));
        UINT message = WM_APP + static_cast<UINT>(random.Below(0x3FFF));
        // With both lists filled, each kind gets a third: registered messages at one in three,
        // then half of the remaining two thirds for the known offsets, and the rest keeps the
        // random WM_APP number drawn above.
        if (random.OneIn(3) && !registered.empty()) message = registered[random.Below(registered.size())];
        else if (random.OneIn(2) && !offsets.empty()) message = WM_APP + offsets[random.Below(offsets.size())];
        const WPARAM wParam = random.OneIn(2) ? random.Below(3000) : static_cast<WPARAM>(random.Word64());
        const LPARAM lParam = random.OneIn(2) ? static_cast<LPARAM>(random.Below(3000)) : static_cast<LPARAM>(random.Word64());
        ++result->cases;
        DWORD_PTR answer = 0;
        if (random.OneIn(2)) PostMessageW(windows[random.Below(windows.size())], message, wParam, lParam);
        else SendMessageTimeoutW(windows[random.Below(windows.size())], message, wParam, lParam, SMTO_ABORTIFHUNG, 200, &answer);
        // Probes after messages 49, 99 and so on, 12 times in 600. The end is tested first, so a
        // client that has gone is not counted as hanging.
        if (n % 50 == 49 && !client.HasEnded() && !client.Answers()) {
            ++result->hangs;
            result->Note("stopped answering after message " + std::to_string(n));
            return;
        }
    }
    if (client.HasEnded()) JudgeClientEnd(client, -1, result);
}

void RunHidRow(const HidRow& row, const CorpusOptions& options, CCorpusReport* report) {
    RowResult& result = report->Row("HID reports", row.name);
    const long cases = options.casesPerRow ? options.casesPerRow : kReportsPerRow;
    std::printf("corpus: HID reports / %s: %ld reports\n", row.name, cases);
    std::fflush(stdout);
    // Declared before the client, so it is destroyed after it: the devices stay plugged in for as
    // long as the client object exists.
    HidSetup setup;
    std::string error;
    // The devices must be there before the client starts, since the worker initialises its library
    // for them once.
    if (!row.plug(&setup, &error)) {
        result.Note("could not plug the devices: " + error);
        result.setupFailed = true;
        return;
    }
    CHidClient client(row, options.seed);
    if (!client.Start()) {
        result.Note("the client did not start polling\n" + client.Transcript());
        result.setupFailed = true;
        return;
    }
    int restarts = 0;
    long refused = 0;
    for (long n = 0; n < cases; ++n) {
        // Time is checked only at the start of a burst, so reports already injected are still
        // followed by a check of the client.
        if (n % kBurst == 0 && result.OutOfTime(options.deadline, n)) break;
        CCaseRandom random(options.seed, row.name, static_cast<uint64_t>(n));
        const Injector& injector = setup.injectors[random.Below(setup.injectors.size())];
        ++result.cases;
        if (!Inject(injector, ReportFor(injector, random))) ++refused;
        // Goes on to the check after reports 24, 49 and so on, and after the last one: with 30
        // cases the checks follow reports 24 and 29.
        if (n % kBurst != kBurst - 1 && n != cases - 1) continue;
        // Without this wait the client could be judged before it was given the burst, and a crash
        // would be put down to a later report. The driver's queue has no such wait, only the pause
        // below.
        for (const auto& device : setup.devices) device->WaitInputDelivered(5000);
        if (setup.monitor) setup.monitor->Controller().WaitInputDelivered(5000);
        Sleep(100);  // the libraries' poll takes what was delivered
        if (client.HasEnded()) {
            JudgeClientEnd(client, n, &result);
            // Five restarts are allowed; the sixth end or hang stops the row. Both branches share
            // the count.
            if (++restarts > 5 || !client.Start()) break;
        } else if (!client.Answers()) {
            ++result.hangs;
            result.Note("the client stopped answering after report " + std::to_string(n));
            // The silent client must be gone before Start, or two clients would poll the same
            // devices.
            client.Stop();
            if (++restarts > 5 || !client.Start()) break;
        }
    }
    if (refused) result.Note(std::to_string(refused) + " reports were not taken by the simulated devices");
    result.Note("client: " + client.Transcript());
    // The messages are counted in a row of their own. The result reference taken at the top is
    // used again below, so Row must leave earlier results in place.
    if (row.client == Client::touch) FireAtLibraries(client, options.seed, &report->Row("messages", "libraries in the touch client"));
    client.Stop();
    // Catches a crash while closing. An ordinary exit is not noted here, because Stop asked for
    // it.
    if (client.HasEnded() && IsCrashExitCode(client.ExitCode())) JudgeClientEnd(client, cases, &result);
    if (setup.monitor) touchmonitor::PublishTopology({});
}

LRESULT CALLBACK LinkClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLinkClientMessage) {
        BYTE buffer[4096] = {};
        WCHAR path[1024] = {};
        const int devices = KelvoRC_GetOpendedHWNum();
        // Runs the library's reading calls for at most 16 devices on each announcement. The data
        // is dropped: what counts is that the library works through the injected bytes without
        // harm.
        for (int i = 0; i < devices && i < 16; ++i) {
            KelvoRC_GetPacket(buffer, 100, i);
            KelvoRC_GetFirmwareVer(i);
            KelvoRC_GetDisplayType(i);
            KelvoRC_GetDevicePath(i, path);
        }
        KelvoRC_GetPacket2();
        KelvoRC_GetDeletedPacket(buffer, 101);
        KelvoRC_GetMoreStickPacket(buffer);
        return 0;
    }
    if (message == WM_CLOSE) {
        // Ends the message loop but leaves the window standing, because RunHidWorker still needs
        // it until the library is shut down.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RunHidFamily(const CorpusOptions& options, CCorpusReport* report) {
    std::string error;
    if (!devicesim::InstallDrivers(&error)) {
        RowResult& result = report->Row("HID reports", "simulated devices");
        result.Note("the simulated devices' drivers could not be installed: " + error);
        result.setupFailed = true;
        return;
    }
    // Done once before the first row, so devices left plugged in earlier cannot reach the clients.
    // Between rows, each setup releases its own.
    devicesim::SimDevice::UnplugEverything();
    for (const HidRow& row : HidRows()) {
        if (!options.onlyRow.empty() && options.onlyRow != row.name) continue;
        RunHidRow(row, options, report);
    }
}

// The device link library's client: initialises the library for the row's devices and
// takes every packet it announces until its window is closed.
int RunHidWorker(const std::string& rowName, unsigned long long, long, long) {
    const HidRow* row = FindHidRow(rowName);
    // An unknown row name ends the worker before it makes a window, so the runner's Start sees the
    // process end and reports failure.
    if (!row) return 2;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = LinkClientProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PalmoraCorpusLinkClient";
    RegisterClassW(&wc);
    // Created without a title, so the runner cannot take the worker for ready before the library's
    // initialisation has been attempted.
    HWND window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!KelvoRC_Init(window, kLinkClientMessage, row->clientKey, 0, nullptr, 0)) {
        std::printf("the device link library did not initialise\n");
    }
    std::printf("devices opened: %d\n", KelvoRC_GetOpendedHWNum());
    // Flushed before the title changes, so the number of opened devices is already in the output
    // when the runner starts injecting.
    std::fflush(stdout);
    SetWindowTextW(window, kLinkClientTitle);  // ready: the runner starts injecting
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // The library was given this window for its announcements, so it is shut down before the
    // window is destroyed.
    KelvoRC_Uninit();
    DestroyWindow(window);
    return 0;
}
