// The poll: schedule, status filter and the notification state machine, driven
// cycle by cycle with scripted devices and a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>

#include "FakeDevices.h"
#include "RcDeviceManager.h"

namespace {

const WPARAM kFailedCode = static_cast<WPARAM>(-1);

// Runs cycles of the link until the device at the position has been polled once; the
// poll is late or not as asked.
void PollOnce(CRcDeviceManager& link, const CFakeTimeSource& time, int position, bool late) {
    CHWComBase* device = link.DeviceAt(position);
    device->m_lastPollTime = time.now - (late ? 500 : 1);
    const DWORD before = device->m_lastPollTime;
    for (int i = 0; i < 1000 && device->m_lastPollTime == before; ++i) link.PollCycle();
    ASSERT_NE(before, device->m_lastPollTime) << "device " << position << " was never due";
}

// A touch sample of a second-generation controller, told apart by its first byte.
std::vector<BYTE> TouchSample(BYTE x) { return {x, 0x04, 0x4A, 40, 1, 0, 0, 0x86}; }
const std::vector<BYTE> kLift = {0x5C, 0x04, 0x4A, 0, 0x7F, 0, 0, 0x86};

// The device hands over the samples one a status read, each read reporting its touch.
void HandOverOneAPoll(const FakeState& device, const std::vector<std::vector<BYTE>>& samples) {
    auto left = std::make_shared<std::deque<std::vector<BYTE>>>(samples.begin(), samples.end());
    FakeDeviceState* state = device.get();
    state->onReadStatus = [state, left] {
        if (left->empty()) return;
        state->current = left->front();
        state->statuses.push_back(0x86);
        left->pop_front();
    };
}

// The touch client's packet for a touch notification: the notification's lParam in
// the buffer, read with KELVORC_NOTIFIED_TOUCH_LENGTH; 8 bytes.
std::vector<BYTE> TakeTouchPacket(CRcDeviceManager& link, LPARAM notification) {
    std::vector<BYTE> packet(KELVORC_RECORD_SIZE, 0);
    const DWORD number = static_cast<DWORD>(notification);
    std::memcpy(packet.data(), &number, sizeof number);
    link.GetPacket(packet.data(), KELVORC_NOTIFIED_TOUCH_LENGTH, 0);
    packet.resize(KELVORC_PACKET_SIZE);
    return packet;
}

// A link of its own with one second-generation device, for the cases of a table.
struct SingleDeviceLink {
    SingleDeviceLink(CFakeTimeSource& time, LONG lastState, DWORD firmware = 0)
        : state(lastState), link(devices, time, state) {
        FakeDeviceState s;
        s.kind = kKindHid2;
        s.hwType = 7;
        s.firmware = firmware;
        s.interfaces = {L"hid"};
        device = devices.Add(RcFamily::Hid2, s);
    }
    int Init(const NotificationSink& client, UINT key) {
        return link.Init(client.Window(), NotificationSink::kMessage, key, 0, nullptr, 0);
    }

    CFakeDeviceSource devices;
    LONG state;
    CRcDeviceManager link;
    FakeState device;
};

// What the touch client takes for each touch notification waiting for it, in order.
std::vector<std::vector<BYTE>> TakeForEachTouchNotification(CRcDeviceManager& link, NotificationSink& client) {
    std::vector<std::vector<BYTE>> taken;
    for (const auto& message : client.Take())
        if (LOWORD(message.first) == 0x86) taken.push_back(TakeTouchPacket(link, message.second));
    return taken;
}

class RcPollTest : public ::testing::Test {
protected:
    FakeState AddDevice(RcFamily family, int kind, int hwType, DWORD firmware, const WCHAR* path) {
        FakeDeviceState s;
        s.kind = kind;
        s.hwType = hwType;
        s.firmware = firmware;
        s.interfaces = {path};
        return source.Add(family, s);
    }
    FakeState AddHid(const WCHAR* path = L"hid", DWORD firmware = 0x3CC00001) {
        return AddDevice(RcFamily::Hid2, kKindHid2, 7, firmware, path);
    }
    void Init(UINT key = KELVORC_TOUCH_CLIENT_KEY, int irMode = 0, int indexInWParam = 0) {
        ASSERT_EQ(KELVORC_INIT_OK,
                  manager.Init(sink.Window(), NotificationSink::kMessage, key, irMode, nullptr, indexInWParam));
    }
    void PollDeviceAt(int position, bool late) { PollOnce(manager, time, position, late); }

    CFakeDeviceSource source;
    CFakeTimeSource time;
    LONG state = 2;
    NotificationSink sink;
    CRcDeviceManager manager{source, time, state};
};

struct MachineCase {
    const char* name;
    int kind;
    int hwType;
    LONG stateBefore;
    bool late;
    std::vector<int> statuses;
    std::vector<WPARAM> codes;
    LONG stateAfter;
};

// One poll of the only (active) device per case.
TEST_F(RcPollTest, StateMachine) {
    const MachineCase cases[] = {
        // HID devices and pads of the second generation (no RF pad).
        {"fresh touch is announced by a release", kKindHid2, 7, 0, false, {0x86}, {4}, 4},
        {"touch after the release", kKindHid2, 7, 4, false, {0x86}, {0x86}, 0x86},
        {"idle tick after data", kKindHid2, 7, 0x86, false, {}, {2}, 2},
        {"idle tick keeps state 0", kKindHid2, 7, 0, false, {}, {2}, 0},
        {"release", kKindHid2, 7, 0, false, {4}, {4}, 4},
        {"reply", kKindHid2, 7, 4, false, {0xF9}, {0xF9}, 0xF9},
        {"failure after idle", kKindHid2, 7, 0, false, {-1}, {4, kFailedCode}, -1},
        {"device gone while alone", kKindHid2, 7, 0, false, {7}, {4, 7}, 7},
        {"late: gone while alone is silent", kKindHid2, 7, 4, true, {7}, {}, 7},
        {"late: touch on state 0", kKindHid2, 7, 0, true, {0x86}, {4}, 4},
        {"late: idle after data", kKindHid2, 7, 0x86, true, {}, {2}, 2},
        {"late: idle on idle", kKindHid2, 7, 2, true, {}, {2}, 2},
        {"late: touches are read to the end, silently", kKindHid2, 7, 4, true, {0x86, 0x86}, {}, 0x86},
        {"late: reply is told after reading again", kKindHid2, 7, 4, true, {0xF9}, {0xF9}, 0xF9},
        {"late: release after reading again", kKindHid2, 7, 0, true, {0xEE + 1, 4}, {4}, 4},
        {"late: pointer mode", kKindHid2, 7, 4, true, {0xB0}, {0xB0}, 0xB0},
        {"late: mode 3", kKindHid2, 7, 4, true, {8}, {8}, 8},
        // Older receiver.
        {"older: late stick is kept silently", kKindOldReceiver, 1, 2, true, {5}, {}, 5},
        {"older: late release after a stick", kKindOldReceiver, 1, 5, true, {4}, {4}, 4},
        {"older: late idle after a stick", kKindOldReceiver, 1, 5, true, {}, {4}, 4},
        {"older: press after a stick", kKindOldReceiver, 1, 5, false, {0}, {4}, 4},
        {"older: late press on state 0", kKindOldReceiver, 1, 0, true, {0}, {4}, 4},
        // RF pad (hardware type 3).
        {"rf: press on state 0", kKindPadReceiver, 3, 0, false, {0}, {4}, 4},
        {"rf: press after release", kKindPadReceiver, 3, 4, false, {0}, {0}, 0},
        {"rf: idle on state 0", kKindPadReceiver, 3, 0, false, {}, {2}, 0},
        {"rf: late pairing", kKindPadReceiver, 3, 0, true, {0xDF}, {4}, 4},
        {"rf: late press on a held key", kKindPadReceiver, 3, 4, true, {0}, {0}, 0},
        {"rf: late idle after a key", kKindPadReceiver, 3, 0, true, {}, {}, 0},
        {"rf: late idle on a held key", kKindPadReceiver, 3, 4, true, {}, {2}, 2},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeDeviceSource scripted;
        FakeDeviceState s;
        s.kind = c.kind;
        s.hwType = c.hwType;
        s.interfaces = {L"x"};
        s.statuses.assign(c.statuses.begin(), c.statuses.end());
        const RcFamily family = c.kind == kKindOldReceiver   ? RcFamily::OldReceiver
                                : c.kind == kKindPadReceiver ? RcFamily::PadReceiver
                                                             : RcFamily::Hid2;
        scripted.Add(family, s);
        LONG machineState = c.stateBefore;
        CRcDeviceManager m(scripted, time, machineState);
        ASSERT_EQ(KELVORC_INIT_OK,
                  m.Init(sink.Window(), NotificationSink::kMessage, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 0));
        CHWComBase* device = m.DeviceAt(0);
        device->m_lastPollTime = time.now - (c.late ? 500 : 1);
        const DWORD before = device->m_lastPollTime;
        for (int i = 0; i < 1000 && device->m_lastPollTime == before; ++i) m.PollCycle();
        EXPECT_EQ(c.codes, sink.Codes());
        EXPECT_EQ(c.stateAfter, machineState);
    }
}

TEST_F(RcPollTest, FirstPollOfEveryDeviceIsLate) {
    FakeState older = AddDevice(RcFamily::OldReceiver, kKindOldReceiver, 1, 7, L"");
    older->statuses = {5};
    Init();
    for (int i = 0; i < 10; ++i) manager.PollCycle();
    EXPECT_EQ(10, manager.Tick());
    EXPECT_TRUE(sink.Codes().empty());
    EXPECT_EQ(5, state);
}

TEST_F(RcPollTest, TouchPacketsOfSomeProductsNeedTheTouchKey) {
    // Display type 104: product 0x2C80.
    for (UINT key : {KELVORC_STANDARD_CLIENT_KEY, KELVORC_TOUCH_CLIENT_KEY}) {
        FakeState device = AddHid(L"t", 0x2C800001);
        Init(key);
        state = 4;
        device->statuses = {0x86};
        PollDeviceAt(0, false);
        const WPARAM expected = key == KELVORC_TOUCH_CLIENT_KEY ? 0x86 : 2;
        EXPECT_EQ(std::vector<WPARAM>{expected}, sink.Codes()) << std::hex << key;
    }
}

TEST_F(RcPollTest, OtherDevicesReachTheClientOnlyWithKeysAndTouches) {
    // The active device (kind 3) is due on even ticks only, the other one on every tick.
    FakeState first = AddDevice(RcFamily::Hid1, kKindHid1, 7, 0x3450, L"a");
    Init(KELVORC_TOUCH_CLIENT_KEY, 0, 1);
    FakeState second = AddHid(L"b");
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    ASSERT_EQ(2, manager.GetOpenedCount());
    manager.DeviceAt(0)->m_lastPollTime = time.now - 500;
    manager.DeviceAt(1)->m_lastPollTime = time.now - 1;
    state = 0x86;
    second->statuses = {4, 0x86};

    manager.PollCycle();  // tick 1: only the other device, whose release is not told
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_EQ(4, state);  // the state changes all the same

    manager.PollCycle();  // tick 2: the active device's idle tick, then the other's touch
    EXPECT_EQ((std::vector<WPARAM>{2, 0x10086}), sink.Codes());
}

TEST_F(RcPollTest, FailureCodeKeepsSixteenBitsWithTheIndex) {
    FakeState device = AddHid();
    Init(KELVORC_TOUCH_CLIENT_KEY, 0, 1);
    state = 4;
    device->statuses = {-1};
    PollDeviceAt(0, false);
    EXPECT_EQ(std::vector<WPARAM>{0xFFFF}, sink.Codes());
}

TEST_F(RcPollTest, PendingReleaseBecomesReleaseThenPressWithoutIndex) {
    FakeState device = AddHid();
    Init(KELVORC_TOUCH_CLIENT_KEY, 0, 1);
    state = 0x86;
    manager.DeviceAt(0)->m_pendingRelease = 1;
    time.waits.clear();
    PollDeviceAt(0, false);
    EXPECT_EQ((std::vector<WPARAM>{4, 0}), sink.Codes());
    EXPECT_EQ(std::vector<DWORD>{10}, time.waits);
    EXPECT_EQ(0, manager.DeviceAt(0)->m_pendingRelease);
    EXPECT_EQ(16, state);
}

// The client's callback runs once the poll has let its lock go: a client that reads
// its packet on another thread is not held up by the poll (nor the poll by it).
TEST_F(RcPollTest, TheClientCallbackRunsOutsideThePollsLock) {
    FakeState device = AddHid();
    static CRcDeviceManager* s_manager;
    static bool s_readInTime;
    s_manager = &manager;
    s_readInTime = false;
    ASSERT_EQ(KELVORC_INIT_OK, manager.InitPlugin(
                                   [](WPARAM code, LPARAM, LPARAM) WINAPI {
                                       if (code != 0x86) return;
                                       auto read = std::async(std::launch::async, [] {
                                           BYTE packet[KELVORC_PACKET_SIZE];
                                           s_manager->GetPacket(packet, KELVORC_PACKET_SIZE, -1);
                                       });
                                       s_readInTime = read.wait_for(std::chrono::seconds(2)) ==
                                                      std::future_status::ready;
                                   },
                                   KELVORC_TOUCH_CLIENT_KEY));
    state = 4;
    device->statuses = {0x86};
    PollDeviceAt(0, false);
    EXPECT_TRUE(s_readInTime);
}

TEST_F(RcPollTest, IrModeOneSilencesEveryNotification) {
    FakeState device = AddHid();
    Init(KELVORC_TOUCH_CLIENT_KEY, 1);
    state = 4;
    device->statuses = {0x86, 4, -1};
    for (int i = 0; i < 3; ++i) PollDeviceAt(0, false);
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_EQ(-1, state);
}

TEST_F(RcPollTest, SetAsideKeyPacketsAreToldWithTheirBytes) {
    FakeState device = AddHid();
    Init();
    state = 0;
    device->setAside = {{0x11, 0x22, 0x33, 0x44, 1, 0, 0, 0x82}, {0, 0, 0, 0, 0xB0, 0, 0, 0x8C}};
    PollDeviceAt(0, false);
    const auto messages = sink.Take();
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {4, 0}, {0x82, 0x44332211}, {0xB0, 0}, {0x8C, 0}, {2, 0}};
    EXPECT_EQ(expected, messages);
}

TEST_F(RcPollTest, KeyStatusIsToldWithTheCurrentPacket) {
    FakeState device = AddHid();
    Init();
    state = 0;
    device->statuses = {0x88};
    device->current = {0xA1, 0xB2, 0xC3, 0xD4, 1, 0, 0, 0x88};
    PollDeviceAt(0, false);
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {{4, 0}, {0x88, static_cast<LPARAM>(0xD4C3B2A1u)}};
    EXPECT_EQ(expected, sink.Take());
    EXPECT_EQ(4, state);
}

// A client that comes to its touch notifications late (its thread busy, its queue
// long) takes each notification's own sample, in order, though newer samples and the
// lift have replaced the device's packet meanwhile; the plain packet stays the newest.
TEST_F(RcPollTest, EachTouchNotificationKeepsItsOwnPacketForTheClient) {
    FakeState device = AddHid();
    Init();
    state = 4;
    const std::vector<BYTE> first = TouchSample(0x38), second = TouchSample(0x5C);
    HandOverOneAPoll(device, {first, second});
    PollDeviceAt(0, false);
    PollDeviceAt(0, false);
    device->current = kLift;  // handed over with no notification of its own yet
    const auto messages = sink.Take();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(0x86u, messages[0].first);
    EXPECT_EQ(0x86u, messages[1].first);

    std::vector<BYTE> plain(KELVORC_PACKET_SIZE);
    manager.GetPacket(plain.data(), KELVORC_PACKET_SIZE, 0);
    EXPECT_EQ(kLift, plain);
    EXPECT_EQ(first, TakeTouchPacket(manager, messages[0].second));
    EXPECT_EQ(second, TakeTouchPacket(manager, messages[1].second));
    // Taken already: a notification handled twice finds the current packet.
    EXPECT_EQ(kLift, TakeTouchPacket(manager, messages[1].second));
}

// More touch notifications wait than the link keeps packets for (the client's thread
// has not taken its messages for seconds): a notification whose packet went with the
// oldest gets the current packet, as a client without kept packets would, and every
// later one still gets its own.
TEST_F(RcPollTest, ATouchNotificationWhosePacketWentWithTheOldestGetsTheCurrentOne) {
    CRcDeviceManager link{source, time, state, 2};
    FakeState device = AddHid();
    ASSERT_EQ(KELVORC_INIT_OK,
              link.Init(sink.Window(), NotificationSink::kMessage, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 0));
    state = 4;
    const std::vector<std::vector<BYTE>> samples = {TouchSample(0x10), TouchSample(0x20), TouchSample(0x30),
                                                    TouchSample(0x40)};
    HandOverOneAPoll(device, samples);
    for (size_t i = 0; i < samples.size(); ++i) PollOnce(link, time, 0, false);
    device->current = kLift;
    const std::vector<std::vector<BYTE>> expected = {kLift, kLift, samples[2], samples[3]};
    EXPECT_EQ(expected, TakeForEachTouchNotification(link, sink));
}

// A touch notification that is not one of this link's, in the client's queue before
// the link's own: it gets the current packet, and takes none of the link's.
TEST_F(RcPollTest, ATouchNotificationNotTheLinksGetsTheCurrentPacket) {
    const struct {
        const char* name;
        std::function<void(NotificationSink&)> post;
    } cases[] = {
        {"posted by another program",
         [](NotificationSink& client) { PostMessageW(client.Window(), NotificationSink::kMessage, 0x86, 0); }},
        {"of the link before it was started again, never handled",
         [this](NotificationSink& client) {
             SingleDeviceLink earlier(time, 4);
             ASSERT_EQ(KELVORC_INIT_OK, earlier.Init(client, KELVORC_TOUCH_CLIENT_KEY));
             HandOverOneAPoll(earlier.device, {TouchSample(0x77)});
             PollOnce(earlier.link, time, 0, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationSink client;
        SingleDeviceLink own(time, 4);
        c.post(client);
        ASSERT_EQ(KELVORC_INIT_OK, own.Init(client, KELVORC_TOUCH_CLIENT_KEY));
        const std::vector<BYTE> first = TouchSample(0x10), second = TouchSample(0x20);
        HandOverOneAPoll(own.device, {first, second});
        PollOnce(own.link, time, 0, false);
        PollOnce(own.link, time, 0, false);
        own.device->current = kLift;
        const std::vector<std::vector<BYTE>> expected = {kLift, first, second};
        EXPECT_EQ(expected, TakeForEachTouchNotification(own.link, client));
    }
}

// A poll that comes after several touch samples queued (the timer's thread held up
// for a few ticks) tells every one, oldest first, each with its own sample, before the
// newest: the client sees the stroke whole. A late poll still reads them unreported,
// and a product that needs the touch key hears of none without it.
TEST_F(RcPollTest, TouchSamplesQueuedBeforeAPollAreEachToldWithTheirOwnPacket) {
    const std::vector<BYTE> first = TouchSample(0x10), second = TouchSample(0x20), newest = TouchSample(0x30);
    const struct {
        const char* name;
        bool late;
        UINT key;
        std::vector<WPARAM> codes;
        std::vector<std::vector<BYTE>> packets;  // taken for the touch notifications
    } cases[] = {
        {"on time", false, KELVORC_TOUCH_CLIENT_KEY, {0x86, 0x86, 0x86}, {first, second, newest}},
        {"late", true, KELVORC_TOUCH_CLIENT_KEY, {}, {}},
        {"without the touch key", false, KELVORC_STANDARD_CLIENT_KEY, {2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationSink client;
        SingleDeviceLink own(time, 0x86, 0x2C800001);  // a product whose touches need the touch key
        ASSERT_EQ(KELVORC_INIT_OK, own.Init(client, c.key));
        own.device->setAside = {first, second};
        own.device->statuses = {0x86};
        own.device->current = newest;
        PollOnce(own.link, time, 0, c.late);
        std::vector<WPARAM> codes;
        std::vector<std::vector<BYTE>> packets;
        for (const auto& message : client.Take()) {
            codes.push_back(message.first);
            if (message.first == 0x86) packets.push_back(TakeTouchPacket(own.link, message.second));
        }
        EXPECT_EQ(c.codes, codes);
        EXPECT_EQ(c.packets, packets);
    }
}

// A client without the touch key gets what the library has always given it: one
// notification with lParam 0 for a poll's touch, whatever it set aside, and the
// current packet at every length but the reply's (247 too), as many bytes as asked
// for, up to a record's 100.
TEST_F(RcPollTest, AClientWithoutTheTouchKeyIsToldEachPollsTouchOnceAndReadsTheCurrentPacket) {
    FakeState device = AddHid();  // a product whose touches reach every client
    Init(KELVORC_STANDARD_CLIENT_KEY);
    state = 0x86;
    device->setAside = {TouchSample(0x10), TouchSample(0x20)};
    device->statuses = {0x86};
    std::vector<BYTE> record(KELVORC_RECORD_SIZE);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<BYTE>(0x30 + i);
    device->current = record;
    PollDeviceAt(0, false);
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{0x86, 0}}), sink.Take());
    for (int length : {KELVORC_PACKET_SIZE, KELVORC_NOTIFIED_TOUCH_LENGTH, KELVORC_RECORD_SIZE}) {
        std::vector<BYTE> buffer(KELVORC_NOTIFIED_TOUCH_LENGTH, 0xCC);
        EXPECT_EQ(1, manager.GetPacket(buffer.data(), length, 0));
        std::vector<BYTE> expected(buffer.size(), 0xCC);
        std::copy_n(record.begin(), std::min(length, KELVORC_RECORD_SIZE), expected.begin());
        EXPECT_EQ(expected, buffer) << "length " << length;
    }
}

// Within a touch, the touch client hears of polls that found no sample only once it
// is known what they were: nothing, when the touch's samples follow them (they came
// late, and the touch goes on whole); all at once on the eighth, a lift, so that the
// touch ends on the poll it always ended on; before any other news, in their order.
// Without the touch key, and before any touch, each poll is told as it comes.
TEST_F(RcPollTest, PollsWithoutASampleWithinATouchAreToldOnlyOnceTheirEndIsKnown) {
    const WPARAM T = 0x86, N = 2, R = 0xF9;
    const auto idle = [](int polls) { return std::vector<int>(static_cast<size_t>(polls), 2); };
    const auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        const char* name;
        UINT key;
        std::vector<int> polls;  // each poll's status
        std::vector<WPARAM> told;
    } cases[] = {
        {"a pause of three polls", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(3), {0x86}}), {T, T}},
        {"a pause of seven polls", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(7), {0x86}}), {T, T}},
        {"two pauses", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(6), {0x86}, idle(6), {0x86}}), {T, T, T}},
        {"a lift", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(8)}), {T, N, N, N, N, N, N, N, N}},
        {"a lift, then each poll as it comes", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(10)}),
         {T, N, N, N, N, N, N, N, N, N, N}},
        {"a touch after a lift", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(9), {0x86}}),
         {T, N, N, N, N, N, N, N, N, N, T}},
        {"a reply within a pause", KELVORC_TOUCH_CLIENT_KEY, join({{0x86}, idle(2), {0xF9}, idle(3), {0x86}}),
         {T, N, N, R, T}},
        {"no touch yet", KELVORC_TOUCH_CLIENT_KEY, idle(3), {N, N, N}},
        {"without the touch key", KELVORC_STANDARD_CLIENT_KEY, join({{0x86}, idle(3), {0x86}}), {T, N, N, N, T}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationSink client;
        SingleDeviceLink own(time, 4, 0x3CC00001);
        ASSERT_EQ(KELVORC_INIT_OK, own.Init(client, c.key));
        for (const int status : c.polls) {
            own.device->statuses = {status};
            PollOnce(own.link, time, 0, false);
        }
        EXPECT_EQ(c.told, client.Codes());
    }
}

TEST_F(RcPollTest, RfPadPushesPressesSetAsideWhileAKeyIsHeld) {
    FakeState pad = AddDevice(RcFamily::PadReceiver, kKindPadReceiver, 3, 90, L"");
    Init();
    state = 4;
    pad->setAside = {{1, 2, 3, 4, 1, 0, 0, 0x11}, {1, 2, 3, 4, 2, 0, 0, 0x12}};
    PollDeviceAt(0, false);
    ASSERT_EQ(1u, pad->pushed.size());
    EXPECT_EQ(0x11, pad->pushed[0][7]);
    // The pushed press (0), the release that follows it (4), then the idle poll.
    EXPECT_EQ((std::vector<WPARAM>{0, 4, 2}), sink.Codes());
}

TEST_F(RcPollTest, ScheduleByKindTickAndKey) {
    const struct {
        RcFamily family;
        int kind, hwType;
        UINT key;
        int modulus;  // due on ticks divisible by it
    } cases[] = {
        {RcFamily::OldReceiver, kKindOldReceiver, 1, KELVORC_TOUCH_CLIENT_KEY, 10},
        {RcFamily::PadReceiver, kKindPadReceiver, 3, KELVORC_TOUCH_CLIENT_KEY, 2},
        {RcFamily::PadReceiver, kKindPadReceiver, 2, KELVORC_TOUCH_CLIENT_KEY, 3},
        {RcFamily::Hid1, kKindHid1, 7, KELVORC_TOUCH_CLIENT_KEY, 2},
        {RcFamily::Hid1, kKindHid1Coded, 7, KELVORC_TOUCH_CLIENT_KEY, 1},
        {RcFamily::Hid1, kKindHid1Coded, 7, KELVORC_STANDARD_CLIENT_KEY, 2},
        {RcFamily::Hid2, kKindHid2, 7, KELVORC_TOUCH_CLIENT_KEY, 1},
        {RcFamily::Hid2, kKindHid2, 7, KELVORC_STANDARD_CLIENT_KEY, 2},
    };
    for (const auto& c : cases) {
        CFakeDeviceSource scripted;
        FakeDeviceState s;
        s.kind = c.kind;
        s.hwType = c.hwType;
        s.interfaces = {L"x"};
        scripted.Add(c.family, s);
        CRcDeviceManager m(scripted, time, state);
        ASSERT_EQ(KELVORC_INIT_OK, m.Init(nullptr, 0, c.key, 0, nullptr, 0));
        std::vector<int> ticks;
        for (int i = 0; i < 1000; ++i) {
            const DWORD before = m.DeviceAt(0)->m_lastPollTime;
            time.now += 1;
            m.PollCycle();
            if (m.DeviceAt(0)->m_lastPollTime != before) ticks.push_back(m.Tick());
        }
        // The tick after 999 is 0, and every kind is due then.
        EXPECT_EQ(0, m.Tick());
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(0, ticks.back()) << "kind " << c.kind;
        EXPECT_EQ(static_cast<size_t>((999 / c.modulus) + 1), ticks.size()) << "kind " << c.kind;
        for (int t : ticks) EXPECT_EQ(0, t % c.modulus) << "kind " << c.kind;
    }
}

TEST_F(RcPollTest, GoneDeviceIsClosedAndTheActiveOneMoves) {
    FakeState a = AddHid(L"a");
    Init();
    FakeState b = AddHid(L"b");
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    state = 0;
    a->statuses = {7};
    PollDeviceAt(0, false);
    EXPECT_EQ(1, a->closeCount);
    EXPECT_EQ(1, manager.ActiveIndex());
    EXPECT_EQ(manager.DeviceAt(1), manager.Active());
    EXPECT_EQ(2, manager.GetOpenedCount());  // still listed until a removal code
    // No notification for the loss; device 1, now active, was polled in the same cycle.
    for (WPARAM code : sink.Codes()) EXPECT_NE(7u, code);
}

TEST_F(RcPollTest, WithoutActiveDeviceThePositionOfTheActiveIndexIsSkipped) {
    FakeState a = AddHid(L"a");
    Init();
    FakeState b = AddHid(L"b");
    FakeState c = AddHid(L"c");
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_ARRIVAL);
    manager.SetActiveDevice(L"b");
    b->opened = false;
    manager.RefreshOnDeviceChange(KELVORC_CHANGE_HID_REMOVAL);
    ASSERT_EQ(nullptr, manager.Active());
    ASSERT_EQ(1, manager.ActiveIndex());

    // Device c now stands at position 1 and is never polled; a at 0 is.
    for (int i = 0; i < 10; ++i) {
        time.now += 1;
        manager.PollCycle();
    }
    EXPECT_EQ(0u, manager.DeviceAt(1)->m_lastPollTime);
    EXPECT_NE(0u, manager.DeviceAt(0)->m_lastPollTime);
}

}  // namespace
