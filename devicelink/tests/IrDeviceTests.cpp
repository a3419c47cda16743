// Custom IR codes on a simulated second-generation receiver: learning a key,
// storing it, recognising it, and sending the power key's code to the receiver in
// acknowledged chunks. The tests read the receiver's reports on their own thread,
// as the poll would, and pump its messages for the transfer's timer.
#include <gtest/gtest.h>

#include "HWComHid2.h"
#include "IrCallRecorder.h"
#include "IrTestRecords.h"
#include "SimHelpers.h"
#include "TempFolder.h"

namespace {

using namespace simhelp;
using namespace irtest;

const int kPowerKey = 57;


// A receiver object on the simulated device, its custom IR file in a folder of the
// test's own, in IR mode 2 (learned codes in use).
class Receiver {
public:
    explicit Receiver(const CString& customIrFile) {
        IrCalls::Take();
        device = std::make_unique<CHWComHid2>();
        device->SetCustomIrFile(customIrFile);
        opened = device->Open(0) == kOpened;
        if (opened) device->SetIrConfig(2, &IrCalls::Callback);
    }

    // Reads what the receiver sent until the condition holds, keeping the packets
    // for the client (not the empty ones, nor those of reports the library used).
    bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs = kWaitMs) {
        return simhelp::PumpUntil(
            [&] {
                ReadReports();
                return condition();
            },
            deadlineMs);
    }
    bool WaitForCalls(size_t count) {
        return PumpUntil([&] { return IrCalls::Count() >= count; });
    }
    void ReadReports() {
        while (device->QueuedReports()) {
            Bytes packet(KELVORC_PACKET_SIZE, 0);
            if (device->TranslateReport(packet.data()) && packet[7] != 0 && packet[7] != 0xF2) packets.push_back(packet);
        }
    }

    std::unique_ptr<CHWComHid2> device;
    bool opened = false;
    std::vector<Bytes> packets;
};

// An IR command as the receiver gets it: zero but for the bytes given, and the
// checksum of the first four in the last byte.
Bytes IrCommand(std::initializer_list<BYTE> head) {
    Bytes command(64, 0);
    std::copy(head.begin(), head.end(), command.begin());
    command[63] = command[0] ^ command[1] ^ command[2] ^ command[3];
    return command;
}

// What the product wrote, without the report id.
std::vector<Bytes> Sent(const SimDevice& device) {
    std::vector<Bytes> sent;
    for (const auto& report : device.Captured()) sent.emplace_back(report.bytes.begin() + 1, report.bytes.end());
    return sent;
}

Bytes Burst(char letter, const Durations& durations) {
    Bytes runs = Runs(durations);
    runs.push_back(0);
    return CaptureReport(letter, runs);
}

const Bytes kRemoteKey = {0x41, 0x02, 0x01, 0x00, 0x00, 0x00};

// A simulated receiver and the object that drives it, its custom IR file in a
// folder of the test's own.
class IrReceiver : public ::testing::Test {
protected:
    void SetUp() override {
        sim = Plug(devicesim::SecondGenTouchController());
        ASSERT_TRUE(sim);
    }
    void Open(const CString& customIrFile) {
        rx = std::make_unique<Receiver>(customIrFile);
        ASSERT_TRUE(rx->opened);
    }
    void Open() { Open(folder / L"cir2.dat"); }
    // The receiver acknowledges every IR command.
    void Acknowledge() { ASSERT_GE(sim->AddReplyRule({{0x00, 0x41}, 0, {devicesim::SecondGenReport({0xF8, 0x01})}}), 0); }
    // A key of the remote reaches the client as a packet, not swallowed by learning.
    void ExpectKeysPass() {
        rx->packets.clear();
        ASSERT_TRUE(sim->Inject(devicesim::SecondGenReport(kRemoteKey)));
        ASSERT_TRUE(rx->PumpUntil([&] { return !rx->packets.empty(); }));
        EXPECT_EQ(0x01, rx->packets[0][7]);
    }

    std::unique_ptr<SimDevice> sim;
    CTempFolder folder;
    std::unique_ptr<Receiver> rx;
};

TEST_F(IrReceiver, LearnsStoresAndRecognisesAKey) {
    const CString file = folder / L"Setup\\cir2.dat";
    // A damaged file gives no codes and stays as it is until codes are saved.
    CreateDirectoryW(folder / L"Setup", nullptr);
    const Bytes damaged = {1, 0, 0, 0, 0, 0};
    CTempFolder::WriteBytes(file, damaged.data(), damaged.size());
    ASSERT_NO_FATAL_FAILURE(Open(file));
    int slots[66];
    rx->device->GetCIRRegData(slots);
    EXPECT_EQ(1, slots[37]);
    EXPECT_EQ(damaged, CTempFolder::ReadBytes(file));

    rx->device->InitIrLearnMode(kPowerKey);
    ASSERT_TRUE(sim->WaitForCaptured(1, kWaitMs));
    EXPECT_EQ(IrCommand({0x40, 0x03, 0x01}), Sent(*sim)[0]);

    // Frames as the key is held: seen once, then the first press is learned.
    ASSERT_TRUE(sim->InjectBurst({devicesim::SecondGenReport(CaptureReport('B', Runs(Repeat(kMainFrame, 2)))),
                                  devicesim::SecondGenReport(CaptureReport('B', Runs(Repeat(kMainFrame, 2)))),
                                  devicesim::SecondGenReport(CaptureReport('D', Runs(Repeat(kMainFrame, 2))))},
                                 5));
    ASSERT_TRUE(rx->WaitForCalls(2));
    EXPECT_EQ((Calls{{103, 0}, {104, 0}}), IrCalls::Take());
    EXPECT_EQ(1, rx->device->LearningPhase());
    ASSERT_TRUE(sim->WaitForCaptured(2, kWaitMs));
    EXPECT_EQ(IrCommand({0x41, 0x04, 0x02}), Sent(*sim)[1]);

    // The second press confirms the code, and the receiver returns to runtime mode.
    ASSERT_TRUE(sim->Inject(devicesim::SecondGenReport(CaptureReport('D', Runs(Repeat(kMainFrame, 2))))));
    ASSERT_TRUE(rx->WaitForCalls(1));
    EXPECT_EQ((Calls{{105, 0}}), IrCalls::Take());
    EXPECT_FALSE(rx->device->IsLearning());
    ASSERT_TRUE(sim->WaitForCaptured(3, kWaitMs));
    EXPECT_EQ(IrCommand({0x40, 0x03, 0x02}), Sent(*sim)[2]);
    EXPECT_TRUE(rx->packets.empty());

    rx->device->GetCIRRegData(slots);
    EXPECT_EQ(0, slots[37]);
    rx->device->SaveCustomIrData();
    IrCodeStore saved;
    ASSERT_EQ(IrFileStatus::loaded, saved.LoadFromFile(file));
    ASSERT_EQ(1u, saved.Entries().size());
    EXPECT_EQ(kPowerKey, saved.Entries()[0].key);
    EXPECT_EQ(static_cast<uint32_t>(kIrMainRepeats), saved.Entries()[0].type);
    EXPECT_EQ(StoredFrame(kMainFrame), saved.Entries()[0].lists[kIrMainList]);

    // The remote's key now: pressed, held, and released by time-out. Both frames are
    // queued before they are read, so the release cannot come between them.
    ASSERT_TRUE(sim->InjectBurst({devicesim::SecondGenReport(Burst('E', kMainFrame)),
                                  devicesim::SecondGenReport(Burst('E', kMainFrame))}));
    ASSERT_TRUE(simhelp::PumpUntil([&] { return rx->device->QueuedReports() == 2; }));
    ASSERT_TRUE(rx->WaitForCalls(3));
    EXPECT_EQ((Calls{{0, kPowerKey}, {2, kPowerKey}, {4, 0}}), IrCalls::Take());
    // Other keys still reach the client.
    ExpectKeysPass();
}

TEST_F(IrReceiver, LearningCanBeLeftAtAnyTime) {
    ASSERT_NO_FATAL_FAILURE(Open());
    rx->device->InitIrLearnMode(20);
    ASSERT_TRUE(sim->Inject(devicesim::SecondGenReport(CaptureReport('C', Runs({50, 50, 100, 50})))));
    ASSERT_TRUE(rx->WaitForCalls(1));
    EXPECT_EQ((Calls{{102, 0}}), IrCalls::Take());  // an even burst: try again
    rx->device->UninitIrLearnMode();
    EXPECT_FALSE(rx->device->IsLearning());
    ASSERT_TRUE(sim->WaitForCaptured(2, kWaitMs));
    EXPECT_EQ(IrCommand({0x40, 0x03, 0x02}), Sent(*sim).back());
    ExpectKeysPass();
}

IrCodeStore PowerKeyCode() {
    IrCodeStore store;
    IrCodeEntry* power = store.FindOrCreate(kPowerKey);
    power->type = kIrMainRepeats;
    for (int i = 0; i < 700; ++i) power->lists[kIrMainList].push_back(IrPulseRecord{uint32_t(i % 200 + 1), 1, 0, 1, 0, 0});
    power->gap = 20000;
    return store;
}

TEST_F(IrReceiver, PowerKeyGoesToTheReceiverChunkByChunk) {
    ASSERT_NO_FATAL_FAILURE(Acknowledge());
    ASSERT_NO_FATAL_FAILURE(Open());
    rx->device->CustomIr().ReplaceStore(PowerKeyCode());
    IrDeviceImage image;
    ASSERT_EQ(1, rx->device->CustomIr().PackDeviceImage(image));

    rx->device->SetCustomIrData();
    EXPECT_TRUE(rx->device->IsSendingCustomIr());
    ASSERT_TRUE(rx->PumpUntil([&] { return !rx->device->IsSendingCustomIr(); }, 60000));
    EXPECT_FALSE(rx->device->IsLearning());

    std::vector<Bytes> expected = {IrCommand({0x40, 0x03, 0x01}), IrCommand({0x41, 0x10})};
    for (int page = 0; page < 3; ++page) {
        for (int chunk = 0; chunk < 17; ++chunk) {
            Bytes command = IrCommand({0x41, static_cast<BYTE>(0x20 + page)});
            std::copy(image.Chunk(page, chunk), image.Chunk(page, chunk) + 61, command.begin() + 2);
            command[63] = command[0] ^ command[1] ^ command[2] ^ command[3];
            expected.push_back(command);
        }
    }
    expected.push_back(IrCommand({0x41, 0x40}));
    expected.push_back(IrCommand({0x40, 0x03, 0x02}));
    ASSERT_TRUE(sim->WaitForCaptured(expected.size(), kWaitMs));
    const std::vector<Bytes> sent = Sent(*sim);
    ASSERT_EQ(expected.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(expected[i], sent[i]) << "command " << i;
}

// A receiver that never acknowledges must not keep the device in learning mode,
// where it swallows the remote's keys.
TEST_F(IrReceiver, SilentReceiverIsGivenUpAndKeysPassAgain) {
    ASSERT_NO_FATAL_FAILURE(Open());
    rx->device->CustomIr().ReplaceStore(PowerKeyCode());
    rx->device->SetCustomIrData();
    ASSERT_TRUE(sim->Inject(devicesim::SecondGenReport(kRemoteKey)));
    ASSERT_TRUE(rx->PumpUntil([&] { return !rx->device->IsSendingCustomIr(); }, 60000));
    EXPECT_TRUE(rx->packets.empty());  // swallowed while sending
    EXPECT_FALSE(rx->device->IsLearning());
    EXPECT_EQ((std::vector<Bytes>{IrCommand({0x40, 0x03, 0x01}), IrCommand({0x41, 0x10}), IrCommand({0x40, 0x03, 0x02})}),
              Sent(*sim));

    ExpectKeysPass();
}

TEST_F(IrReceiver, NothingToSendReturnsToRuntimeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open());
    IrCodeStore other;
    other.FindOrCreate(82)->lists[kIrMainList] = StoredFrame(kMainFrame);
    rx->device->CustomIr().ReplaceStore(other);
    rx->device->SetCustomIrData();
    EXPECT_FALSE(rx->device->IsSendingCustomIr());
    EXPECT_FALSE(rx->device->IsLearning());
    ASSERT_TRUE(sim->WaitForCaptured(2, kWaitMs));
    EXPECT_EQ((std::vector<Bytes>{IrCommand({0x40, 0x03, 0x01}), IrCommand({0x40, 0x03, 0x02})}), Sent(*sim));
    ExpectKeysPass();
}

TEST_F(IrReceiver, DeletedDuringATransferSendsNoMore) {
    ASSERT_NO_FATAL_FAILURE(Acknowledge());
    ASSERT_NO_FATAL_FAILURE(Open());
    rx->device->CustomIr().ReplaceStore(PowerKeyCode());
    rx->device->SetCustomIrData();
    ASSERT_TRUE(rx->PumpUntil([&] { return sim->Captured().size() >= 5; }, 30000));
    rx->device.reset();
    const size_t sent = sim->Captured().size();
    PumpFor(200);
    EXPECT_EQ(sent, sim->Captured().size());
}

}  // namespace
