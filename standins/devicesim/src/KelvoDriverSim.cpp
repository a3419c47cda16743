// Client of the kernel-driver stand-in (see DeviceSim.h).
#include <windows.h>

#include <cstring>
#include <functional>

#include "SimChannel.h"
#include "SimInstaller.h"
#include "devicesim/DeviceSim.h"

namespace devicesim {

namespace {

constexpr DWORD kApplyTimeoutMs = 10000;

// Runs the action on the stand-in's state under the control block's lock; false without a block.
bool WithKelvo(const std::function<void(SimKelvoState*)>& action, std::string* error = nullptr) {
    SimChannel* channel = SimChannel::Get(error);
    if (!channel) return false;
    SimLockGuard hold(channel->Block());
    action(&channel->Block()->kelvo);
    return true;
}

// The prefix's folder of DOS device names, as a Windows path; empty outside Wine.
std::wstring DosDevicesFolder() {
    using ToDos = WCHAR* (*)(const char*);
    const auto toDos = reinterpret_cast<ToDos>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name"));
    char prefix[MAX_PATH] = {};
    if (!toDos) return std::wstring();
    if (!GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH)) {
        if (!GetEnvironmentVariableA("HOME", prefix, MAX_PATH)) return std::wstring();
        strncat(prefix, "/.wine", MAX_PATH - strlen(prefix) - 1);
    }
    WCHAR* folder = toDos((std::string(prefix) + "/dosdevices").c_str());
    if (!folder) return std::wstring();
    std::wstring result(folder);
    HeapFree(GetProcessHeap(), 0, folder);
    return result;
}

// Wine looks a "\\.\NAME" up in the prefix's DOS device folder before its object namespace,
// and CreateFile refuses a folder with ERROR_ACCESS_DENIED: a folder under a device name is a
// device that exists and refuses every open. Wine does not wait for a driver's answer to an
// open, so the driver itself cannot refuse one.
bool SetRefusedNames(uint32_t names, std::string* error) {
    static const struct {
        uint32_t bit;
        const wchar_t* folder;
    } kNames[] = {{KelvoDriverSim::PlainName, L"\\qvkelvo"}, {KelvoDriverSim::VaName, L"\\qvkelvo_va"}};
    const std::wstring dosDevices = DosDevicesFolder();
    if (dosDevices.empty()) return names == 0 || Fail(error, "a refused open needs Wine's DOS device folder");
    for (const auto& name : kNames) {
        const std::wstring path = dosDevices + name.folder;
        if (names & name.bit) {
            if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                return Fail(error, "cannot make the refused device name (error " + std::to_string(GetLastError()) + ")");
            }
        } else {
            RemoveDirectoryW(path.c_str());
        }
    }
    return true;
}

}  // namespace

KelvoDriverSim::KelvoDriverSim() {
    SetMode(Absent, PlainName, nullptr);
    WithKelvo([](SimKelvoState* kelvo) {
        kelvo->recordHead = kelvo->recordTail;
        kelvo->packetHead = kelvo->packetTail;
        kelvo->callCount = 0;
        kelvo->firmwareWord = 0;
    });
}

KelvoDriverSim::~KelvoDriverSim() {
    SetMode(Absent, PlainName, nullptr);
    WithKelvo([](SimKelvoState* kelvo) {
        kelvo->recordHead = kelvo->recordTail;
        kelvo->packetHead = kelvo->packetTail;
    });
}

bool KelvoDriverSim::SetMode(Mode mode, uint32_t names, std::string* error) {
    if (!EnsureKelvoDriverInstalled(error)) return false;
    // A refusal in place would hide the driver's names: withdraw it first, stage it last.
    if (mode != Refusing && !SetRefusedNames(0, error)) return false;
    uint32_t sequence = 0;
    bool running = false;
    const bool opened = WithKelvo(
        [&](SimKelvoState* kelvo) {
            kelvo->mode = mode;
            kelvo->names = names;
            sequence = ++kelvo->requestSequence;
            running = kelvo->driverRunning != 0;
        },
        error);
    if (!opened) return false;
    const bool receiver = mode == OlderReceiver || mode == PadReceiver;
    // Only the receivers need the driver; it applies the mode as it loads.
    if (receiver && !StartKelvoService(error)) return false;
    if (receiver || running) {
        SimChannel::Get(nullptr)->WakeKelvoDriver();
        const DWORD start = GetTickCount();
        for (bool applied = false; !applied;) {
            WithKelvo([&](SimKelvoState* kelvo) {
                const bool caughtUp = static_cast<int32_t>(kelvo->appliedSequence - sequence) >= 0;
                // Going absent needs no driver: one that stops has no names left either.
                applied = kelvo->driverRunning ? caughtUp : !receiver;
            });
            if (applied) break;
            if (GetTickCount() - start > kApplyTimeoutMs) {
                return Fail(error, "the kernel-driver stand-in did not apply the mode");
            }
            Sleep(10);
        }
    }
    return mode != Refusing || SetRefusedNames(names, error);
}

void KelvoDriverSim::SetFirmwareWord(uint32_t word) {
    WithKelvo([&](SimKelvoState* kelvo) { kelvo->firmwareWord = word; });
}

namespace {

// Appends one fixed-size entry to a queue of the stand-in (positions count up; the ring index is
// the position modulo the capacity). False when it has the wrong size or the queue is full.
template <size_t Capacity, size_t Size>
bool PushEntry(uint8_t (&ring)[Capacity][Size], uint32_t head, uint32_t* tail, const Bytes& entry) {
    if (entry.size() != Size || *tail - head >= Capacity) return false;
    std::copy(entry.begin(), entry.end(), ring[(*tail)++ % Capacity]);
    return true;
}

}  // namespace

bool KelvoDriverSim::QueueRecord(const Bytes& record) {
    bool queued = false;
    WithKelvo([&](SimKelvoState* k) { queued = PushEntry(k->records, k->recordHead, &k->recordTail, record); });
    return queued;
}

bool KelvoDriverSim::QueuePacket(const Bytes& packet) {
    bool queued = false;
    WithKelvo([&](SimKelvoState* k) { queued = PushEntry(k->packets, k->packetHead, &k->packetTail, packet); });
    return queued;
}

size_t KelvoDriverSim::RecordsLeft() const {
    size_t left = 0;
    WithKelvo([&](SimKelvoState* kelvo) { left = kelvo->recordTail - kelvo->recordHead; });
    return left;
}

size_t KelvoDriverSim::PacketsLeft() const {
    size_t left = 0;
    WithKelvo([&](SimKelvoState* kelvo) { left = kelvo->packetTail - kelvo->packetHead; });
    return left;
}

std::vector<KelvoDriverSim::Call> KelvoDriverSim::Calls() const {
    std::vector<Call> calls;
    WithKelvo([&](SimKelvoState* kelvo) {
        const uint32_t count = kelvo->callCount;
        const uint32_t first = count > SIM_KELVO_CALL_LOG ? count - SIM_KELVO_CALL_LOG : 0;
        for (uint32_t i = first; i < count; ++i) {
            const SimKelvoCall& entry = kelvo->calls[i % SIM_KELVO_CALL_LOG];
            const uint32_t logged = entry.inputLength < SIM_KELVO_CALL_INPUT ? entry.inputLength : SIM_KELVO_CALL_INPUT;
            calls.push_back({entry.code, entry.name, Bytes(entry.input, entry.input + logged), entry.outputLength,
                             entry.status, TicksToMs(entry.time)});
        }
    });
    return calls;
}

void KelvoDriverSim::ClearCalls() {
    WithKelvo([](SimKelvoState* kelvo) { kelvo->callCount = 0; });
}

}  // namespace devicesim
