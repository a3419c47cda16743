// Pad packet decoding: raw packets in, statuses, current packets and set-aside
// records out, through a receiver fed by the test.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedPad.h"

namespace {

using Bytes = std::vector<BYTE>;

// One poll: the packets that arrive before it, the status it reports and, when
// given, the first bytes of the current packet afterwards.
struct Poll {
    std::vector<Bytes> packets;
    int status;
    Bytes current;
};

// A run of polls with nothing new, all reporting `status` except the last.
std::vector<Poll> Silent(int count, int status = 2) { return std::vector<Poll>(static_cast<size_t>(count), Poll{{}, status, {}}); }

std::vector<Poll> Then(std::vector<Poll> a, const std::vector<Poll>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void RunPolls(ScriptedPad& pad, const std::vector<Poll>& polls) {
    for (size_t i = 0; i < polls.size(); ++i) {
        for (const Bytes& packet : polls[i].packets) pad.Feed(packet);
        EXPECT_EQ(polls[i].status, pad.ReadStatus()) << "poll " << i;
        if (!polls[i].current.empty()) {
            const Bytes current = pad.Current();
            EXPECT_EQ(polls[i].current, Bytes(current.begin(), current.begin() + static_cast<long>(polls[i].current.size())))
                << "poll " << i;
        }
    }
}

const Bytes kKeyA = {0x28, 0x81, 0x15, 0xB7, 0, 0, 0, 1};  // a press of the first family
const Bytes kKeyB = {0x2B, 0xB7, 0x15, 0xB7, 0, 0, 0, 1};
const Bytes kReleaseA = {0x28, 0x81, 0x55, 0xB7, 2};

TEST(PadDecoder, RemoteKeyOfType7TappedOnceIsReleasedAfter30IdleCycles) {
    ScriptedPad pad;
    pad.Start(7);
    // The fill that brings the press already counts one idle cycle (its empty tag).
    RunPolls(pad, Then(Then({{{kKeyA}, 0, {0x28, 0x81, 0x15, 0xB7, 1}}}, Silent(28)), {{{}, 4, kReleaseA}}));
    RunPolls(pad, Silent(50));  // nothing more once released
}

TEST(PadDecoder, RemoteKeyOfType7HeldIsReleasedAfter15IdleCycles) {
    ScriptedPad pad;
    pad.Start(7);
    // Repeats of the held code queue nothing.
    RunPolls(pad, Then(Then({{{kKeyA}, 0, {}}, {{kKeyA}, 2, {}}, {{kKeyA, kKeyA}, 2, {}}}, Silent(13)),
                       {{{}, 4, kReleaseA}}));
}

TEST(PadDecoder, AnotherKeyReleasesTheHeldOneFirst) {
    ScriptedPad pad;
    pad.Start(7);
    RunPolls(pad, {{{kKeyA}, 0, {}},
                   {{kKeyB}, 4, kReleaseA},                          // B only releases A
                   {{kKeyB}, 0, {0x2B, 0xB7, 0x15, 0xB7, 1}}});      // B's next packet presses it
}

TEST(PadDecoder, ReleaseFormsAndOddCodes) {
    ScriptedPad pad;
    pad.Start(2);
    RunPolls(pad, {{{kKeyA}, 0, {}},
                   {{{0x2B, 0xB7, 0x55, 0xB7, 0, 0, 0, 1}}, 2, {}},  // the release of another key: ignored
                   {{{0x28, 0x81, 0x55, 0xB7, 0, 0, 0, 1}}, 4, kReleaseA},
                   // 29 A3 95 B7 is taken as 29 A2 95 B7, released by 29 A3 D5 B7.
                   {{{0x29, 0xA3, 0x95, 0xB7, 0, 0, 0, 1}}, 0, {0x29, 0xA2, 0x95, 0xB7, 1}},
                   {{{0x29, 0xA3, 0xD5, 0xB7, 0, 0, 0, 1}}, 4, {0x29, 0xA3, 0xD5, 0xB7, 2}},
                   // A code of no family: queued as it is (class 0, status 9), holding nothing.
                   {{{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 1}}, 9, {0x11, 0x22, 0x33, 0x44, 0}},
                   // A sequence byte outside the window is ignored.
                   {{{0x28, 0x81, 0x15, 0xB7, 0, 0, 0, 2}}, 2, {}}});
}

TEST(PadDecoder, KeyClassification) {
    const struct {
        Bytes code;
        int keyClass;
    } cases[] = {
        {{0x27, 0x81, 0x15, 0xB7}, 1}, {{0x27, 0x8D, 0x15, 0xB7}, 1}, {{0x27, 0x8E, 0x15, 0xB7}, 0},
        {{0x27, 0x81, 0x55, 0xB7}, 0},  // the 0x27 keys have no release form
        {{0x28, 0x81, 0x15, 0xB7}, 1}, {{0x28, 0x81, 0x55, 0xB7}, 2}, {{0x2B, 0xB7, 0x15, 0xB7}, 1},
        {{0x2B, 0xB7, 0xD5, 0xB7}, 2}, {{0x30, 0x81, 0x15, 0xC7}, 1}, {{0x33, 0xB7, 0xD5, 0xC7}, 2},
        {{0x28, 0x80, 0x15, 0xB7}, 0},
        {{0x29, 0xA2, 0x95, 0xB7}, 1}, {{0x2B, 0xA3, 0x85, 0xB7}, 1}, {{0x29, 0xA3, 0x95, 0xB7}, 1},
        // Second family: 68 xx x1 B7 (masked) with three parity conditions.
        {{0x68, 0x82, 0x81, 0xB7}, 3}, {{0x68, 0x84, 0x81, 0xB7}, 3}, {{0x68, 0x83, 0x01, 0xB7}, 3},
        {{0x69, 0x82, 0x81, 0xB7}, 0}, {{0x68, 0x86, 0x81, 0xB7}, 0}, {{0x68, 0x82, 0x01, 0xB7}, 0},
        {{0x68, 0x82, 0x82, 0xB7}, 0},
        {{0x00, 0x00, 0x00, 0x00}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.keyClass, ClassifyKeyCode(c.code.data()))
            << std::hex << int(c.code[0]) << " " << int(c.code[1]) << " " << int(c.code[2]) << " " << int(c.code[3]);
}

TEST(PadDecoder, PointerModeStopsWithAZeroCodeAfterTenIdleCycles) {
    ScriptedPad pad;
    pad.Start(8);
    RunPolls(pad, Then(Then({{{{0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0xBE}}, 0xBE, {0x01, 0x02, 0x03, 0x04, 0xBE}},
                             {{{0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0xBE}}, 2, {}}},  // the same code: nothing
                            Silent(8)),
                       {{{}, 0xB0, {0, 0, 0, 0, 0xB0}}}));
    // A tag 0xAE with top bits 000 is a pointer packet too, 001 a toggled event.
    RunPolls(pad, {{{{0x05, 0, 0, 0, 0, 0, 0, 0xAE}}, 0xBE, {0x05, 0, 0, 0, 0xBE}},
                   {{{0x25, 0, 0, 0, 0, 0, 0, 0xAE}}, 0xCE, {0x25, 0, 0, 0, 0, 0, 0, 0xCE}}});
}

TEST(PadDecoder, ToggledPressOfTheHeldKeyAsksForARelease) {
    ScriptedPad pad;
    pad.Start(5, 42);
    RunPolls(pad, {{{{0x81, 0x00, 0x10, 0x05, 0, 0, 0, 0xAE}}, 0, {0x81, 0x00, 0x90, 0x05, 1}},
                   {{{0x81, 0x00, 0x10, 0x05, 0, 0, 0, 0xAE}}, 2, {}}});
    EXPECT_EQ(0, pad.m_pendingRelease);
    // The remote flips byte 2 for a new press of the same key.
    RunPolls(pad, {{{{0x81, 0x00, 0x90, 0x05, 0, 0, 0, 0xAE}}, 2, {}}});
    EXPECT_EQ(1, pad.m_pendingRelease);
    // Another key releases the held code.
    RunPolls(pad, {{{{0x82, 0x00, 0x10, 0x05, 0, 0, 0, 0xAE}}, 4, {0x81, 0x00, 0x90, 0x05, 2}}});
}

TEST(PadDecoder, NecFramesPressRepeatAndRelease) {
    ScriptedPad pad;
    pad.Start(6, 30);
    const Bytes frame = {0x00, 0xFF, 0x10, 0xEF, 0, 0, 0, 0xAC};
    const Bytes repeat = {0x00, 0xFF, 0xFF, 0x00, 0, 0, 0, 0xAC};
    const Bytes idle = {0, 0, 0, 0, 0, 0, 0, 0xFF};
    std::vector<Poll> polls = {{{frame}, 0, {0x00, 0xFF, 0x10, 0xEF, 1}}, {{repeat}, 2, {}}};
    for (int i = 0; i < 14; ++i) polls.push_back({{idle}, 2, {}});
    polls.push_back({{idle}, 4, {0x00, 0xFF, 0x10, 0xEF, 2}});
    RunPolls(pad, polls);
    // An invalid frame is an idle cycle; a frame of the other tag is ignored here.
    RunPolls(pad, {{{{0x00, 0xFE, 0x10, 0xEF, 0, 0, 0, 0xAC}}, 2, {}},
                   {{{0x00, 0xFF, 0x10, 0xEF, 0, 0, 0, 0xBC}}, 2, {}}});

    ScriptedPad type9;
    type9.Start(9, 28);
    // Type 9 checks only bytes 2 and 3.
    RunPolls(type9, {{{{0x12, 0x34, 0x10, 0xEF, 0, 0, 0, 0xBC}}, 0, {0x12, 0x34, 0x10, 0xEF, 1}},
                     {{{0x12, 0x34, 0x20, 0xDF, 0, 0, 0, 0xBC}}, 4, {0x12, 0x34, 0x10, 0xEF, 2}}});
}

TEST(PadDecoder, RfPadNeedsPairingAndSettlesBeforeKeys) {
    ScriptedPad pad;
    pad.Start(3, 90);
    auto rf = [](BYTE b0, BYTE b2) { return Bytes{b0, 0x44, b2, static_cast<BYTE>(b0 ^ 0x44 ^ b2), 0, 0, 0, 0xAF}; };
    RunPolls(pad, {{{rf(0x10, 0x31)}, 2, {}}});  // not paired: idle
    pad.m_rfPairing = 1;
    std::vector<Bytes> settling(51, rf(0x10, 0x31));
    RunPolls(pad, {{settling, 2, {}}});
    EXPECT_EQ(1, pad.m_rfReady);
    RunPolls(pad, {{{rf(0x10, 0x31)}, 0, {0x10, 0x44, 0x31, 0x65, 1}}});
    EXPECT_EQ(1, pad.m_lastRfMode);  // 0x31 > 48
    // 0x4A is sent as 0x1A; a checksum error keeps a held key.
    RunPolls(pad, {{{Bytes{0x10, 0x44, 0x4A, 0x00, 0, 0, 0, 0xAF}}, 2, {}}});
    RunPolls(pad, {{{rf(0x11, 0x4A)}, 4, {0x10, 0x44, 0x31, 0x65, 2}}});
    RunPolls(pad, {{{rf(0x11, 0x4A)}, 0, {0x11, 0x44, 0x1A, 0xE5, 1}}});
    EXPECT_EQ(1, pad.m_lastRfMode);
    // A pairing request (0xDF) behind other records wins while unpaired.
    pad.m_rfPairing = 0;
    RunPolls(pad, {{{Bytes{1, 0, 0, 0, 1, 0, 0, 0xBF}, Bytes{2, 0, 0, 0, 0, 0, 0, 0xDF}, Bytes{3, 0, 0, 0, 0, 0, 0, 0xBF}},
                    0xDF, {2}}});
    EXPECT_EQ(1, pad.m_rfPairing);
    EXPECT_EQ(0, pad.m_rfReady);
    // What was taken before the request waits in the set-aside list; what came after is gone.
    BYTE aside[8];
    ASSERT_EQ(1, pad.GetDeletedPacket(aside, 8));
    EXPECT_EQ(1, aside[0]);
    EXPECT_EQ(0, pad.GetDeletedPacket(aside, 8));
}

TEST(PadDecoder, StatusOfATaggedPacketByHardwareType) {
    const struct {
        int hwType;
        Bytes packet;
        int status;
        bool reply;
    } cases[] = {
        {7, {1, 2, 3, 4, 0, 0, 0, 0xF9}, 0xF9, true},
        {2, {1, 2, 3, 4, 0, 0, 0, 0xF8}, 0xF8, false},
        {5, {1, 2, 3, 4, 0, 0, 0, 0xF9}, 9, false},   // replies are nothing special here
        {8, {1, 2, 3, 4, 3, 0, 0, 0xF8}, 8, false},   // mode byte 3
        {7, {1, 2, 3, 4, 0, 0, 0, 0x86}, 0x86, false},
        {7, {1, 2, 3, 4, 0, 0, 0, 0xDD}, 0xDD, false},
        {3, {1, 2, 3, 4, 0, 0, 0, 0xBF}, 0xBF, false},
        {3, {1, 2, 3, 4, 2, 0, 0, 0xEE}, 4, false},
        {6, {1, 2, 3, 4, 0, 0, 0, 0xEE}, 0xEE, false},
        {9, {1, 2, 3, 4, 1, 0, 0, 0x86}, 0, false},
        {0, {1, 2, 3, 4, 0, 0, 0, 0x86}, 2, false},   // no hardware type: nothing queued
        {1, {1, 2, 3, 4, 0, 0, 0, 0x86}, 2, false},
    };
    for (const auto& c : cases) {
        ScriptedPad pad;
        pad.Start(c.hwType, 40);
        pad.Feed(c.packet);
        EXPECT_EQ(c.status, pad.ReadStatus()) << "type " << c.hwType << " tag " << std::hex << int(c.packet[7]);
        EXPECT_EQ(c.reply ? 1u : 0u, pad.m_replies.size()) << "type " << c.hwType;
    }
}

TEST(PadDecoder, OnlyTheNewestRecordIsReportedAndTheOthersAreSetAside) {
    ScriptedPad pad;
    pad.Start(2, 40);
    for (BYTE i = 1; i <= 3; ++i) pad.Feed({i, 0, 0, 0, 0, 0, 0, 0x86});
    EXPECT_EQ(0x86, pad.ReadStatus());
    EXPECT_EQ(3, pad.Current()[0]);
    BYTE packet[8];
    ASSERT_EQ(1, pad.GetDeletedPacket(packet, 8));
    EXPECT_EQ(1, packet[0]);
    ASSERT_EQ(1, pad.GetDeletedPacket(packet, 8));
    EXPECT_EQ(2, packet[0]);
    EXPECT_EQ(0, pad.GetDeletedPacket(packet, 8));
    // The next status read empties the set-aside list first.
    for (BYTE i = 4; i <= 5; ++i) pad.Feed({i, 0, 0, 0, 0, 0, 0, 0x86});
    pad.ReadStatus();
    pad.Feed({6, 0, 0, 0, 0, 0, 0, 0x86});
    pad.ReadStatus();
    EXPECT_EQ(0, pad.GetDeletedPacket(packet, 8));
}

TEST(PadDecoder, SpecialTagsOfTheRawStream) {
    {
        ScriptedPad pad;
        pad.Start(7);
        pad.Feed({0, 0, 0, 0, 0, 0, 0, 0xF1});  // the HID device is not open
        EXPECT_EQ(7, pad.ReadStatus());
        EXPECT_EQ(0u, pad.GetFirmwareVer());
    }
    {
        ScriptedPad pad;
        pad.Start(7);
        pad.Feed({0x27, 0x81, 0x15, 0xB7, 0, 0, 0, 0xE5});  // unknown tags from 0xE0 up
        EXPECT_EQ(2, pad.ReadStatus());
    }
    {
        ScriptedPad pad(kKindHid2);
        pad.Start(7, 0x3CC00001);
        pad.Feed({0, 0, 0, 0, 0, 0, 0, 0xF2});  // consumed inside the library
        pad.Feed({9, 0, 0, 0, 0, 0, 0, 0x86});
        EXPECT_EQ(0x86, pad.ReadStatus());
        EXPECT_EQ(9, pad.Current()[0]);
    }
}

// Hardware type 1: ten packets of five bytes make a 400-bit stream, coded as runs.
Bytes StickStream(const std::string& bits) {
    Bytes stream(50, 0);
    for (size_t i = 0; i < bits.size() && i < 400; ++i)
        if (bits[i] == '1') stream[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
    return stream;
}

void FeedStick(ScriptedPad& pad, const Bytes& stream) {
    for (BYTE seq = 1; seq <= 10; ++seq) {
        const size_t at = (seq - 1) * 5u;
        pad.Feed({stream[at], stream[at + 1], stream[at + 2], stream[at + 3], stream[at + 4], 0, 0, seq});
    }
}

TEST(PadDecoder, StickRecordsAreCodedAsRuns) {
    const struct {
        std::string bits;
        Bytes record;
    } cases[] = {
        {std::string(400, '0'), {6, 0}},
        {"1" + std::string(399, '0'), {0, 1, 6, 0}},
        {std::string(5, '0') + std::string(395, '1'), {2, 7, 0}},
        {std::string(399, '0') + "1", {6, 1, 0, 0}},
        {std::string(10, '0') + std::string(21, '1') + std::string(369, '0'), {4, 7, 6, 0}},
    };
    for (const auto& c : cases) {
        ScriptedPad pad;
        pad.Start(1, 7);
        pad.m_stickState = 3;  // after a release every record is queued
        FeedStick(pad, StickStream(c.bits));
        EXPECT_EQ(0, pad.ReadStatus());
        const Bytes current = pad.Current(kRcRecordSize);
        EXPECT_EQ(c.record, Bytes(current.begin(), current.begin() + static_cast<long>(c.record.size())));
    }
}

TEST(PadDecoder, StickReleasePatternIsNotQueuedButTheNextRecordIs) {
    ScriptedPad pad;
    pad.Start(1, 7);
    FeedStick(pad, StickStream(std::string(400, '1')));  // record 00 07 00 ...: released
    EXPECT_EQ(2, pad.ReadStatus());
    EXPECT_EQ(3, pad.m_stickState);
    FeedStick(pad, StickStream(std::string(400, '0')));
    EXPECT_EQ(0, pad.ReadStatus());
    EXPECT_EQ(1, pad.m_stickState);
    // A lost packet discards the record.
    pad.Feed({0, 0, 0, 0, 0, 0, 0, 1});
    pad.Feed({0, 0, 0, 0, 0, 0, 0, 3});
    EXPECT_EQ(2, pad.ReadStatus());
    // Two idle cycles end the stick with a record of 4s.
    pad.Feed({0, 0, 0, 0, 0, 0, 0, 0xFF});
    pad.Feed({0, 0, 0, 0, 0, 0, 0, 0xFF});
    EXPECT_EQ(4, pad.ReadStatus());
    EXPECT_EQ(3, pad.m_stickState);
}

TEST(PadDecoder, SilentDriverPadIsReopened) {
    ScriptedPad pad(kKindPadReceiver);
    pad.Open(0);
    pad.Start(2, 40);
    pad.opens = 0;
    for (int i = 0; i < 10; ++i) pad.ReadStatus();
    EXPECT_EQ(0, pad.opens);
    pad.ReadStatus();  // the eleventh silent fill after opening
    EXPECT_EQ(1, pad.opens);

    pad.Start(2, 40);
    pad.Feed({1, 0, 0, 0, 1, 0, 0, 0x86});
    pad.ReadStatus();  // a fill with data counts from 0 again, then 1 for its end
    for (int i = 0; i < 9; ++i) pad.ReadStatus();
    EXPECT_EQ(1, pad.opens);
    pad.ReadStatus();  // the tenth silent fill after the one with data
    EXPECT_EQ(2, pad.opens);
}

TEST(PadDecoder, ShortReleaseForRc6CodesOfSecondGenerationReceivers) {
    ScriptedPad pad(kKindHid2);
    pad.Start(7, 0x3CC00001);
    pad.m_secondGeneration = 1;
    pad.m_rc6Code = 1;
    RunPolls(pad, Then(Then({{{kKeyA}, 0, {}}}, Silent(8)), {{{}, 4, kReleaseA}}));
}

}  // namespace
