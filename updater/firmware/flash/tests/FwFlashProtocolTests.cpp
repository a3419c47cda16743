// The flashing protocol against a scripted device on the test's clock: whole runs,
// every failure the protocol reports, and the images it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedFirmware.h"
#include "TestImage.h"
#include "flash/FwFlashProtocol.h"

namespace {

using fwtest::Code;
using fwtest::ScriptedFirmware;
using Mode = ScriptedFirmware::Mode;

// The two bytes differ, 0x64 and 0x85, so a start report with its version bytes swapped would be
// noticed.
const WORD kTarget = 0x6485;

// A short name for each report, runs of data packets folded into one entry.
std::vector<std::string> Script(const std::vector<fwtest::SentReport>& sent) {
    std::vector<std::string> names;
    int dataRun = 0;
    // Writes the pending run as one entry and resets the count. With no run pending it adds
    // nothing, so it can be called before each named report.
    auto flushData = [&] {
        if (dataRun) names.push_back("data x" + std::to_string(dataRun));
        dataRun = 0;
    };
    for (const auto& s : sent) {
        const FwReport& r = s.report;
        // The low three bits of a data packet's first byte carry the upper bits of the block
        // index, so they are masked off: block 33 sends 0x14, which still matches 0x10, while the
        // 0x18 reports do not.
        if ((r[0] & 0xF8) == 0x10) {
            ++dataRun;
            continue;
        }
        flushData();
        if (r[0] == 0x58 && r[1] == 0x01 && r[2] == 0x40) names.push_back("status?");
        else if (r[0] == 0x01 && r[1] == 0x01) names.push_back("enter");
        else if (r[0] == 0x01 && r[1] == 0x04 && r[2] == 0x02) names.push_back("version?");
        else if (r[0] == 0x01 && r[1] == 0x04 && r[2] == 0x01) names.push_back("leave");
        else if (r[0] == 0x18 && r[1] == 0x03) names.push_back("start");
        else if (r[0] == 0x18 && r[1] == 0x01) names.push_back("enter-boot");
        else if ((r[0] & 0xF8) == 0x08) names.push_back("header");
        else names.push_back("other");
    }
    // A run of data packets at the very end has no later report to flush it, so it would be lost
    // without this call.
    flushData();
    return names;
}

class FwFlashProtocolTest : public ::testing::Test {
protected:
    // The device and the protocol refer to each other: the protocol takes the device by its
    // constructor, and the device gets its way back here, before a test starts a run.
    void SetUp() override { device.protocol = &protocol; }

    CString WriteImage(size_t length) { return image.Write(length); }
    std::vector<BYTE> PaddedImage() const { return image.Padded(); }
    std::vector<LPARAM> Values(int code) const {
        std::vector<LPARAM> values;
        for (const Code& c : device.codes)
            if (c.code == code) values.push_back(c.value);
        return values;
    }
    // A value of -1 matches whatever was posted with the code. The pointer leads into the device's
    // list of codes, so use it only after the run has ended and the list no longer grows.
    const Code* First(int code, LPARAM value = -1) const {
        for (const Code& c : device.codes)
            if (c.code == code && (value == -1 || c.value == value)) return &c;
        return nullptr;
    }
    // The run ended with this one final code, and it stays the last word.
    void ExpectFinal(int code, LPARAM value) {
        ASSERT_FALSE(device.codes.empty());
        EXPECT_EQ((Code{0, code, value}), device.codes.back());
        // Success and failure are counted together, so a run that posts both, or the same one
        // twice, fails here.
        EXPECT_EQ(1u, device.CountCodes(kFwCodeSuccess) + device.CountCodes(kFwCodeFailure));
        EXPECT_FALSE(protocol.HasRunningTimers());
        // The counts are taken before two more minutes pass on the test's clock. That is far
        // beyond the 15 s waits of the protocol, so a timer left behind would have fired and added
        // a code or a report.
        const size_t codes = device.codes.size(), reports = device.sent.size();
        device.RunFor(120000);
        EXPECT_EQ(codes, device.codes.size()) << "a code after the final one";
        EXPECT_EQ(reports, device.sent.size()) << "a report after the final code";
    }

    fwtest::TestImage image;
    // Must stay above the protocol, which is given the device as both its link and its host:
    // members are built in this order and destroyed in reverse, so the device outlives its user.
    ScriptedFirmware device;
    CFwFlashProtocol protocol{device, device};
};

TEST_F(FwFlashProtocolTest, WholeRunFromNormalFirmware) {
    ASSERT_TRUE(device.Start(WriteImage(2500), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);

    // 2500 bytes fill 3 blocks, and a block is sent as 17 packets, hence 51 in one run. Only 8
    // packets of the last block hold image bytes; the rest of it still goes out.
    const std::vector<std::string> expected = {"status?",    "enter",   "start", "header", "data x51",
                                               "enter-boot", "status?", "version?", "leave"};
    EXPECT_EQ(expected, Script(device.sent));
    EXPECT_EQ(PaddedImage(), device.flashed);
    const auto start = device.SentStarting({0x18, 0x03});
    ASSERT_EQ(1u, start.size());
    EXPECT_EQ(LOBYTE(kTarget), start[0].report[2]);
    EXPECT_EQ(HIBYTE(kTarget), start[0].report[3]);

    // The codes in their order: the switch, the transfer, the restart, the check.
    EXPECT_EQ(kFwCodeNormalMode, device.codes.front().code);
    const Code* boot = First(kFwCodeBootMode);
    const Code* written = First(kFwCodeWritten);
    const Code* matched = First(kFwCodeWaiting, 100);
    ASSERT_TRUE(boot && written && matched);
    EXPECT_LT(boot->at, written->at);
    EXPECT_LT(written->at, matched->at);
    EXPECT_EQ(1u, device.CountCodes(kFwCodeBootMode));
    EXPECT_EQ(1u, device.CountCodes(kFwCodeWritten));

    // Each re-detection comes 15 s after the device's last change, and selects the
    // device that came back.
    ASSERT_EQ(4u, device.deviceChanges.size());
    // Changes 0 and 1 belong to the switch into the boot loader, 2 and 3 to the restart, so the
    // wait is measured from the second of each pair. The tolerance has room for the 100 ms that
    // the start wait needs to reach its first tick.
    EXPECT_NEAR(device.deviceChanges[1] + 15000.0, start[0].at, 101.0);
    const auto versionQuery = device.SentStarting({0x01, 0x04, 0x02});
    ASSERT_EQ(1u, versionQuery.size());
    EXPECT_NEAR(device.deviceChanges[3] + 15000.0 + 200 + 200, versionQuery[0].at, 101.0);
    ASSERT_EQ(2u, device.activated.size());
    // The device shows up under another path after each mode change, so the protocol must select
    // the path it finds then and not keep the earlier one.
    EXPECT_NE(std::wstring::npos, device.activated[0].find(L"pid_ffff"));
    EXPECT_NE(std::wstring::npos, device.activated[1].find(L"pid_2c80"));
}

TEST_F(FwFlashProtocolTest, WaitCodesCountWhileTheDeviceChangesMode) {
    ASSERT_TRUE(device.Start(WriteImage(100), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);
    // One code a second: half the seconds, at most 9; from 90 once the image is written.
    const std::vector<LPARAM> waits = Values(kFwCodeWaiting);
    // The code for second n is n / 2 in integers: 0 for the first, 1 for the second and third, 8
    // for the sixteenth. The switch ends before the cap of 9 is reached.
    const std::vector<LPARAM> switching = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8};
    // More than 16 values means at least 17, which keeps both begin() + 16 and end() - 17 inside
    // the vector.
    ASSERT_GT(waits.size(), switching.size());
    EXPECT_EQ(switching, std::vector<LPARAM>(waits.begin(), waits.begin() + 16));
    // The same halves on top of 90, up to 98 for the sixteenth second. The closing 100 is not part
    // of the count: it is posted when the version matches.
    const std::vector<LPARAM> restarting = {90, 91, 91, 92, 92, 93, 93, 94, 94, 95, 95, 96, 96, 97, 97, 98, 100};
    EXPECT_EQ(restarting, std::vector<LPARAM>(waits.end() - 17, waits.end()));
}

TEST_F(FwFlashProtocolTest, ADeviceAlreadyInItsBootLoaderStartsWithTheTransfer) {
    device.mode = Mode::Boot;
    // Taken before the run, because the device's clock moves on as soon as time is simulated.
    const DWORD started = device.now;
    ASSERT_TRUE(device.Start(WriteImage(kFwBlockSize), kTarget));
    device.RunFor(150);
    ASSERT_FALSE(device.sent.empty());
    EXPECT_EQ("start", Script(device.sent).front());
    EXPECT_NEAR(started + 100.0, device.sent.front().at, 2.0);  // the first tick of the start wait
    EXPECT_EQ(kFwCodeBootMode, device.codes.front().code);

    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);
    EXPECT_EQ(0u, device.CountCodes(kFwCodeNormalMode));
    EXPECT_TRUE(device.SentStarting({0x01, 0x01}).empty());
    // An image of exactly 1024 bytes is one full block; rounding up must not add a second, empty
    // one.
    EXPECT_EQ(17u, device.DataPacketsSent());
    EXPECT_EQ(PaddedImage(), device.flashed);
}

TEST_F(FwFlashProtocolTest, ProgressCountsBlocksAndNeverPasses100) {
    device.mode = Mode::Boot;
    ASSERT_TRUE(device.Start(WriteImage(4 * kFwBlockSize), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    const std::vector<LPARAM> progress = Values(kFwCodeProgress);
    // The header's acknowledgement and one per data packet.
    ASSERT_EQ(1u + 4 * 17, progress.size());
    // The header is acknowledged while block 0 of 4 is under transfer, and that block already
    // counts as done: 25.
    EXPECT_EQ(25, progress.front());
    EXPECT_EQ(100, progress.back());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // 18 and not 17: the values are sorted, so these are the last 18 acknowledgements. The one for
    // the third block's last packet therefore already reports the fourth block, ahead of that
    // block's own 17.
    EXPECT_EQ(18, std::count(progress.begin(), progress.end(), 100));
}

TEST_F(FwFlashProtocolTest, EveryBlockGoesOutWholeAndWaitsForItsAcknowledgements) {
    device.mode = Mode::Boot;
    ASSERT_TRUE(device.Start(WriteImage(61), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);
    // 61 bytes are one full packet in one block. The remainder is 0, which the header sends as 61
    // - 1 = 0x3C, with block index 0 and packet count less one giving the 0x00. The other 16
    // packets carry only fill, yet they are sent as well.
    const auto header = device.SentStarting({0x08});
    ASSERT_EQ(1u, header.size());
    EXPECT_EQ(0x00, header[0].report[1]);
    EXPECT_EQ(0x3C, header[0].report[2]);
    EXPECT_EQ(17u, device.DataPacketsSent());
    // No two reports of the transfer closer than the device's answer.
    DWORD last = 0;
    for (const auto& s : device.sent) {
        if ((s.report[0] & 0xF8) != 0x10) continue;
        // 0 means that no data packet has been seen yet, so the first one has no gap to measure.
        if (last) {
            EXPECT_GE(s.at - last, device.replyDelayMs);
        }
        last = s.at;
    }
}

// One way for the device to go wrong and the reason the run must then report. The function is a
// plain pointer, so the lambdas in the table must not capture anything; a namespace constant such
// as kTarget can still be used.
struct FailureCase {
    const char* name;
    void (*misbehave)(ScriptedFirmware&);
    LPARAM reason;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FailureCase. It
// makes a failing case show its name and not the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FwFlashFailureTest : public FwFlashProtocolTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FwFlashFailureTest, EndsWithItsReasonAndNeverSuccess) {
    // The fault is set before the start because some of them show early: bad status flags already
    // matter for the first status query.
    GetParam().misbehave(device);
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeFailure, GetParam().reason);
    EXPECT_EQ(0u, device.CountCodes(kFwCodeSuccess));
    EXPECT_EQ(kFwStateFailed, protocol.State());
}

// The two bad status values break different halves of the flag rule: 0x3F has bits 0 to 4 set but
// also bit 5, and 0x1E lacks bit 0. The 20 answered packets end inside the second of three blocks,
// so the transfer breaks off in mid-block.
const FailureCase kFailures[] = {
    {"NoAcknowledgement", [](ScriptedFirmware& d) { d.answeredDataPackets = 20; }, kFwFailNoAcknowledgement},
    {"DeviceGoneMidFlash",
     [](ScriptedFirmware& d) {
         // Same silence as in the row above, but here the device also disappears. The reason must
         // stay the missing acknowledgement and not turn into a failed mode change.
         d.answeredDataPackets = 20;
         d.goneWhenSilent = true;
     },
     kFwFailNoAcknowledgement},
    {"NeverLeavesNormalMode", [](ScriptedFirmware& d) { d.leavesNormalMode = false; }, kFwFailNoModeChange},
    {"BootLoaderStaysAfterWriting", [](ScriptedFirmware& d) { d.staysInBootLoader = true; }, kFwFailBootLoaderStayed},
    {"WrongVersionAfter", [](ScriptedFirmware& d) { d.versionAfterFlash = kTarget - 1; }, kFwFailVersionMismatch},
    {"NoVersionReply", [](ScriptedFirmware& d) { d.answersVersion = false; }, kFwFailVersionMismatch},
    {"BadStatusBeforeFlashing", [](ScriptedFirmware& d) { d.statusFlags = 0x3F; }, kFwFailBadStatus},
    {"BadStatusAfterTheVersionMatched", [](ScriptedFirmware& d) { d.leaveStatusFlags = 0x1E; }, kFwFailBadStatus},
};

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Failures, FwFlashFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(FwFlashProtocolTest, FailureTimesFollowTheTimeOuts) {
    // Unanswered: 15 s after the last report of the transfer.
    device.answeredDataPackets = 5;
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    EXPECT_NEAR(device.sent.back().at + 15000.0, device.codes.back().at, 2.0);
    // The fifth acknowledgement releases a sixth packet. That one stays unanswered, so a seventh
    // must not follow.
    EXPECT_EQ(6u, device.DataPacketsSent());
}

TEST_F(FwFlashProtocolTest, RetriesAreBoundedAndCounted) {
    // Wrong version: the device is detected and asked again five times, then given up.
    device.versionAfterFlash = kTarget + 1;
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    // One query from the first detection and five from the retries. The leave report is sent only
    // after a matching version, so none may appear here.
    EXPECT_EQ(6u, device.SentStarting({0x01, 0x04, 0x02}).size());
    EXPECT_TRUE(device.SentStarting({0x01, 0x04, 0x01}).empty());

    // Bad status after a matching version: told to leave update mode five more times.
    ScriptedFirmware second;
    CFwFlashProtocol again(second, second);
    // SetUp connects only the fixture's own pair, so this second device has to be given its
    // protocol by hand.
    second.protocol = &again;
    second.mode = Mode::Boot;
    second.leaveStatusFlags = 0x3F;
    ASSERT_TRUE(second.Start(WriteImage(3000), kTarget));
    ASSERT_TRUE(second.RunToEnd());
    EXPECT_EQ(6u, second.SentStarting({0x01, 0x04, 0x01}).size());
    EXPECT_EQ((Code{0, kFwCodeFailure, kFwFailBadStatus}), second.codes.back());
}

TEST_F(FwFlashProtocolTest, StrayRepliesNeverEndTheRunInSuccess) {
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    // Long enough for the status answer to arrive and the switch to begin. The check below makes
    // sure of it, since the stray replies prove nothing in another state.
    device.RunFor(50);
    ASSERT_EQ(kFwStateSwitching, protocol.State());
    // Replies nobody asked for while the device switches: a matching version and good
    // status flags.
    const size_t reports = device.sent.size();
    protocol.OnPacket(fwtest::VersionReply(kTarget).data());
    protocol.OnPacket(fwtest::StatusReply(0x1F).data());
    protocol.OnPacket(fwtest::Written().data());
    EXPECT_EQ(kFwStateSwitching, protocol.State());
    EXPECT_EQ(0u, device.CountCodes(kFwCodeSuccess));
    EXPECT_EQ(reports, device.sent.size());
    // The strays must also do no lasting harm: the same run goes on and ends in success by its
    // regular replies.
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);
}

TEST_F(FwFlashProtocolTest, ARepeatedVersionReplyIsTakenOnce) {
    device.mode = Mode::Boot;
    device.repeatsVersionReply = true;
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);
    const std::vector<LPARAM> waits = Values(kFwCodeWaiting);
    // The second reply arrives after the first has settled the version. Handling it again would
    // post another 100 and send another leave report.
    EXPECT_EQ(1, std::count(waits.begin(), waits.end(), 100));
    EXPECT_EQ(1u, device.SentStarting({0x01, 0x04, 0x01}).size());
}

TEST_F(FwFlashProtocolTest, StartRefusesImagesThatCannotBeFlashed) {
    const CString missing = image.Folder() / L"missing.bin";
    const CString empty = image.Folder() / L"empty.bin";
    CTempFolder::WriteBytes(empty, nullptr, 0);
    // One byte over the limit, 34,817, to test the boundary itself.
    const std::vector<BYTE> tooLong(kFwMaxImageBytes + 1, 0x55);
    const CString longer = image.Folder() / L"long.bin";
    CTempFolder::WriteBytes(longer, tooLong.data(), tooLong.size());
    const CString subfolder = image.Folder() / L"sub";
    CreateDirectoryW(subfolder, nullptr);

    for (const CString& path : {missing, empty, longer, subfolder, CString()}) {
        EXPECT_FALSE(device.Start(path, kTarget)) << path.GetString();
        EXPECT_FALSE(protocol.IsRunning());
    }
    // Time passes after the refusals so that a timer started by mistake would get the chance to
    // send or post something.
    device.RunFor(1000);
    EXPECT_TRUE(device.sent.empty());
    EXPECT_TRUE(device.codes.empty());

    // The largest image fills all 34 blocks.
    device.mode = Mode::Boot;
    ASSERT_TRUE(device.Start(WriteImage(kFwMaxImageBytes), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeSuccess, 0);
    // 34 blocks of 17 packets are 578. Block indexes above 7 spill into the first byte of the
    // packet, so this run also covers that part of the address.
    EXPECT_EQ(34u * 17, device.DataPacketsSent());
    EXPECT_EQ(PaddedImage(), device.flashed);
}

TEST_F(FwFlashProtocolTest, AnImageGoneBeforeTheTransferSendsNoHeader) {
    device.mode = Mode::Boot;
    const CString path = WriteImage(3000);
    ASSERT_TRUE(device.Start(path, kTarget));
    // Start has accepted the file by now, but its bytes are needed only for the transfer. The
    // start report carries just the version and still goes out; the header depends on the image
    // and does not.
    DeleteFileW(path);
    device.RunFor(60000);
    // The owner's watchdog ends such a run: nothing more is sent or reported.
    EXPECT_EQ((std::vector<std::string>{"start"}), Script(device.sent));
    EXPECT_EQ((std::vector<int>{kFwCodeBootMode}), device.CodeNumbers());
    // The run is still in the transfer state with no final code posted, so an owner that waits
    // only for success or failure would wait for ever.
    EXPECT_EQ(kFwStateTransfer, protocol.State());
}

TEST_F(FwFlashProtocolTest, ANewRunStartsWithFreshRetryCounters) {
    // A run whose device keeps coming back as its boot loader, given up by the owner
    // after three re-detections.
    device.mode = Mode::Boot;
    device.staysInBootLoader = true;
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    // Steps of one second stop the run soon after the third re-detection, while it still has
    // retries left. The bound of 120 s keeps the loop finite if the device is never selected
    // again.
    for (int second = 0; second < 120 && device.activated.size() < 3; ++second) device.RunFor(1000);
    ASSERT_EQ(3u, device.activated.size());
    protocol.Cancel();
    // Counted after the cancel, so the check concerns only codes posted from then on.
    const size_t codes = device.codes.size();
    device.RunFor(60000);
    EXPECT_EQ(codes, device.codes.size()) << "a cancelled run stays quiet";

    // The next run gets all its re-detections again: five retries, then the sixth
    // detection gives up.
    device.activated.clear();
    // The list of selections was emptied, so the six counted below belong to this run alone.
    // Retries carried over from the cancelled run would make it give up sooner.
    ASSERT_TRUE(device.Start(WriteImage(3000), kTarget));
    ASSERT_TRUE(device.RunToEnd());
    ExpectFinal(kFwCodeFailure, kFwFailBootLoaderStayed);
    EXPECT_EQ(6u, device.activated.size());
}

}  // namespace
