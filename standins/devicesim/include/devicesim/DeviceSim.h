// Test client of the simulated devices. Tests plug simulated HID devices of the maker (and the
// monitor's HID interface) that Wine's HID class driver serves like real ones, feed them input,
// read back what the product sent, and drive the stand-in of the maker's kernel driver. The
// product under test finds all of it through Windows alone (SetupAPI, CreateFile, ReadFile,
// WriteFile, HidD_/HidP_, DeviceIoControl, WM_DEVICECHANGE).
//
// Tests that plug devices or change the kernel driver's mode share machine-wide state: give them
// RESOURCE_LOCK devices. Link the target `devicesim`.
//
//   auto monitor = devicesim::SimDevice::Plug(devicesim::FirstGenTouchMonitor(), &error);
//   // ... the product opens monitor->Path() or finds it by enumeration ...
//   monitor->Inject(devicesim::FirstGenReport({0x41, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
//   monitor->WaitForCaptured(1, 5000);
//   auto sent = monitor->Captured();          // reports the product wrote, oldest first
//   monitor->AddReplyRule({{0x00, 0x01, 0x04, 0x05}, 0, {reply}});
//   monitor.reset();                          // unplugs
//
// Report bytes follow hid.dll's convention everywhere: byte 0 is the report id (0 when the
// device's descriptor has none), the data follows.
//
// - SimDevice::Plug returns once the HID interface is present and can be opened (about a second;
//   see docs/ARCHITECTURE.md). Unplug (or destruction) returns once it is gone. Both cause the
//   device-interface arrival and removal broadcasts a real device causes.
// - Input reaches only handles that are open when it is delivered: open first, then inject.
// - Each device keeps its newest 1024 captured reports, 256 queued input reports, 8 stored
//   answers and 16 reply rules.
// - KelvoDriverSim switches the stand-in of the maker's kernel driver ("\\.\QVKELVO",
//   "\\.\QVKELVO_VA") between absent, refusing access, older receiver and pad receiver, and
//   queues the records and packets its control codes return.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicesim/SimShared.h"

namespace devicesim {

using Bytes = std::vector<uint8_t>;

// What one simulated HID interface looks like to Windows and to the product.
struct HidIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    int interfaceNumber = -1;  // shown as "&mi_NN" in the interface path; -1: none
    // Data bytes of each report type, the report id byte excluded; 0: the device has none.
    uint32_t inputLength = 0, outputLength = 0, featureLength = 0;
    // Report ids; all 0 when the descriptor declares none.
    uint8_t inputReportId = 0, outputReportId = 0, featureReportId = 0;
    Bytes reportDescriptor;  // must declare the lengths and ids above
    std::wstring productName;
    // Answers to get-feature and get-input-report requests (id byte first) held from the start.
    std::vector<Bytes> featureAnswers, inputAnswers;
};

// Kinds of capture, as bits for filters.
enum CaptureKind : uint32_t {
    CaptureWrite = SIM_CAPTURE_WRITE,          // WriteFile
    CaptureSetOutput = SIM_CAPTURE_SET_OUTPUT, // HidD_SetOutputReport
    CaptureSetFeature = SIM_CAPTURE_SET_FEATURE,
    CaptureGetFeature = SIM_CAPTURE_GET_FEATURE, // a request; bytes = the report id
    CaptureGetInput = SIM_CAPTURE_GET_INPUT,     // a request; bytes = the report id
};
constexpr uint32_t CaptureBit(CaptureKind kind) { return 1u << kind; }
constexpr uint32_t SentReports = SIM_CAPTURE_SENT_REPORTS;  // writes, output and feature reports
constexpr uint32_t AllCaptures = SentReports | CaptureBit(CaptureGetFeature) | CaptureBit(CaptureGetInput);

// An input report the device handed to the HID class driver.
struct DeliveredInput {
    Bytes bytes;
    uint32_t lateMs = 0;         // how long after its due time (whole ms, rounded down)
    int64_t handedOverTicks = 0;  // when, on the performance counter
};

struct CapturedReport {
    CaptureKind kind;
    Bytes bytes;
    double timeMs;  // on the performance counter, as NowMs()
};

// "When the product sends a report that starts with `prefix` (and is `length` bytes long, when
// not 0), queue `replies` as input, each `delayMs` after the previous one."
struct ReplyRule {
    Bytes prefix;
    uint32_t length = 0;
    std::vector<Bytes> replies;  // at most 4
    uint32_t delayMs = 0;
    bool once = false;
    uint32_t triggers = SentReports;
};

// Milliseconds on the performance counter, the clock of CapturedReport::timeMs.
double NowMs();

// Puts the simulation drivers in place in the Wine prefix (tools/test.sh runs it through the
// simdevices tool); plugging does the same on first use, so calling it is optional.
bool InstallDrivers(std::string* error = nullptr);

class SimDevice {
public:
    // Plugs a device and waits until its HID interface can be opened. nullptr on failure.
    static std::unique_ptr<SimDevice> Plug(const HidIdentity& identity, std::string* error = nullptr);
    // Plugs several devices at once (the interfaces of one composite device), waiting for all.
    static std::vector<std::unique_ptr<SimDevice>> PlugAll(const std::vector<HidIdentity>& identities,
                                                           std::string* error = nullptr);
    // Removes every simulated HID device of the machine, whoever plugged it.
    static bool UnplugEverything(std::string* error = nullptr);

    ~SimDevice();  // unplugs
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Removes the device and waits until its interface is gone. Replug plugs it again with the
    // same identity (and the same path). Both false, with the reason, on failure.
    bool Unplug(std::string* error = nullptr);
    bool Replug(std::string* error = nullptr);
    bool IsPlugged() const { return m_plugged; }

    const HidIdentity& Identity() const { return m_identity; }
    const std::wstring& Path() const { return m_path; }  // the HID interface path, as SetupAPI gives it
    const std::wstring& InstanceId() const { return m_instanceId; }

    // Queues input reports; delayMs is the least pause after the previous delivery. Inject keeps
    // the order of the calls. False when the queue is full, or a report is not one the device
    // can send (its input report id and length); answers and rule replies are checked alike.
    bool Inject(const Bytes& report, uint32_t delayMs = 0);
    bool InjectBurst(const std::vector<Bytes>& reports, uint32_t pauseMs = 0);
    // Waits until every queued report has been handed to the HID class driver.
    bool WaitInputDelivered(uint32_t timeoutMs) const;
    // The number the next queued input report gets (reports are numbered from the plug).
    uint32_t InputQueued() const;
    // How many input reports have been handed to the HID class driver (the same numbers).
    uint32_t InputDelivered() const;
    // How late, in ms after its due time, each delivered report numbered first..end-1 was
    // handed to the HID class driver: a loaded machine may stall the minidriver. Reports
    // not delivered yet, or whose queue place was taken again since, are left out.
    std::vector<uint32_t> InputLateness(uint32_t first, uint32_t end) const;
    // The delivered reports numbered first..end-1, oldest first, as the device recorded
    // them. Those not delivered yet are left out at the end; the oldest, whose queue place
    // was taken again since (the device keeps the newest 256), at the start, counted in
    // *forgotten: nothing is known of them but that they were delivered.
    std::vector<DeliveredInput> DeliveredInputs(uint32_t first, uint32_t end, uint32_t* forgotten = nullptr) const;

    // Reports captured so far (oldest first), of the kinds in the mask.
    std::vector<CapturedReport> Captured(uint32_t kinds = SentReports) const;
    // Waits until at least `count` reports of the kinds have been captured.
    bool WaitForCaptured(size_t count, uint32_t timeoutMs, uint32_t kinds = SentReports) const;
    void ClearCaptured();

    // Answers to get-feature / get-input-report for the report id in byte 0. A set-feature by the
    // product replaces the stored feature answer, so the device reads back what it was given.
    bool SetFeatureAnswer(const Bytes& report);
    bool SetInputAnswer(const Bytes& report);
    Bytes FeatureAnswer(uint8_t reportId) const;  // empty when none is stored

    // Returns the rule's index, or -1 when all rule places are taken or the rule is malformed.
    int AddReplyRule(const ReplyRule& rule);
    uint32_t RuleHits(int index) const;
    void ClearReplyRules();

private:
    SimDevice(const HidIdentity& identity, uint32_t slot);
    bool PlugNode(std::string* error);
    bool WaitPlugged(uint32_t deadlineMs, std::string* error);
    SimDeviceSlot* Slot() const;
    // Runs the action on this device's slot under the control block's lock; false without a slot.
    bool WithSlot(const std::function<void(SimDeviceSlot*)>& action) const;
    // Runs visit on each delivered input report numbered first..end-1 whose queue place
    // still holds it, under the lock; the answer is how many delivered ones it no longer holds.
    uint32_t VisitDeliveredInput(uint32_t first, uint32_t end, const std::function<void(const SimReport&)>& visit) const;
    bool FitsReport(const Bytes& report, uint32_t dataLength, uint8_t reportId) const;
    bool StoreAnswer(uint32_t reportType, const Bytes& report, uint32_t dataLength, uint8_t reportId);

    HidIdentity m_identity;
    uint32_t m_slot;
    uint32_t m_generation = 0;
    bool m_plugged = false;
    std::wstring m_instanceId;
    std::wstring m_path;
    std::wstring m_serial;
};

// The stand-in of the maker's kernel driver. Construction leaves it absent; destruction makes it
// absent again and empties its queues. A test that needs the driver absent constructs one, since a
// crashed test may have left another mode behind.
class KelvoDriverSim {
public:
    enum Mode : uint32_t {
        Absent = SIM_KELVO_ABSENT,
        // The device names exist and every open fails with ERROR_ACCESS_DENIED. Wine ignores a
        // driver's answer to an open, so this is staged in the prefix's DOS device folder.
        Refusing = SIM_KELVO_REFUSING,
        OlderReceiver = SIM_KELVO_OLDER,        // records (0x222008), firmware word (0x222014)
        PadReceiver = SIM_KELVO_PAD,            // raw packets (0x222030)
    };
    enum Names : uint32_t { PlainName = SIM_KELVO_NAME_PLAIN, VaName = SIM_KELVO_NAME_VA };

    struct Call {
        uint32_t code;  // control code, or 0 for an open (Wine tells the driver after CreateFile returned)
        uint32_t name;  // PlainName or VaName: the device that was used
        Bytes input;
        uint32_t outputLength;
        uint32_t status;  // NTSTATUS the stand-in answered
        double timeMs;
    };

    KelvoDriverSim();
    ~KelvoDriverSim();
    KelvoDriverSim(const KelvoDriverSim&) = delete;
    KelvoDriverSim& operator=(const KelvoDriverSim&) = delete;

    // Switches mode and device names (Names bits) and waits until the driver has applied them.
    bool SetMode(Mode mode, uint32_t names = PlainName, std::string* error = nullptr);
    void SetFirmwareWord(uint32_t word);
    // An older receiver's 100-byte records, returned oldest first by 0x222008; with none queued it
    // answers the empty record (bytes 0 and 1 are 2).
    bool QueueRecord(const Bytes& record);
    // A pad receiver's 8-byte packets, returned oldest first by 0x222030; with none queued it
    // answers a packet tagged 0xF0 (nothing to read).
    bool QueuePacket(const Bytes& packet);
    size_t RecordsLeft() const;
    size_t PacketsLeft() const;
    std::vector<Call> Calls() const;  // opens and control calls, oldest first
    void ClearCalls();
};

}  // namespace devicesim
