// Plugging, feeding and reading simulated HID devices (see DeviceSim.h).
#include <windows.h>

#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
}

#include <cwctype>
#include <functional>
#include <mutex>

#include "SimChannel.h"
#include "SimInstaller.h"
#include "devicesim/DeviceSim.h"
#include "devicesim/SimSlot.h"

namespace devicesim {

namespace {

constexpr uint32_t kPlugTimeoutMs = 30000;
constexpr uint32_t kUnplugTimeoutMs = 20000;
constexpr DWORD kPollMs = 10;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Polls a condition until it holds or the deadline (GetTickCount) passes.
bool PollUntil(DWORD deadline, const std::function<bool()>& condition) {
    for (;;) {
        // The condition is tested before the deadline, so it gets at least one try. The signed
        // difference survives the wrap of GetTickCount: with now 0xFFFFFFF0 and deadline 0x10 it
        // is -32, still in time.
        if (condition()) return true;
        if (static_cast<LONG>(GetTickCount() - deadline) >= 0) return false;
        Sleep(kPollMs);
    }
}

bool ProcessAlive(uint32_t processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    // A process handle is signalled once the process has ended, so a timeout on a zero wait means
    // it still runs.
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
}

// Removes devices and frees slots that no live SimDevice owns: those of crashed test processes,
// and device nodes left over from an earlier Wine session.
void ReapStaleDevices(SimSharedBlock* block) {
    const uint32_t self = GetCurrentProcessId();
    // Call with the lock held. This process's own id counts as not owned: it has plugged nothing
    // yet when this runs, so such a slot was left by an earlier process with the same id.
    auto owned = [&](uint32_t slot, uint32_t generation) {
        if (slot >= SIM_MAX_DEVICES) return false;
        const SimDeviceSlot& s = block->devices[slot];
        return s.state == SIM_SLOT_PLUGGED && s.generation == generation && s.ownerProcessId != self &&
               ProcessAlive(s.ownerProcessId);
    };
    for (const DeviceNode& node : ListDeviceNodes()) {
        bool keep;
        {
            SimLockGuard hold(block);
            keep = owned(node.slot, node.generation);
        }
        if (!keep) RemoveDeviceNode(node.instanceId, nullptr);
    }
    // Nodes go first and slots second, lest a slot be handed out while an old node still names it.
    SimLockGuard hold(block);
    for (uint32_t i = 0; i < SIM_MAX_DEVICES; ++i) {
        SimDeviceSlot& s = block->devices[i];
        if (s.state == SIM_SLOT_PLUGGED && !owned(i, s.generation)) s.state = SIM_SLOT_FREE;
    }
}

// Installs the drivers, opens the channel and cleans up, once per process.
SimChannel* Ready(std::string* error) {
    static std::mutex lock;
    static bool reaped = false;
    std::lock_guard<std::mutex> hold(lock);
    if (!EnsureHidDriverInstalled(error)) return nullptr;
    SimChannel* channel = SimChannel::Get(error);
    // Once only: a second pass would take this process's own devices for stale ones and remove
    // them. A failed open leaves reaped false, so a later call still cleans up.
    if (channel && !reaped) {
        ReapStaleDevices(channel->Block());
        reaped = true;
    }
    return channel;
}

// Present HID interface paths.
std::vector<std::wstring> PresentHidPaths() {
    std::vector<std::wstring> paths;
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    SP_DEVICE_INTERFACE_DATA item = {};
    item.cbSize = sizeof(item);
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &item); ++i) {
        // The structure ends in a one-character path, so the union adds room for 1024 more. cbSize
        // takes the size of the fixed structure, not of the buffer; an interface with a longer
        // path is skipped.
        union {
            SP_DEVICE_INTERFACE_DETAIL_DATA_W detail;
            BYTE bytes[sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + 1024 * sizeof(wchar_t)];
        } buffer;
        buffer.detail.cbSize = sizeof(buffer.detail);
        if (SetupDiGetDeviceInterfaceDetailW(set, &item, &buffer.detail, sizeof(buffer), nullptr, nullptr)) {
            paths.emplace_back(buffer.detail.DevicePath);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

std::wstring SerialOf(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    wchar_t serial[128] = {};
    const bool ok = HidD_GetSerialNumberString(file, serial, sizeof(serial) - sizeof(wchar_t));
    CloseHandle(file);
    return ok ? serial : std::wstring();
}

bool CanOpenForReadWrite(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace

double NowMs() {
    return TicksToMs(PerformanceNow());
}

SimDevice::SimDevice(const HidIdentity& identity, uint32_t slot) : m_identity(identity), m_slot(slot) {}

SimDevice::~SimDevice() {
    if (m_plugged) Unplug(nullptr);
}

// Points into the shared block: take the lock before using it, and call this only while m_slot is
// below SIM_MAX_DEVICES.
SimDeviceSlot* SimDevice::Slot() const {
    SimChannel* channel = SimChannel::Get(nullptr);
    return channel ? &channel->Block()->devices[m_slot] : nullptr;
}

namespace {

// Reserves a free slot for a new plug; SIM_MAX_DEVICES when all are taken.
uint32_t ReserveSlot(SimSharedBlock* block, uint32_t* generation) {
    SimLockGuard hold(block);
    for (uint32_t i = 0; i < SIM_MAX_DEVICES; ++i) {
        SimDeviceSlot& slot = block->devices[i];
        if (slot.state != SIM_SLOT_FREE) continue;
        // The number mixes the time with the slot index and is never zero thanks to the final 1:
        // tick 1000 and slot 2 give 16000 | 2 | 1 = 16003. It tells this use of the slot from
        // earlier ones.
        SimSlotReset(&slot, GetCurrentProcessId(), (GetTickCount() << 4) | i | 1);
        *generation = slot.generation;
        return i;
    }
    return SIM_MAX_DEVICES;
}

void FreeSlot(SimSharedBlock* block, uint32_t slot) {
    SimLockGuard hold(block);
    block->devices[slot].state = SIM_SLOT_FREE;
}

}  // namespace

// Reserves a slot, fills in the fixed answers and only then creates the device node, so the driver
// finds the answers as soon as it starts. m_slot equal to SIM_MAX_DEVICES means no slot, both
// before the call and after a failed one. The caller still has to run WaitPlugged.
bool SimDevice::PlugNode(std::string* error) {
    SimChannel* channel = Ready(error);
    if (!channel) return false;
    if (m_slot >= SIM_MAX_DEVICES) m_slot = ReserveSlot(channel->Block(), &m_generation);
    if (m_slot >= SIM_MAX_DEVICES) return Fail(error, "all simulated device places are taken");
    {
        SimLockGuard hold(channel->Block());
        SimDeviceSlot* slot = &channel->Block()->devices[m_slot];
        for (const Bytes& answer : m_identity.featureAnswers) {
            SimSlotStoreAnswer(slot, SIM_ANSWER_FEATURE, answer.data(), static_cast<uint32_t>(answer.size()));
        }
        for (const Bytes& answer : m_identity.inputAnswers) {
            SimSlotStoreAnswer(slot, SIM_ANSWER_INPUT, answer.data(), static_cast<uint32_t>(answer.size()));
        }
    }
    // Slot and generation make the serial particular to this plug, as PSIM-2-16003, so WaitPlugged
    // can pick its own interface among devices of equal identity.
    m_serial = L"PSIM-" + std::to_wstring(m_slot) + L"-" + std::to_wstring(m_generation);
    m_path.clear();
    if (!CreateDeviceNode(m_identity, m_slot, m_generation, m_serial, &m_instanceId, error)) {
        FreeSlot(channel->Block(), m_slot);
        m_slot = SIM_MAX_DEVICES;
        return false;
    }
    // Set before the device is known to have started, so the destructor removes the node even when
    // WaitPlugged fails.
    m_plugged = true;
    return true;
}

// Waits in two stages under one deadline: first for the driver to report this very generation as
// started, then for the HID interface with the matching serial number. Needs a slot from PlugNode.
bool SimDevice::WaitPlugged(uint32_t deadline, std::string* error) {
    SimDeviceSlot* slot = Slot();
    SimSharedBlock* block = SimChannel::Get(nullptr)->Block();
    const bool started = PollUntil(deadline, [&] {
        SimLockGuard hold(block);
        return slot->driverState == SIM_DRIVER_STARTED && slot->driverGeneration == m_generation;
    });
    if (!started) return Fail(error, "the minidriver did not start the simulated device");
    const std::wstring deviceId = L"#" + Lower(DeviceName(m_identity)) + L"#";
    const bool found = PollUntil(deadline, [&] {
        for (const std::wstring& path : PresentHidPaths()) {
            if (Lower(path).find(deviceId) != std::wstring::npos && SerialOf(path) == m_serial) {
                m_path = path;
                // The interface can be listed before it opens, so polling goes on until a read and
                // write open succeeds.
                return CanOpenForReadWrite(path);
            }
        }
        return false;
    });
    if (!found) return Fail(error, "the simulated device's HID interface did not appear");
    return true;
}

std::unique_ptr<SimDevice> SimDevice::Plug(const HidIdentity& identity, std::string* error) {
    std::vector<std::unique_ptr<SimDevice>> devices = PlugAll({identity}, error);
    return devices.empty() ? nullptr : std::move(devices.front());
}

// Creates all nodes first and waits afterwards, so the devices start side by side within one
// timeout. Returning an empty list destroys the devices made so far, and their destructors unplug
// them.
std::vector<std::unique_ptr<SimDevice>> SimDevice::PlugAll(const std::vector<HidIdentity>& identities,
                                                           std::string* error) {
    std::vector<std::unique_ptr<SimDevice>> devices;
    for (const HidIdentity& identity : identities) {
        devices.emplace_back(new SimDevice(identity, SIM_MAX_DEVICES));
        if (!devices.back()->PlugNode(error)) return {};
    }
    const DWORD deadline = GetTickCount() + kPlugTimeoutMs;
    for (auto& device : devices) {
        if (!device->WaitPlugged(deadline, error)) return {};
    }
    return devices;
}

// Succeeds at once when nothing is plugged. If the node cannot be removed, the device counts as
// still plugged and the call can be repeated; past that point m_plugged is false whatever the
// waits bring.
bool SimDevice::Unplug(std::string* error) {
    if (!m_plugged) return true;
    SimChannel* channel = SimChannel::Get(error);
    if (!channel) return false;
    if (!RemoveDeviceNode(m_instanceId, error)) return false;
    m_plugged = false;
    const DWORD deadline = GetTickCount() + kUnplugTimeoutMs;
    SimDeviceSlot* slot = Slot();
    const bool removed = PollUntil(deadline, [&] {
        SimLockGuard hold(channel->Block());
        return slot->driverState != SIM_DRIVER_STARTED || slot->driverGeneration != m_generation;
    });
    const std::wstring path = Lower(m_path);
    const bool gone = removed && PollUntil(deadline, [&] {
        for (const std::wstring& present : PresentHidPaths()) {
            if (Lower(present) == path) return false;
        }
        return true;
    });
    FreeSlot(channel->Block(), m_slot);
    m_slot = SIM_MAX_DEVICES;
    if (!gone) return Fail(error, "the simulated device's HID interface did not go away");
    return true;
}

// The new plug may get another slot and serial number; PlugNode stores the identity's answers
// again. Read Path anew afterwards.
bool SimDevice::Replug(std::string* error) {
    if (!Unplug(error) || !PlugNode(error)) return false;
    return WaitPlugged(GetTickCount() + kPlugTimeoutMs, error);
}

bool SimDevice::UnplugEverything(std::string* error) {
    if (!Ready(error)) return false;
    bool ok = true;
    // The removal stands before && ok, so one failure does not keep the remaining nodes from being
    // removed. Nodes of other running processes go too.
    for (const DeviceNode& node : ListDeviceNodes()) ok = RemoveDeviceNode(node.instanceId, error) && ok;
    return ok;
}

// Runs the action on the slot under the block's lock. Without a device it returns false and never
// calls the action, so callers preset the result they want for that case. The slot pointer must
// not be kept after the action.
bool SimDevice::WithSlot(const std::function<void(SimDeviceSlot*)>& action) const {
    SimChannel* channel = SimChannel::Get(nullptr);
    if (!channel || m_slot >= SIM_MAX_DEVICES) return false;
    SimLockGuard hold(channel->Block());
    action(&channel->Block()->devices[m_slot]);
    return true;
}

// A report the device can send or answer: its report id and the length the descriptor declares.
bool SimDevice::FitsReport(const Bytes& report, uint32_t dataLength, uint8_t reportId) const {
    // The extra byte is the report id: a data length of 64 takes reports of 65 bytes. A length of
    // 0 means there is no such report, and nothing fits.
    return dataLength > 0 && report.size() == dataLength + 1 && report[0] == reportId;
}

bool SimDevice::Inject(const Bytes& report, uint32_t delayMs) {
    return InjectBurst({report}, delayMs);
}

bool SimDevice::InjectBurst(const std::vector<Bytes>& reports, uint32_t pauseMs) {
    if (!m_plugged) return false;
    // All reports are checked before the first is queued, so a misfit sends none of them.
    for (const Bytes& report : reports) {
        if (!FitsReport(report, m_identity.inputLength, m_identity.inputReportId)) return false;
    }
    bool queued = true;
    const bool ok = WithSlot([&](SimDeviceSlot* slot) {
        const int64_t now = PerformanceNow();
        for (const Bytes& report : reports) {
            // The call comes before && queued, so later reports are still tried after one was
            // refused; the result is then false though some were queued.
            queued = SimSlotQueueInput(slot, report.data(), static_cast<uint32_t>(report.size()), pauseMs, now) &&
                     queued;
        }
    });
    if (ok) SimChannel::Get(nullptr)->WakeHidDriver();
    return ok && queued;
}

bool SimDevice::WaitInputDelivered(uint32_t timeoutMs) const {
    if (!m_plugged) return false;
    return PollUntil(GetTickCount() + timeoutMs, [&] {
        bool delivered = false;
        // Equal positions mean the driver has taken every queued report. If the slot is gone,
        // delivered stays false and the wait runs to its timeout.
        WithSlot([&](SimDeviceSlot* slot) { delivered = slot->inputHead == slot->inputTail; });
        return delivered;
    });
}

uint32_t SimDevice::InputQueued() const {
    uint32_t queued = 0;
    WithSlot([&](SimDeviceSlot* slot) { queued = slot->inputTail; });
    return queued;
}

uint32_t SimDevice::InputDelivered() const {
    uint32_t delivered = 0;
    WithSlot([&](SimDeviceSlot* slot) { delivered = slot->inputHead; });
    return delivered;
}

// Visits the places from first up to, but not including, end, and stops early at the first
// undelivered one. Returns how many were already overwritten in the ring. visit runs under the
// block's lock, so it should only copy.
uint32_t SimDevice::VisitDeliveredInput(uint32_t first, uint32_t end,
                                        const std::function<void(const SimReport&)>& visit) const {
    uint32_t forgotten = 0;
    WithSlot([&](SimDeviceSlot* slot) {
        // Places from inputTail - SIM_INPUT_QUEUE on still hold their reports.
        const uint32_t kept = slot->inputTail > SIM_INPUT_QUEUE ? slot->inputTail - SIM_INPUT_QUEUE : 0;
        for (uint32_t i = first; i != end && i != slot->inputHead; ++i) {
            // Unsigned subtraction covers both sides in one test: with kept at 100, place 99 gives
            // 4294967295 and counts as forgotten.
            if (i - kept >= SIM_INPUT_QUEUE) {
                ++forgotten;
                continue;
            }
            visit(slot->input[i % SIM_INPUT_QUEUE]);
        }
    });
    return forgotten;
}

std::vector<uint32_t> SimDevice::InputLateness(uint32_t first, uint32_t end) const {
    std::vector<uint32_t> lateness;
    VisitDeliveredInput(first, end, [&](const SimReport& report) { lateness.push_back(report.lateMs); });
    return lateness;
}

std::vector<DeliveredInput> SimDevice::DeliveredInputs(uint32_t first, uint32_t end, uint32_t* forgotten) const {
    std::vector<DeliveredInput> reports;
    const uint32_t gone = VisitDeliveredInput(first, end, [&](const SimReport& report) {
        reports.push_back({Bytes(report.bytes, report.bytes + report.length), report.lateMs, report.handedOver});
    });
    if (forgotten) *forgotten = gone;
    return reports;
}

// kinds is a bit mask: kind 2 is selected by the value 4. Only the newest SIM_CAPTURE_LOG reports
// remain in the ring, and older ones are dropped without notice.
std::vector<CapturedReport> SimDevice::Captured(uint32_t kinds) const {
    std::vector<CapturedReport> reports;
    WithSlot([&](SimDeviceSlot* slot) {
        const uint32_t count = slot->captureCount;
        const uint32_t first = count > SIM_CAPTURE_LOG ? count - SIM_CAPTURE_LOG : 0;
        for (uint32_t i = first; i < count; ++i) {
            const SimCapture& entry = slot->capture[i % SIM_CAPTURE_LOG];
            if (!(kinds & (1u << entry.kind))) continue;
            reports.push_back({static_cast<CaptureKind>(entry.kind), Bytes(entry.bytes, entry.bytes + entry.length),
                               TicksToMs(entry.time)});
        }
    });
    return reports;
}

// Counts only what the log still holds, so a count above SIM_CAPTURE_LOG can never be reached.
bool SimDevice::WaitForCaptured(size_t count, uint32_t timeoutMs, uint32_t kinds) const {
    return PollUntil(GetTickCount() + timeoutMs, [&] { return Captured(kinds).size() >= count; });
}

void SimDevice::ClearCaptured() {
    WithSlot([](SimDeviceSlot* slot) { slot->captureCount = 0; });
}

bool SimDevice::StoreAnswer(uint32_t reportType, const Bytes& report, uint32_t dataLength, uint8_t reportId) {
    if (!FitsReport(report, dataLength, reportId)) return false;
    bool stored = false;
    WithSlot([&](SimDeviceSlot* slot) {
        stored = SimSlotStoreAnswer(slot, reportType, report.data(), static_cast<uint32_t>(report.size())) != 0;
    });
    return stored;
}

bool SimDevice::SetFeatureAnswer(const Bytes& report) {
    return StoreAnswer(SIM_ANSWER_FEATURE, report, m_identity.featureLength, m_identity.featureReportId);
}

bool SimDevice::SetInputAnswer(const Bytes& report) {
    return StoreAnswer(SIM_ANSWER_INPUT, report, m_identity.inputLength, m_identity.inputReportId);
}

Bytes SimDevice::FeatureAnswer(uint8_t reportId) const {
    Bytes bytes;
    WithSlot([&](SimDeviceSlot* slot) {
        const SimAnswer* answer = SimSlotFindAnswer(slot, SIM_ANSWER_FEATURE, reportId);
        if (answer) bytes.assign(answer->bytes, answer->bytes + answer->length);
    });
    return bytes;
}

int SimDevice::AddReplyRule(const ReplyRule& rule) {
    if (rule.prefix.size() > SIM_MAX_REPORT || rule.replies.size() > SIM_RULE_REPLIES || rule.triggers == 0) return -1;
    SimRule raw = {};
    raw.flags = rule.once ? SIM_RULE_ONCE : 0;
    raw.triggerKinds = rule.triggers;
    raw.matchLength = static_cast<uint16_t>(rule.length);
    raw.prefixLength = static_cast<uint16_t>(rule.prefix.size());
    std::copy(rule.prefix.begin(), rule.prefix.end(), raw.prefix);
    raw.replyCount = static_cast<uint32_t>(rule.replies.size());
    for (size_t i = 0; i < rule.replies.size(); ++i) {
        const Bytes& reply = rule.replies[i];
        // Checked before WithSlot, so a bad reply leaves the device's rules untouched.
        if (!FitsReport(reply, m_identity.inputLength, m_identity.inputReportId)) return -1;
        raw.replies[i].length = static_cast<uint16_t>(reply.size());
        raw.replies[i].delayMs = rule.delayMs;
        std::copy(reply.begin(), reply.end(), raw.replies[i].bytes);
    }
    int index = -1;
    WithSlot([&](SimDeviceSlot* slot) { index = SimSlotAddRule(slot, &raw); });
    return index;
}

uint32_t SimDevice::RuleHits(int index) const {
    uint32_t hits = 0;
    // The index goes straight into the shared array, so the -1 of a failed AddReplyRule has to be
    // caught here.
    if (index < 0 || index >= static_cast<int>(SIM_RULE_SLOTS)) return 0;
    WithSlot([&](SimDeviceSlot* slot) { hits = slot->rules[index].hits; });
    return hits;
}

void SimDevice::ClearReplyRules() {
    // Hit counts are wiped along with the rules, so indexes handed out earlier no longer mean
    // anything.
    WithSlot([](SimDeviceSlot* slot) { std::fill(std::begin(slot->rules), std::end(slot->rules), SimRule()); });
}

}  // namespace devicesim
