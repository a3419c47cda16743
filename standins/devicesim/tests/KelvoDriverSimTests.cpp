// The kernel-driver stand-in answering DeviceIoControl in each mode, opened as the device link
// library opens it.
#include <windows.h>

#include <gtest/gtest.h>

#include "devicesim/DeviceSim.h"

namespace {

using devicesim::Bytes;
using devicesim::KelvoDriverSim;

// Checks the simulated driver from both sides: the fixture's KelvoDriverSim sets the mode, queues
// data and lists the calls it received, while the tests open the device by name and send control
// codes as a client would. The mode decides which codes are answered, and the name flags decide
// which device names can be opened. A test therefore sets the mode first, then queues data, then
// opens the device, and looks at the recorded calls last.
constexpr DWORD kReadRecord = 0x222008, kSelectSet = 0x222010, kFirmwareWord = 0x222014, kRfIdentifier = 0x222018,
                kReadPacket = 0x222030, kReadAfterWait = 0x222034;
const wchar_t kPlain[] = L"\\\\.\\QVKELVO";
const wchar_t kVa[] = L"\\\\.\\QVKELVO_VA";

// Opens the device with read-data and write-data access, shared, as the link library does; the
// handle, or INVALID_HANDLE_VALUE with the error in *error.
HANDLE OpenDevice(const wchar_t* name, DWORD* error = nullptr) {
    HANDLE device = CreateFileW(name, FILE_READ_DATA | FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // The error is read straight after the open, before another API call can replace it; a
    // successful open stores 0.
    if (error) *error = device == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return device;
}

struct Answer {
    bool ok;
    Bytes output;
};

// Empty buffers go to the driver as null pointers with length 0. The output is cut to the byte
// count the driver returned, and is empty after a failed call, so comparing it checks both length
// and content.
Answer Control(HANDLE device, DWORD code, Bytes input, DWORD outputLength) {
    Bytes output(outputLength);
    DWORD returned = 0;
    const bool ok = DeviceIoControl(device, code, input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
                                    output.empty() ? nullptr : output.data(), outputLength, &returned, nullptr);
    output.resize(ok ? returned : 0);
    return {ok, output};
}

struct KelvoDriverTest : ::testing::Test {
    KelvoDriverSim kelvo;
    std::string error;

    // A failed ASSERT here leaves only this helper; the test that called it goes on, with the
    // failure recorded.
    void SetMode(KelvoDriverSim::Mode mode, uint32_t names = KelvoDriverSim::PlainName) {
        ASSERT_TRUE(kelvo.SetMode(mode, names, &error)) << error;
    }
};

TEST_F(KelvoDriverTest, AbsentAndRefusingModesFailTheOpenAsAMissingOrLockedDriverWould) {
    DWORD openError = 0;
    SetMode(KelvoDriverSim::Absent);
    EXPECT_EQ(OpenDevice(kPlain, &openError), INVALID_HANDLE_VALUE);
    EXPECT_EQ(openError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The names are bit flags, so both device names refuse the open at the same time.
    SetMode(KelvoDriverSim::Refusing, KelvoDriverSim::PlainName | KelvoDriverSim::VaName);
    for (const wchar_t* name : {kPlain, kVa}) {
        EXPECT_EQ(OpenDevice(name, &openError), INVALID_HANDLE_VALUE);
        EXPECT_EQ(openError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }

    SetMode(KelvoDriverSim::OlderReceiver);
    HANDLE device = OpenDevice(kPlain);
    EXPECT_NE(device, INVALID_HANDLE_VALUE) << "the refusal is withdrawn with its mode";
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);

    SetMode(KelvoDriverSim::Absent);
    EXPECT_EQ(OpenDevice(kPlain, &openError), INVALID_HANDLE_VALUE);
    EXPECT_EQ(openError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "going absent again removes the device";
}

TEST_F(KelvoDriverTest, OlderReceiverAnswersRecordsFirmwareAndSetSelection) {
    SetMode(KelvoDriverSim::OlderReceiver);
    kelvo.SetFirmwareWord(0x00000021);
    Bytes first(100, 0), gone(100, 0);
    // Marks at both ends of the 100 bytes show up a record that is shifted or cut.
    first[0] = 0x11, first[99] = 0x99;
    gone[0] = gone[1] = 7;
    ASSERT_TRUE(kelvo.QueueRecord(first));
    ASSERT_TRUE(kelvo.QueueRecord(gone));
    // A record must be exactly 100 bytes; 99 are refused when queued, before a client could read
    // them.
    EXPECT_FALSE(kelvo.QueueRecord(Bytes(99, 0)));

    HANDLE device = OpenDevice(kPlain);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Control(device, kReadPacket, {}, 8).ok) << "no pad receiver here";
    // The firmware word comes back as four bytes, lowest first: 0x00000021 reads as 21 00 00 00.
    EXPECT_EQ(Control(device, kFirmwareWord, {}, 4).output, (Bytes{0x21, 0, 0, 0}));
    EXPECT_EQ(Control(device, kReadRecord, {}, 100).output, first);
    EXPECT_EQ(Control(device, kReadRecord, {}, 100).output, gone);
    // With both queued records read, a further read still succeeds and returns 100 bytes that
    // begin 2, 2 and are otherwise zero.
    Bytes empty(100, 0);
    empty[0] = empty[1] = 2;
    EXPECT_EQ(Control(device, kReadRecord, {}, 100).output, empty);
    EXPECT_EQ(kelvo.RecordsLeft(), 0u);
    EXPECT_TRUE(Control(device, kSelectSet, {0xA0, 1}, 0).ok);
    EXPECT_FALSE(Control(device, kReadRecord, {}, 99).ok) << "a short buffer is refused";
    CloseHandle(device);

    const auto calls = kelvo.Calls();
    ASSERT_FALSE(calls.empty());
    // The flag keeps the loop from passing without having checked anything, should no selection
    // have been recorded.
    bool sawSelection = false;
    for (const auto& call : calls) {
        if (call.code != kSelectSet) continue;
        sawSelection = true;
        EXPECT_EQ(call.input, (Bytes{0xA0, 1}));
        EXPECT_EQ(call.name, static_cast<uint32_t>(KelvoDriverSim::PlainName));
    }
    EXPECT_TRUE(sawSelection);
}

TEST_F(KelvoDriverTest, PadReceiverAnswersRawPacketsAndTakesTheRfIdentifier) {
    SetMode(KelvoDriverSim::PadReceiver);
    const Bytes firstPacket = {0x28, 0x81, 0x15, 0xB7, 0, 0, 40, 1};
    ASSERT_TRUE(kelvo.QueuePacket(firstPacket));
    // A packet must be exactly 8 bytes.
    EXPECT_FALSE(kelvo.QueuePacket(Bytes(7, 0)));

    HANDLE device = OpenDevice(kPlain);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Control(device, kReadPacket, {}, 8).output, firstPacket);
    // An empty queue is answered with success and a packet of zeros ending in 0xF0, so a client
    // has to look at the last byte, not at the result of the call.
    EXPECT_EQ(Control(device, kReadPacket, {}, 8).output, (Bytes{0, 0, 0, 0, 0, 0, 0, 0xF0})) << "nothing to read";
    // The queue is empty by now, so only the length of the answer is checked.
    EXPECT_EQ(Control(device, kReadAfterWait, {}, 8).output.size(), 8u);
    EXPECT_TRUE(Control(device, kRfIdentifier, {2, 0x12, 0x34, 0, 0, 0, 0, 0x20}, 0).ok);
    EXPECT_FALSE(Control(device, kReadRecord, {}, 100).ok) << "no older receiver here";
    EXPECT_FALSE(Control(device, kFirmwareWord, {}, 4).ok);
    CloseHandle(device);

    const auto calls = kelvo.Calls();
    // Other calls are recorded too, so the identifier is looked up by its code; its eight input
    // bytes must arrive unchanged.
    auto rf = std::find_if(calls.begin(), calls.end(), [](const KelvoDriverSim::Call& c) { return c.code == kRfIdentifier; });
    ASSERT_NE(rf, calls.end());
    EXPECT_EQ(rf->input, (Bytes{2, 0x12, 0x34, 0, 0, 0, 0, 0x20}));
}

TEST_F(KelvoDriverTest, DeviceNamesFollowTheChosenNames) {
    SetMode(KelvoDriverSim::PadReceiver, KelvoDriverSim::VaName);
    DWORD openError = 0;
    // Only the VA name was chosen, so the plain name must be missing altogether, not refused.
    EXPECT_EQ(OpenDevice(kPlain, &openError), INVALID_HANDLE_VALUE);
    EXPECT_EQ(openError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE device = OpenDevice(kVa);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Control(device, kReadPacket, {}, 8).output.size(), 8u);
    CloseHandle(device);
    const auto calls = kelvo.Calls();
    ASSERT_FALSE(calls.empty());
    // Each recorded call carries the flag of the name it was opened through, not the set of names
    // on offer.
    for (const auto& call : calls) EXPECT_EQ(call.name, static_cast<uint32_t>(KelvoDriverSim::VaName));

    // Mode and names change together on the same simulator, and each name must then open by
    // itself.
    SetMode(KelvoDriverSim::OlderReceiver, KelvoDriverSim::PlainName | KelvoDriverSim::VaName);
    for (const wchar_t* name : {kPlain, kVa}) {
        device = OpenDevice(name);
        EXPECT_NE(device, INVALID_HANDLE_VALUE);
        if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
    }
}

}  // namespace
