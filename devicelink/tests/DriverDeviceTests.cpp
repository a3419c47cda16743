// The driver receivers against the stand-in of the maker's kernel driver: which
// receiver a driver is, the device name by edition, firmware words, records with
// stick patterns, pad packets and the pad's reopening.
#include <gtest/gtest.h>

#include <cstring>

#include "HWComOld.h"
#include "HWComPad.h"
#include "KelvoDriver.h"
#include "devicesim/DeviceSim.h"

namespace {

using devicesim::Bytes;
using devicesim::KelvoDriverSim;

// The edition value "SE" under HKLM "SOFTWARE\OSTREL\Kelvo" for one test; removed after.
class Edition {
public:
    explicit Edition(DWORD value) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\OSTREL\\Kelvo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                        nullptr);
        RegSetValueExW(m_key, L"SE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    // Takes away the value only; the key itself stays in the registry.
    ~Edition() {
        RegDeleteValueW(m_key, L"SE");
        RegCloseKey(m_key);
    }

private:
    HKEY m_key = nullptr;
};

struct DriverDeviceTest : ::testing::Test {
    KelvoDriverSim kelvo;
    std::string error;
    // A failed ASSERT here leaves only this helper, not the test that called it.
    void SetMode(KelvoDriverSim::Mode mode, uint32_t names = KelvoDriverSim::PlainName) {
        ASSERT_TRUE(kelvo.SetMode(mode, names, &error)) << error;
    }
    // Calls come back in the order the driver got them. The tests below count openings with code
    // 0.
    std::vector<KelvoDriverSim::Call> CallsOf(uint32_t code) {
        std::vector<KelvoDriverSim::Call> calls;
        for (const auto& call : kelvo.Calls())
            if (call.code == code) calls.push_back(call);
        return calls;
    }
};

// Both receivers try every mode, the pad while the older one is still in scope, so each must tell
// its own driver from the other's. A refusing driver is reported as access denied by both, not as
// absent.
TEST_F(DriverDeviceTest, EachModeOpensOnlyItsReceiver) {
    const struct {
        KelvoDriverSim::Mode mode;
        int older, pad;
    } cases[] = {
        {KelvoDriverSim::Absent, kOpenNotPresent, kOpenNotPresent},
        {KelvoDriverSim::Refusing, kOpenAccessDenied, kOpenAccessDenied},
        {KelvoDriverSim::OlderReceiver, kOpened, kOpenNotPresent},
        {KelvoDriverSim::PadReceiver, kOpenNotPresent, kOpened},
    };
    for (const auto& c : cases) {
        SetMode(c.mode);
        // Queued before either receiver opens, so that the pad finds a packet with its firmware
        // (byte 6 = 33) when its turn comes.
        if (c.mode == KelvoDriverSim::PadReceiver) kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 33, 0xE5});
        CHWComOld older;
        EXPECT_EQ(c.older, older.Open(0)) << "mode " << c.mode;
        EXPECT_EQ(c.older == kOpened, older.IsOpened() != FALSE);
        CHWComPad pad;
        EXPECT_EQ(c.pad, pad.Open(0)) << "mode " << c.mode;
        EXPECT_EQ(c.pad == kOpened ? kKindPadReceiver : kKindNone, pad.m_kind);
    }
}

// The driver is here under the Va name alone, so a receiver that asks for the plain name finds
// nothing. Edition 106 selects the Va name; 105 stands for any other value and keeps the plain
// one.
TEST_F(DriverDeviceTest, EditionVaUsesItsOwnDeviceName) {
    SetMode(KelvoDriverSim::OlderReceiver, KelvoDriverSim::VaName);
    {
        CHWComOld older;
        EXPECT_EQ(kOpenNotPresent, older.Open(0));  // no edition value: the plain name
    }
    for (DWORD edition : {105u, 106u}) {
        // Declared before the receiver, so the value is in place when Open runs and goes only
        // after the receiver is destroyed.
        Edition value(edition);
        CHWComOld older;
        EXPECT_EQ(edition == 106 ? kOpened : kOpenNotPresent, older.Open(0)) << edition;
    }
    for (const auto& call : kelvo.Calls()) EXPECT_EQ(static_cast<uint32_t>(KelvoDriverSim::VaName), call.name);
}

// Follows the status codes of ReadStatus: 2 for an empty record, 0 for an ordinary one, 5 for
// stick patterns, 4 and 7 for records whose first two bytes are both 4 or both 7.
TEST_F(DriverDeviceTest, OlderReceiverReportsRecordsSticksAndFirmware) {
    SetMode(KelvoDriverSim::OlderReceiver);
    kelvo.SetFirmwareWord(33);
    CHWComOld older;
    ASSERT_EQ(kOpened, older.Open(0));
    EXPECT_EQ(33u, older.GetFirmwareVer());
    EXPECT_EQ(2, older.ReadStatus());  // nothing queued: the empty record

    // Of several waiting records only the newest counts.
    Bytes first(100, 0), second(100, 0);
    first[0] = 0x10, second[0] = 0x20;
    kelvo.QueueRecord(first);
    kelvo.QueueRecord(second);
    EXPECT_EQ(0, older.ReadStatus());
    BYTE packet[8];
    older.GetPacket(packet, 8);
    EXPECT_EQ(0x20, packet[0]);

    // Stick patterns at offsets 0 and 24.
    const Bytes up = {2, 3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 7};
    const Bytes right = {2, 3, 0, 1, 0, 1, 0, 3, 0, 1, 0, 7};
    Bytes sticks(100, 0);
    std::copy(up.begin(), up.end(), sticks.begin());
    // Patterns are 12 bytes long, so offset 24 is the third place and the second, at 12, stays
    // empty.
    std::copy(right.begin(), right.end(), sticks.begin() + 24);
    kelvo.QueueRecord(sticks);
    EXPECT_EQ(5, older.ReadStatus());
    BYTE record[100];
    // The record itself keeps the first pattern, and the further places come out one for each
    // call. The empty second place is given as zeros rather than skipped, so "right" comes with
    // the second call; the third call finds nothing and returns 0.
    ASSERT_EQ(1, older.GetMoreStickPacket(record));
    EXPECT_EQ(Bytes(100, 0), Bytes(record, record + 100));
    ASSERT_EQ(1, older.GetMoreStickPacket(record));
    EXPECT_EQ(right, Bytes(record, record + 12));
    EXPECT_EQ(0, older.GetMoreStickPacket(record));

    Bytes released(100, 0);
    released[0] = released[1] = 4;
    kelvo.QueueRecord(released);
    EXPECT_EQ(4, older.ReadStatus());
    Bytes gone(100, 0);
    gone[0] = gone[1] = 7;
    kelvo.QueueRecord(gone);
    EXPECT_EQ(7, older.ReadStatus());

    // Set 112 is sent to the driver as 1 and set 113 as 0, each after the byte 0xA0.
    older.ChangeKelvoRCSet(112);
    older.ChangeKelvoRCSet(113);
    const auto sets = CallsOf(kelvo_driver::kSelectRemoteSet);
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(Bytes({0xA0, 1}), sets[0].input);
    EXPECT_EQ(Bytes({0xA0, 0}), sets[1].input);
}

TEST_F(DriverDeviceTest, PadReceiverLearnsItsFirmwareAndDecodesKeys) {
    SetMode(KelvoDriverSim::PadReceiver);
    // The opening read, then the first packet of the firmware wait: byte 6 = 33.
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 0, 0xF0});
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 33, 0xE5});
    CHWComPad pad;
    ASSERT_EQ(kOpened, pad.Open(0));
    // The firmware word is not byte 6 itself: 33 gives 35. That matters for the type, as 35 is the
    // first word of a type 2 range while 34 is still type 1.
    EXPECT_EQ(35u, pad.GetFirmwareVer());
    EXPECT_EQ(2, pad.GetHWType());
    EXPECT_EQ(1u, CallsOf(kelvo_driver::kAfterFirmware).size());

    // Decoding leaves the first four bytes and the last as they came and turns byte 4 from 0 into
    // 1.
    kelvo.QueuePacket({0x28, 0x81, 0x15, 0xB7, 0, 0, 0, 1});
    EXPECT_EQ(0, pad.ReadStatus());
    BYTE packet[8];
    pad.GetPacket(packet, 8);
    EXPECT_EQ(Bytes({0x28, 0x81, 0x15, 0xB7, 1, 0, 0, 1}), Bytes(packet, packet + 8));

    // The three arguments lead an eight-byte input that is filled with zeros and ends in 0x20.
    EXPECT_EQ(1, pad.SetRFID(2, 0x12, 0x34));
    const auto ids = CallsOf(kelvo_driver::kSetRfId);
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(Bytes({2, 0x12, 0x34, 0, 0, 0, 0, 0x20}), ids[0].input);
}

TEST_F(DriverDeviceTest, SilentPadIsReopenedAndReadsItsFirmwareAgain) {
    SetMode(KelvoDriverSim::PadReceiver);
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 0, 0xF0});
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 40, 0xE5});
    CHWComPad pad;
    ASSERT_EQ(kOpened, pad.Open(0));
    EXPECT_EQ(42u, pad.GetFirmwareVer());
    // The count so far is the base for the checks below, which look only at openings added after
    // it.
    const size_t opens = CallsOf(0).size();

    // The queue is empty now, so each of these reads is a silent fill; ten of them must not reopen
    // the pad.
    for (int i = 0; i < 10; ++i) pad.ReadStatus();
    EXPECT_EQ(opens, CallsOf(0).size());
    // The eleventh silent fill reopens it (the fill's read, the opening read); its
    // firmware comes from its first packet again.
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 0, 0xF0});
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 0, 0xF0});
    kelvo.QueuePacket({0, 0, 0, 0, 0, 0, 3, 0xE5});
    pad.ReadStatus();
    EXPECT_EQ(opens + 1, CallsOf(0).size());
    // Byte 6 = 3 gives word 5 and hardware type 1. The 42 of the first opening must not outlive
    // the reopening.
    EXPECT_EQ(5u, pad.GetFirmwareVer());
    EXPECT_EQ(1, pad.GetHWType());
}

}  // namespace
