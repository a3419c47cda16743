// The library through its exports with simulated HID devices: initialisation, the
// road of a touch and a key to the client window, replies, sends as the device
// receives them, channel devices, and unplugging and plugging back.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <dbt.h>  // after the Windows headers it needs

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "ButtonNameFile.h"
#include "IrCallRecorder.h"
#include "IrTestData.h"
#include "ScopedFileContent.h"
#include "SimHelpers.h"
#include "devicesim/InterfaceBroadcasts.h"
#include "devicelink/KelvoRC.h"

namespace {

using namespace simhelp;

WPARAM Link(int index, int code) { return static_cast<WPARAM>(index) << 16 | static_cast<WPARAM>(code); }

// The library for one test: initialised for the client window with the touch key
// and the device index in wParam, as the touch library does.
class Library {
public:
    int Init(UINT key = KELVORC_TOUCH_CLIENT_KEY) {
        return KelvoRC_Init(client.Hwnd(), ClientWindow::kLinkMessage, key, 0, nullptr, 1);
    }
    // The first poll of a device is late and tells no touch; the idle ticks (code 2)
    // of the polls after it show that packets will be told.
    bool WaitUntilPolled() { return client.WaitFor(Link(0, 2), client.messages.size()) >= 0; }
    ~Library() { KelvoRC_Uninit(); }
    // Injects the touch report until the client is told it, and gives the index of that
    // message, or -1. A poll that comes more than 100 ms after the one before is late
    // and tells no touch; a busy machine can hold the poll thread up that long.
    int TouchUntilTold(SimDevice& device, const Bytes& report) {
        const size_t from = client.messages.size();
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!device.Inject(report)) return -1;
            const int told = client.WaitFor(Link(0, 0x86), from, 2000);
            if (told >= 0) return told;
        }
        return -1;
    }
    std::vector<BYTE> Packet(int length = KELVORC_PACKET_SIZE, int index = -1) {
        std::vector<BYTE> packet(KELVORC_PACKET_SIZE, 0xCC);
        EXPECT_EQ(1, KelvoRC_GetPacket(packet.data(), length, index));
        return packet;
    }
    // The touch client's packet for the touch notification of that lParam.
    std::vector<BYTE> TouchPacket(LPARAM notification, int index = -1) {
        std::vector<BYTE> packet(KELVORC_RECORD_SIZE, 0xCC);
        const DWORD number = static_cast<DWORD>(notification);
        std::memcpy(packet.data(), &number, sizeof number);
        EXPECT_EQ(1, KelvoRC_GetPacket(packet.data(), KELVORC_NOTIFIED_TOUCH_LENGTH, index));
        packet.resize(KELVORC_PACKET_SIZE);
        return packet;
    }
    ClientWindow client;
};

std::wstring DevicePath(int index) {
    WCHAR path[KELVORC_PATH_CHARS] = {};
    KelvoRC_GetDevicePath(index, path);
    return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

Bytes Filled(std::initializer_list<BYTE> head, size_t length, BYTE fill) {
    Bytes bytes(length, fill);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

TEST(KelvoRcHid, InitFindsEachTouchFamily) {
    const struct {
        devicesim::HidIdentity identity;
        int displayType;
    } cases[] = {{devicesim::FirstGenTouchMonitor(0x31C2, 0x0110), 107},
                 {devicesim::SecondGenTouchController(0x2C80, 0x0120), 104}};
    for (const auto& c : cases) {
        auto device = Plug(c.identity);
        ASSERT_TRUE(device);
        Library library;
        ASSERT_EQ(KELVORC_INIT_OK, library.Init());
        EXPECT_EQ(1, KelvoRC_GetOpendedHWNum());
        EXPECT_EQ(1, KelvoRC_IsInited());
        EXPECT_EQ(static_cast<DWORD>(c.identity.productId) << 16 | c.identity.version, KelvoRC_GetFirmwareVer(-1));
        EXPECT_EQ(7, KelvoRC_GetHWType());
        EXPECT_EQ(c.displayType, KelvoRC_GetDisplayType(0));
        EXPECT_TRUE(SamePath(device->Path(), DevicePath(0)));
    }
}

TEST(KelvoRcHid, FirstGenerationTouchReachesTheClient) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    ASSERT_TRUE(library.WaitUntilPolled());
    const int at =
        library.TouchUntilTold(*monitor, devicesim::FirstGenReport({0x41, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x00}));
    ASSERT_GE(at, 0);
    const Bytes sample = {0x12, 0x34, 0x56, 0x78, 0x9A, 0, 0, 0x86};
    EXPECT_EQ(sample, library.Packet(8, 0));
    // The touch client's touches carry no bytes but a number, which names the packet.
    const LPARAM number = library.client.messages[static_cast<size_t>(at)].lParam;
    EXPECT_NE(0, number);
    EXPECT_EQ(sample, library.TouchPacket(number, 0));
}

// A client without the touch key (any program but the product's own) gets what the
// library has always given it: touches carry lParam 0, and length 247 reads the
// current packet as any length but the reply's does, as many bytes as asked for up
// to a record's 100.
TEST(KelvoRcHid, AClientWithoutTheTouchKeyReadsTheCurrentPacketAtEveryLength) {
    auto controller = Plug(devicesim::SecondGenTouchController(0x0C80));  // touches for every client
    ASSERT_TRUE(controller);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init(KELVORC_STANDARD_CLIENT_KEY));
    ASSERT_TRUE(library.WaitUntilPolled());
    const int first =
        library.TouchUntilTold(*controller, devicesim::SecondGenReport({0x32, 0xF1, 0x10, 0x20, 0x30, 0x40, 0x50}));
    ASSERT_GE(first, 0);
    EXPECT_EQ(0, library.client.messages[static_cast<size_t>(first)].lParam);
    const int newest =
        library.TouchUntilTold(*controller, devicesim::SecondGenReport({0x32, 0xF1, 0x11, 0x21, 0x31, 0x41, 0x51}));
    ASSERT_GE(newest, 0);
    EXPECT_EQ(0, library.client.messages[static_cast<size_t>(newest)].lParam);

    Bytes record(KELVORC_RECORD_SIZE, 0xCC);
    EXPECT_EQ(1, KelvoRC_GetPacket(record.data(), KELVORC_RECORD_SIZE, 0));
    EXPECT_EQ(Bytes({0x11, 0x21, 0x31, 0x41, 0x51, 0, 0, 0x86}), Bytes(record.begin(), record.begin() + 8));
    Bytes asked(KELVORC_NOTIFIED_TOUCH_LENGTH, 0xCC);
    EXPECT_EQ(1, KelvoRC_GetPacket(asked.data(), KELVORC_NOTIFIED_TOUCH_LENGTH, 0));
    Bytes expected(asked.size(), 0xCC);
    std::copy(record.begin(), record.end(), expected.begin());
    EXPECT_EQ(expected, asked);
}

TEST(KelvoRcHid, SecondGenerationTouchKeyAndRepliesReachTheClient) {
    auto controller = Plug(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    ASSERT_TRUE(library.WaitUntilPolled());
    ASSERT_GE(library.TouchUntilTold(*controller, devicesim::SecondGenReport({0x32, 0xF1, 0x10, 0x20, 0x30, 0x40, 0x50})),
              0);
    EXPECT_EQ(Bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0, 0, 0x86}), library.Packet());

    // A key carries its first four bytes in lParam.
    size_t seen = library.client.messages.size();
    ASSERT_TRUE(controller->Inject(devicesim::SecondGenReport({0x32, 0x83, 0x44})));
    const int key = library.client.WaitFor(Link(0, 0x82), seen);
    ASSERT_GE(key, 0);
    EXPECT_EQ(0x4483, library.client.messages[static_cast<size_t>(key)].lParam);

    // Replies wait in their own list and are read oldest first with length 249.
    seen = library.client.messages.size();
    ASSERT_TRUE(controller->Inject(devicesim::SecondGenReport({0xF9, 1, 2, 3, 4, 5, 6})));
    ASSERT_TRUE(controller->Inject(devicesim::SecondGenReport({0xF9, 7, 8, 9, 10, 11, 12}), 60));
    const int first = library.client.WaitFor(Link(0, 0xF9), seen);
    ASSERT_GE(first, 0);
    ASSERT_GE(library.client.WaitFor(Link(0, 0xF9), static_cast<size_t>(first) + 1), 0);
    EXPECT_EQ(Bytes({0xF9, 1, 2, 3, 4, 5, 6, 0xF9}), library.Packet(KELVORC_REPLY_LENGTH));
    EXPECT_EQ(Bytes({0xF9, 7, 8, 9, 10, 11, 12, 0xF9}), library.Packet(KELVORC_REPLY_LENGTH));
    EXPECT_EQ(Bytes(8, 0), library.Packet(KELVORC_REPLY_LENGTH));
}

TEST(KelvoRcHid, SendsReachTheDeviceByteForByte) {
    auto controller = Plug(devicesim::SecondGenTouchController());
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(controller && monitor);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    ASSERT_EQ(2, KelvoRC_GetOpendedHWNum());
    const int controllerIndex = SamePath(DevicePath(0), controller->Path()) ? 0 : 1;
    const int monitorIndex = 1 - controllerIndex;

    // Second generation: short commands widened to 64 bytes filled with 0xFF, at
    // least 5 ms apart; a 64-byte report goes out as it is, at once.
    const BYTE command[8] = {0x05, 0, 0, 0, 0, 0, 0, 0x83};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, KelvoRC_Hid_SendData(command, 0, controllerIndex));  // tag 0x83: no 64-byte form
    const BYTE keyLight[8] = {0x07, 0x01, 0, 0, 0, 0, 0, 0x84};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, KelvoRC_Hid_SendData(keyLight, 0, controllerIndex));
    Bytes request(64);
    for (size_t i = 0; i < request.size(); ++i) request[i] = static_cast<BYTE>(i * 3);
    EXPECT_EQ(1, KelvoRC_Hid_SendData(request.data(), 1, controllerIndex));
    ASSERT_TRUE(controller->WaitForCaptured(4, kWaitMs));
    const auto sent = controller->Captured();
    ASSERT_EQ(4u, sent.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Filled({0, 0x58, 0x01, 0x00, 0x01}, 65, 0xFF), sent[static_cast<size_t>(i)].bytes);
    // The device stamps each report as it arrives; a report held up on its way a
    // little longer than the next one narrows the gap it sees, so allow 1 ms of that.
    for (int i = 1; i < 3; ++i) EXPECT_GE(sent[static_cast<size_t>(i)].timeMs - sent[static_cast<size_t>(i) - 1].timeMs, 4.0);
    Bytes expected = {0};
    expected.insert(expected.end(), request.begin(), request.end());
    EXPECT_EQ(expected, sent[3].bytes);

    // First generation: 8 bytes as they are; a 64-byte report does not fit.
    const BYTE shortReport[8] = {1, 2, 3, 4, 5, 6, 7, 0x8E};
    EXPECT_EQ(1, KelvoRC_Hid_SendData(shortReport, 0, monitorIndex));
    EXPECT_EQ(0, KelvoRC_Hid_SendData(request.data(), 1, monitorIndex));
    ASSERT_TRUE(monitor->WaitForCaptured(1, kWaitMs));
    Sleep(50);
    ASSERT_EQ(1u, monitor->Captured().size());
    EXPECT_EQ(Bytes({0, 1, 2, 3, 4, 5, 6, 7, 0x8E}), monitor->Captured()[0].bytes);
}

// Two threads send to one device at once: each report reaches it whole.
TEST(KelvoRcHid, SendsOfSeveralThreadsDoNotMix) {
    auto controller = Plug(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    const int kReports = 150;
    auto sender = [](BYTE fill) {
        const Bytes report(64, fill);
        for (int i = 0; i < kReports; ++i) KelvoRC_Hid_SendData(report.data(), 1, 0);
    };
    std::thread first(sender, 0x11), second(sender, 0x22);
    first.join();
    second.join();
    ASSERT_TRUE(controller->WaitForCaptured(2 * kReports, kWaitMs));
    int mixed = 0;
    for (const auto& report : controller->Captured()) {
        const Bytes& bytes = report.bytes;
        if (std::count(bytes.begin() + 1, bytes.end(), bytes[1]) != 64) ++mixed;
    }
    EXPECT_EQ(0, mixed);
}

// A client callback that ends the library in the middle of a poll cycle that has
// more to tell (two key packets in one poll: the older one set aside, the newer one
// current): nothing more is told, and the library can be initialised again.
TEST(KelvoRcHid, AClientCallbackMayEndTheLibrary) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    static std::atomic<int> s_keys;
    s_keys = 0;
    ASSERT_EQ(KELVORC_INIT_OK, KelvoRC_InitPlugin(
                                   [](WPARAM code, LPARAM, LPARAM) WINAPI {
                                       if (code == 0x82 && ++s_keys == 1) KelvoRC_Uninit();
                                   },
                                   KELVORC_TOUCH_CLIENT_KEY));
    PumpFor(200);  // past the first, late poll
    const Bytes key = devicesim::FirstGenReport({0x11, 0x22, 0x33, 0x44, 1, 0, 0, 0x82});
    ASSERT_TRUE(monitor->InjectBurst({key, key}, 0));
    ASSERT_TRUE(PumpUntil([] { return s_keys > 0; }));
    PumpFor(300);
    EXPECT_EQ(1, s_keys);
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
    Library library;
    EXPECT_EQ(KELVORC_INIT_OK, library.Init());
    EXPECT_TRUE(library.WaitUntilPolled());
}

// A client callback that waits for the thread ending the library (as one that sends
// that thread's window a message does) holds the end up only a moment: the library
// ends at once for the client, and the poll lets its devices go once the callback has
// returned. The library can be initialised again meanwhile.
TEST(KelvoRcHid, ACallbackWaitingForTheThreadThatEndsTheLibraryDoesNotHoldItUp) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    static HANDLE s_ended;
    static std::atomic<int> s_keys;
    s_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_keys = 0;
    ASSERT_EQ(KELVORC_INIT_OK, KelvoRC_InitPlugin(
                                   [](WPARAM code, LPARAM, LPARAM) WINAPI {
                                       if (code == 0x82 && ++s_keys == 1) WaitForSingleObject(s_ended, 30000);
                                   },
                                   KELVORC_TOUCH_CLIENT_KEY));
    PumpFor(200);  // past the first, late poll
    ASSERT_TRUE(monitor->Inject(devicesim::FirstGenReport({0x11, 0x22, 0x33, 0x44, 1, 0, 0, 0x82})));
    ASSERT_TRUE(PumpUntil([] { return s_keys > 0; }));

    const DWORD start = GetTickCount();
    KelvoRC_Uninit();
    const DWORD took = GetTickCount() - start;
    SetEvent(s_ended);
    EXPECT_LT(took, 15000u) << "the end waited for the callback";
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
    Library library;
    EXPECT_EQ(KELVORC_INIT_OK, library.Init());
    EXPECT_TRUE(library.WaitUntilPolled());
    EXPECT_EQ(1, s_keys);
    CloseHandle(s_ended);
}

TEST(KelvoRcHid, ChannelDeviceOpensItsChannelsBehindOneListedObject) {
    std::string error;
    auto interfaces = SimDevice::PlugAll(devicesim::SecondGenMultiChannel(0x3CC0), &error);
    ASSERT_EQ(5u, interfaces.size()) << error;
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    ASSERT_EQ(1, KelvoRC_GetOpendedHWNum());
    EXPECT_TRUE(SamePath(interfaces[0]->Path(), DevicePath(0)));
    EXPECT_EQ(29, KelvoRC_GetDisplayType(0));

    Bytes data(64);
    for (int c = 0; c < 4; ++c) {
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(c * 64 + i);
        EXPECT_EQ(1, KelvoRC_Hid_SendOledData(data.data(), -1, c)) << "channel " << c;
        auto& channel = interfaces[static_cast<size_t>(c) + 1];
        ASSERT_TRUE(channel->WaitForCaptured(1, kWaitMs)) << "channel " << c;
        Bytes expected = {0};
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(expected, channel->Captured()[0].bytes) << "channel " << c;
    }
    EXPECT_EQ(0, KelvoRC_Hid_SendOledData(data.data(), -1, 4));

    // The main interface takes 63 bytes of a 64-byte report.
    EXPECT_EQ(1, KelvoRC_Hid_SendData(data.data(), 1, 0));
    ASSERT_TRUE(interfaces[0]->WaitForCaptured(1, kWaitMs));
    Bytes expected = {0};
    expected.insert(expected.end(), data.begin(), data.begin() + 63);
    EXPECT_EQ(expected, interfaces[0]->Captured()[0].bytes);
}

TEST(KelvoRcHid, TwoControllersAreListedAsTwoDevices) {
    auto first = Plug(devicesim::SecondGenTouchController(0x2C80));
    auto second = Plug(devicesim::SecondGenTouchController(0x3480));
    ASSERT_TRUE(first && second);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    ASSERT_EQ(2, KelvoRC_GetOpendedHWNum());
    EXPECT_FALSE(SamePath(DevicePath(0), DevicePath(1)));
    for (const auto& device : {first.get(), second.get()})
        EXPECT_TRUE(SamePath(device->Path(), DevicePath(0)) || SamePath(device->Path(), DevicePath(1)));
}

TEST(KelvoRcHid, UnpluggedActiveDeviceComesBackThroughTheRefresh) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    // Registered after the library's windows: once this one has had the removal, so have
    // they, and the windows the refresh makes will not get it (a busy machine delivers
    // broadcasts late, and a late removal would close the device again).
    devicesim::InterfaceBroadcasts broadcasts;

    ASSERT_TRUE(monitor->Unplug());
    ASSERT_TRUE(PumpUntil([] { return KelvoRC_IsInited() == 0; }));
    ASSERT_TRUE(broadcasts.WaitFor(DBT_DEVICEREMOVECOMPLETE, monitor->Path(), kWaitMs));
    KelvoRC_RefreshOnDeviceChange(KELVORC_CHANGE_HID_REMOVAL);
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
    EXPECT_EQ(0, KelvoRC_GetHWType());

    ASSERT_TRUE(monitor->Replug());
    KelvoRC_RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(1, KelvoRC_GetOpendedHWNum());
    EXPECT_EQ(0, KelvoRC_IsInited());  // no active device until one is chosen
    KelvoRC_SetDefaultIrHw(0, 0);
    EXPECT_EQ(1, KelvoRC_IsInited());
    ASSERT_TRUE(library.WaitUntilPolled());

    ASSERT_GE(library.TouchUntilTold(*monitor, devicesim::FirstGenReport({0x41, 0x01, 1, 2, 3, 4, 5, 0})), 0);
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 0, 0, 0x86}), library.Packet());
}

std::wstring SystemFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

std::wstring ButtonName(const Bytes& pattern) {
    WCHAR name[KELVORC_PATH_CHARS] = L"unchanged";
    KelvoRC_GetRCBtnName(name, pattern.data());
    return name;
}

TEST(KelvoRcHid, RemoteButtonNamesComeFromTheSystemFolder) {
    using buttonfile::Pattern;
    const ScopedFileContent names(SystemFolder() + L"\\Kelvo_RC.dat");
    names.Write(buttonfile::File({{L"Power", Pattern({2, 1, 3, 1, 7})}, {L"STICK UP", Pattern({1, 7})}}));
    auto controller = Plug(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    EXPECT_EQ(L"Power", ButtonName(Pattern({2, 1, 3, 1, 7, 5})));
    EXPECT_EQ(L"STICK UP", ButtonName(Pattern({2, 3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 7})));
    EXPECT_EQ(L"Unknown RC", ButtonName(Pattern({1, 7})));

    // The file is read once per initialisation.
    names.Write(buttonfile::File({{L"Mute", Pattern({2, 1, 3, 1, 7})}}));
    EXPECT_EQ(L"Power", ButtonName(Pattern({2, 1, 3, 1, 7})));
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    EXPECT_EQ(L"Mute", ButtonName(Pattern({2, 1, 3, 1, 7})));
}

std::wstring CustomIrFile() {
    WCHAR appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::wstring(appData) + L"\\OSTREL\\Kelvo\\Setup\\cir2.dat";
}

int PowerKeySlot() {
    int slots[66] = {};
    KelvoRC_GetCIRRegData(slots);
    return slots[37];
}

TEST(KelvoRcHid, CustomIrCodesAreLearnedSavedAndLoadedThroughTheExports) {
    using namespace irtest;
    const ScopedFileContent file(CustomIrFile());
    auto controller = Plug(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    ClientWindow client;
    auto init = [&] {
        return KelvoRC_Init(client.Hwnd(), ClientWindow::kLinkMessage, KELVORC_STANDARD_CLIENT_KEY, 2,
                            &IrCalls::Callback, 1);
    };
    ASSERT_EQ(KELVORC_INIT_OK, init());
    EXPECT_EQ(1, PowerKeySlot());
    IrCalls::Take();

    KelvoRC_InitIrLearnMode(57);
    ASSERT_TRUE(controller->InjectBurst({devicesim::SecondGenReport(CaptureReport('D', Runs(Repeat(kMainFrame, 6)))),
                                         devicesim::SecondGenReport(CaptureReport('D', Runs(Repeat(kMainFrame, 2))))},
                                        20));
    ASSERT_TRUE(PumpUntil([] { return IrCalls::Count() >= 2; }));
    EXPECT_EQ((Calls{{104, 0}, {105, 0}}), IrCalls::Take());
    EXPECT_EQ(0, PowerKeySlot());

    KelvoRC_SaveCustomIrData();
    ASSERT_TRUE(file.Exists());
    const Bytes saved = file.Read();
    // Removing codes does not touch the file; the next initialisation reads it.
    KelvoRC_RemoveAllCustomIrData();
    EXPECT_EQ(1, PowerKeySlot());
    EXPECT_EQ(saved, file.Read());
    KelvoRC_Uninit();
    ASSERT_EQ(KELVORC_INIT_OK, init());
    EXPECT_EQ(0, PowerKeySlot());
    KelvoRC_Uninit();
}

// An IR callback that ends the library (here while a code is learned): nothing more
// is told, and the library can be initialised again.
TEST(KelvoRcHid, AnIrCallbackMayEndTheLibrary) {
    using namespace irtest;
    const ScopedFileContent file(CustomIrFile());
    auto controller = Plug(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    static std::atomic<int> s_calls;
    s_calls = 0;
    ClientWindow client;
    ASSERT_EQ(KELVORC_INIT_OK, KelvoRC_Init(client.Hwnd(), ClientWindow::kLinkMessage, KELVORC_STANDARD_CLIENT_KEY, 2,
                                            [](int, int) WINAPI {
                                                if (++s_calls == 1) KelvoRC_Uninit();
                                            },
                                            1));
    KelvoRC_InitIrLearnMode(57);
    ASSERT_TRUE(controller->InjectBurst({devicesim::SecondGenReport(CaptureReport('D', Runs(Repeat(kMainFrame, 6)))),
                                         devicesim::SecondGenReport(CaptureReport('D', Runs(Repeat(kMainFrame, 2))))},
                                        20));
    ASSERT_TRUE(PumpUntil([] { return s_calls > 0; }));
    PumpFor(300);
    EXPECT_EQ(1, s_calls);
    EXPECT_EQ(0, KelvoRC_GetOpendedHWNum());
    Library library;
    ASSERT_EQ(KELVORC_INIT_OK, library.Init());
    EXPECT_TRUE(library.WaitUntilPolled());
}

// A client callback ends the library while another thread of the client is in the
// middle of its calls: a call that began before the end finishes on the library it
// began with, and every later one gives the not-initialised value.
TEST(KelvoRcHid, CallsOfAnotherThreadSurviveTheEndInACallback) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    static std::atomic<int> s_ticks;
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        BYTE packet[KELVORC_PACKET_SIZE];
        WCHAR path[KELVORC_PATH_CHARS];
        while (!stop) {
            KelvoRC_GetPacket(packet, KELVORC_PACKET_SIZE, -1);
            KelvoRC_GetOpendedHWNum();
            KelvoRC_GetFirmwareVer(0);
            KelvoRC_GetDevicePath(0, path);
            KelvoRC_GetDeletedPacket(packet, KELVORC_PACKET_SIZE);
        }
    });
    for (int round = 0; round < 20; ++round) {
        s_ticks = 0;
        // Each round ends on another idle tick.
        static int s_endOn;
        s_endOn = 2 + round % 5;
        ASSERT_EQ(KELVORC_INIT_OK, KelvoRC_InitPlugin(
                                       [](WPARAM, LPARAM, LPARAM) WINAPI {
                                           if (++s_ticks == s_endOn) KelvoRC_Uninit();
                                       },
                                       KELVORC_TOUCH_CLIENT_KEY))
            << "round " << round;
        ASSERT_TRUE(PumpUntil([] { return KelvoRC_GetOpendedHWNum() == 0; })) << "round " << round;
    }
    stop = true;
    caller.join();
}

}  // namespace
