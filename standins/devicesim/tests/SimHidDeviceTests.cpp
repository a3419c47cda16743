// Simulated HID devices seen through Windows as the product sees them: SetupAPI enumeration,
// hid.dll attributes and capabilities, overlapped reads of injected reports, captured writes,
// reply rules, feature reports and device-interface broadcasts.
#include <gtest/gtest.h>

#include "HidTestHelpers.h"
#include "devicelink/KelvoRcIds.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"
#include "devicesim/InterfaceBroadcasts.h"

namespace {

using devicesim::Bytes;
using devicesim::SimDevice;
using simtest::HidHandle;

// Plugs simulated HID devices and works them from both ends: the SimDevice injects input, sets
// answers and lists what it captured, while a HidHandle or hid.dll plays the host. Injected
// reports must come out of the host's reads, and host writes must turn up among the captures.
// Several tests expect an exact number of interfaces for a pair of ids, so another present device
// with the same ids would make them fail.
constexpr DWORD kWaitMs = 5000;
// A passing check for silence waits out this whole time, so each one adds 300 ms to the run.
constexpr DWORD kQuietMs = 300;  // how long "nothing arrives" is watched

// A failed plug is recorded here with its error text and null is returned, so callers assert on
// the pointer before they use it.
std::unique_ptr<SimDevice> PlugOrNull(const devicesim::HidIdentity& identity) {
    std::string error;
    auto device = SimDevice::Plug(identity, &error);
    EXPECT_TRUE(device) << error;
    return device;
}

double TicksToMs(int64_t ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Multiplying by 1000.0 first keeps fractions of a millisecond: at 10,000,000 ticks a second,
    // 205,000 ticks are 20.5 ms.
    return ticks * 1000.0 / frequency.QuadPart;
}

// A report of a device without report ids: 0, then first, first + 1, ...
Bytes Counting(size_t length, uint8_t first) {
    Bytes bytes(length, 0);
    // The index is added to first, so Counting(9, 10) is 0, 11, 12 and so on up to 18. The cast
    // wraps values past 255, and byte 0 stays 0 as the report id.
    for (size_t i = 1; i < length; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

TEST(SimHidDevice, FirstGenMonitorIsFoundWithItsIdsAndParsesAsTheLinkLibraryExpects) {
    auto monitor = PlugOrNull(devicesim::FirstGenTouchMonitor(0x31C2, 0x0123));
    ASSERT_TRUE(monitor);
    const auto paths = simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x31C2);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], monitor->Path());
    // The # directly after the product id shows that no &mi_ part stands between them, unlike the
    // paths of multi-interface devices.
    EXPECT_NE(paths[0].find(L"vid_2f66&pid_31c2#"), std::wstring::npos) << "no interface number in the path";

    HidHandle hid(paths[0]);
    ASSERT_TRUE(hid.IsOpen());
    EXPECT_EQ(hid.Attributes().VersionNumber, 0x0123);
    const HIDP_CAPS caps = hid.Caps();
    EXPECT_EQ(caps.UsagePage, 0xFFCC);
    EXPECT_EQ(caps.Usage, 1);
    // Nine is the report id byte plus eight data bytes; Windows counts the id byte even for a
    // device without report ids.
    EXPECT_EQ(caps.InputReportByteLength, 9);
    EXPECT_EQ(caps.OutputReportByteLength, 9);
    EXPECT_EQ(caps.FeatureReportByteLength, 0);
    // The link library joins the single value (second) before the 7-byte array (first).
    const auto input = hid.ValueCaps(HidP_Input);
    // The order of the two entries matters as well as their sizes: seven bytes in the first and
    // one in the second make up the eight data bytes.
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0].ReportCount, 7);
    EXPECT_EQ(input[0].BitSize, 8);
    EXPECT_EQ(input[1].ReportCount, 1);
    const auto output = hid.ValueCaps(HidP_Output);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].ReportCount, 8);
}

TEST(SimHidDevice, InjectedReportsAreReadInOrderAndWritesAreCaptured) {
    auto monitor = PlugOrNull(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    HidHandle hid(monitor->Path());
    ASSERT_TRUE(hid.IsOpen());

    const Bytes touch = devicesim::FirstGenReport({0x41, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    // The builder puts report id 0 in front and moves the first byte given, 0x41, to the end,
    // behind the other seven.
    EXPECT_EQ(touch, (Bytes{0, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x41}));
    EXPECT_FALSE(monitor->Inject(Bytes(8, 0))) << "one byte short";
    EXPECT_FALSE(monitor->Inject(Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0})) << "a report id the device lacks";
    ASSERT_TRUE(monitor->Inject(touch));
    EXPECT_EQ(hid.Read(kWaitMs), touch);

    const std::vector<Bytes> burst = {Counting(9, 0), Counting(9, 10), Counting(9, 20)};
    // The three reports differ in every data byte, so a swapped, lost or repeated one fails the
    // comparison below.
    ASSERT_TRUE(monitor->InjectBurst(burst, 20));
    for (const Bytes& expected : burst) EXPECT_EQ(hid.Read(kWaitMs), expected);
    EXPECT_TRUE(monitor->WaitInputDelivered(kWaitMs));
    // After the whole burst was delivered, one more read must time out, which shows that nothing
    // was sent twice.
    EXPECT_TRUE(hid.Read(kQuietMs).empty());

    const double before = devicesim::NowMs();
    const Bytes command = {0, 0x05, 0, 0, 0, 0, 0, 0, 0x80};
    ASSERT_TRUE(hid.Write(command));
    Bytes light = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The same kind of report can leave by WriteFile or through hid.dll; the device tells the two
    // apart by the capture kind.
    ASSERT_TRUE(HidD_SetOutputReport(hid.Sync(), light.data(), static_cast<ULONG>(light.size())));
    // Waiting for the count first means the list below is taken with both reports in it.
    ASSERT_TRUE(monitor->WaitForCaptured(2, kWaitMs));
    const auto sent = monitor->Captured();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, devicesim::CaptureWrite);
    EXPECT_EQ(sent[0].bytes, command);
    EXPECT_EQ(sent[1].kind, devicesim::CaptureSetOutput);
    EXPECT_EQ(sent[1].bytes, light);
    // Capture times are on the same clock as NowMs(), so they can be placed between two readings
    // taken in the test.
    EXPECT_GE(sent[0].timeMs, before);
    EXPECT_LE(sent[0].timeMs, sent[1].timeMs);
    EXPECT_LE(sent[1].timeMs, devicesim::NowMs());

    monitor->ClearCaptured();
    EXPECT_TRUE(monitor->Captured().empty());
}

// The device's record of the input it delivered: how late each report came and when, the
// newest 256 kept, and how many of a range it no longer keeps; its count of delivered
// reports goes on past them.
TEST(SimHidDevice, DeliveredInputIsRecordedWithItsTimeAndReportsNoLongerKeptAreCounted) {
    auto monitor = PlugOrNull(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    HidHandle hid(monitor->Path());
    ASSERT_TRUE(hid.IsOpen());
    // The counters are compared relative to this starting value rather than to zero.
    const uint32_t first = monitor->InputQueued();
    const double before = devicesim::NowMs();
    const std::vector<Bytes> burst = {Counting(9, 0), Counting(9, 10), Counting(9, 20)};
    ASSERT_TRUE(monitor->InjectBurst(burst, 20));
    const double queuedBy = devicesim::NowMs();  // the driver queued the burst between the two
    ASSERT_TRUE(monitor->WaitInputDelivered(kWaitMs));
    EXPECT_EQ(monitor->InputDelivered(), first + 3);
    // Starting at 99 shows that the call really stores the 0 expected below.
    uint32_t forgotten = 99;
    // The range reaches past the three delivered reports; what has not been delivered is neither
    // returned nor counted as forgotten.
    const std::vector<devicesim::DeliveredInput> delivered = monitor->DeliveredInputs(first, first + 4, &forgotten);
    EXPECT_EQ(forgotten, 0u);
    ASSERT_EQ(delivered.size(), 3u);
    // Each 20 ms after the one before, later by its lateness; the first after the burst's
    // queueing, which took the test's call to the driver (over a millisecond in the
    // emulated 32-bit test), so it is judged from both ends of that call.
    double earliestMs = before, latestMs = queuedBy;
    for (size_t i = 0; i < delivered.size(); ++i) {
        EXPECT_EQ(delivered[i].bytes, burst[i]);
        const double atMs = TicksToMs(delivered[i].handedOverTicks);
        // The gap between two reports must be 20 ms plus the recorded lateness, within a small
        // margin. With lateMs at 0.5 it has to be at least 20.49 ms and below 21.51 ms. For the
        // first report the lower bound counts from before the call and the upper one from after
        // it.
        EXPECT_GE(atMs - earliestMs, 20.0 + delivered[i].lateMs - 0.01) << i;
        EXPECT_LT(atMs - latestMs, 20.0 + delivered[i].lateMs + 1.01) << i;
        // From here on the exact time of the previous report is known, so both bounds start from
        // it.
        earliestMs = latestMs = atMs;
    }
    EXPECT_LE(latestMs, devicesim::NowMs());

    // 300 more, in two bursts (the queue holds 256 waiting): the first 47 of the range are
    // no longer kept, but counted.
    const uint32_t next = monitor->InputQueued();
    ASSERT_TRUE(monitor->InjectBurst(std::vector<Bytes>(200, Counting(9, 1)), 0));
    // The first burst must have left the queue before the second goes in, as 200 and 100 waiting
    // together would exceed its 256 places.
    ASSERT_TRUE(monitor->WaitInputDelivered(kWaitMs));
    ASSERT_TRUE(monitor->InjectBurst(std::vector<Bytes>(100, Counting(9, 2)), 0));
    ASSERT_TRUE(monitor->WaitInputDelivered(kWaitMs));
    EXPECT_EQ(monitor->InputDelivered(), next + 300);
    const std::vector<devicesim::DeliveredInput> kept = monitor->DeliveredInputs(first, next + 300, &forgotten);
    EXPECT_EQ(kept.size(), SIM_INPUT_QUEUE);
    // 3 + 200 + 100 = 303 reports were delivered and 256 are kept, so 47 are forgotten: the 3 of
    // the first burst and 44 of the 200. The oldest one kept is thus still a Counting(9, 1).
    EXPECT_EQ(forgotten, 303 - SIM_INPUT_QUEUE);
    EXPECT_EQ(kept.front().bytes, Counting(9, 1));
    EXPECT_EQ(kept.back().bytes, Counting(9, 2));
}

TEST(SimHidDevice, ReplyRulesAnswerMatchingReportsOnly) {
    auto controller = PlugOrNull(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    HidHandle hid(controller->Path());
    ASSERT_TRUE(hid.IsOpen());
    EXPECT_EQ(hid.Caps().InputReportByteLength, 65);
    EXPECT_EQ(hid.Caps().OutputReportByteLength, 65);
    EXPECT_NE(controller->Path().find(L"vid_2f66&pid_2c80&mi_01#"), std::wstring::npos);

    Bytes batteryRequest(65, 0);
    batteryRequest[1] = 0x01, batteryRequest[2] = 0x04, batteryRequest[3] = 0x05, batteryRequest[4] = 0xA5;
    const Bytes batteryReply = devicesim::SecondGenReport({0xF9, 0x04, 0x03, 0x34, 0x01});
    devicesim::ReplyRule rule;
    // The prefix covers the report id and the four bytes set above, so the zeros after them are
    // not part of it.
    rule.prefix = Bytes(batteryRequest.begin(), batteryRequest.begin() + 5);
    rule.length = 65;
    rule.replies = {batteryReply};
    const int index = controller->AddReplyRule(rule);
    ASSERT_GE(index, 0);

    Bytes otherRequest = batteryRequest;
    // Byte 3 lies inside the prefix, so this one difference must keep the rule from answering.
    otherRequest[3] = 0x06;
    ASSERT_TRUE(hid.Write(otherRequest));
    EXPECT_TRUE(hid.Read(kQuietMs).empty());
    ASSERT_TRUE(hid.Write(batteryRequest));
    EXPECT_EQ(hid.Read(kWaitMs), batteryReply);
    ASSERT_TRUE(hid.Write(batteryRequest));
    EXPECT_EQ(hid.Read(kWaitMs), batteryReply);
    // Two of the three writes matched. The third is captured all the same, since capturing does
    // not depend on a rule.
    EXPECT_EQ(controller->RuleHits(index), 2u);
    EXPECT_EQ(controller->Captured().size(), 3u);

    controller->ClearReplyRules();
    // The request that was answered twice now gets no answer, so it was the rule that replied.
    ASSERT_TRUE(hid.Write(batteryRequest));
    EXPECT_TRUE(hid.Read(kQuietMs).empty());
}

TEST(SimHidDevice, OnceRuleAnswersTheFirstMatchOnly) {
    auto controller = PlugOrNull(devicesim::SecondGenTouchController());
    ASSERT_TRUE(controller);
    HidHandle hid(controller->Path());
    ASSERT_TRUE(hid.IsOpen());
    devicesim::ReplyRule rule;
    rule.prefix = {0x00, 0x18, 0x03};
    // One match sends both replies, in the order listed.
    rule.replies = {devicesim::SecondGenReport({0xF8, 0x02}), devicesim::SecondGenReport({0xF8, 0x02, 0x01})};
    rule.once = true;
    ASSERT_GE(controller->AddReplyRule(rule), 0);
    // The 0xFF filling shows that bytes after the three-byte prefix have no say in the match.
    Bytes start(65, 0xFF);
    start[0] = 0, start[1] = 0x18, start[2] = 0x03;
    ASSERT_TRUE(hid.Write(start));
    EXPECT_EQ(hid.Read(kWaitMs), rule.replies[0]);
    EXPECT_EQ(hid.Read(kWaitMs), rule.replies[1]);
    // An identical second write stays unanswered because the rule was used up by the first,
    // although that one sent two replies.
    ASSERT_TRUE(hid.Write(start));
    EXPECT_TRUE(hid.Read(kQuietMs).empty());
}

TEST(SimHidDevice, MonitorInterfaceKeepsItsBrightnessFeature) {
    auto monitor = PlugOrNull(devicesim::MonitorHidInterface(0x401E, 100, 200));
    ASSERT_TRUE(monitor);
    ASSERT_EQ(simtest::FindHidInterfaces(devicesim::kDisplayLinkVendorId, 0x401E).size(), 1u);
    HidHandle hid(monitor->Path());
    ASSERT_TRUE(hid.IsOpen());
    const auto features = hid.ValueCaps(HidP_Feature);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].LogicalMin, 0);
    // The last two arguments of the factory come back here and below: 200 as the upper limit, 100
    // as the value first read.
    EXPECT_EQ(features[0].LogicalMax, 200);
    EXPECT_EQ(hid.ValueCaps(HidP_Output).size(), 1u);

    Bytes feature(2, 0);
    ASSERT_TRUE(HidD_GetFeature(hid.Sync(), feature.data(), 2));
    EXPECT_EQ(feature, (Bytes{0, 100}));
    Bytes brighter = {0, 150};
    ASSERT_TRUE(HidD_SetFeature(hid.Sync(), brighter.data(), 2));
    // Clearing the buffer makes sure that the 150 compared below was read from the device and is
    // not left over.
    feature.assign(2, 0);
    ASSERT_TRUE(HidD_GetFeature(hid.Sync(), feature.data(), 2));
    EXPECT_EQ(feature, brighter);
    EXPECT_EQ(monitor->FeatureAnswer(0), brighter);

    // Here the value changes on the device's side, and the host must see 42 without having set it.
    ASSERT_TRUE(monitor->SetFeatureAnswer({0, 42}));
    ASSERT_TRUE(HidD_GetFeature(hid.Sync(), feature.data(), 2));
    EXPECT_EQ(feature, (Bytes{0, 42}));

    ASSERT_TRUE(monitor->SetInputAnswer(devicesim::MonitorButtonsReport(false, true)));
    Bytes buttons(2, 0);
    ASSERT_TRUE(HidD_GetInputReport(hid.Sync(), buttons.data(), 2));
    // With the first button up and the second down, the data byte is 2, so the second button is
    // bit 1.
    EXPECT_EQ(buttons, (Bytes{0, 2}));

    const auto all = monitor->Captured(devicesim::AllCaptures);
    // The five are get, set, get and get of the feature, then the get of the input report. Answers
    // set from the device's side are not captured.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].kind, devicesim::CaptureGetFeature);
    EXPECT_EQ(all[1].kind, devicesim::CaptureSetFeature);
    EXPECT_EQ(all[1].bytes, brighter);
    EXPECT_EQ(all[4].kind, devicesim::CaptureGetInput);
    EXPECT_EQ(monitor->Captured().size(), 1u) << "only the set-feature is a sent report";
}

TEST(SimHidDevice, UnplugAndReplugReachAWindowAsInterfaceRemovalAndArrival) {
    // The listener exists before the device is plugged, so the first arrival cannot slip past it.
    devicesim::InterfaceBroadcasts broadcasts;
    auto monitor = PlugOrNull(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    const std::wstring path = monitor->Path();
    EXPECT_TRUE(broadcasts.WaitFor(DBT_DEVICEARRIVAL, path, kWaitMs));

    std::string error;
    ASSERT_TRUE(monitor->Unplug(&error)) << error;
    // Unplug() returns only once the interface is gone from the enumeration, so no polling is
    // needed here.
    EXPECT_TRUE(simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x31C2).empty());
    EXPECT_TRUE(broadcasts.WaitFor(DBT_DEVICEREMOVECOMPLETE, path, kWaitMs));

    ASSERT_TRUE(monitor->Replug(&error)) << error;
    EXPECT_EQ(monitor->Path(), path) << "a replugged device comes back under its path";
    HidHandle hid(monitor->Path());
    ASSERT_TRUE(hid.IsOpen());
    EXPECT_TRUE(broadcasts.WaitFor(DBT_DEVICEARRIVAL, path, kWaitMs));
}

TEST(SimHidDevice, DevicesOfOneModelAreServedSeparately) {
    auto first = PlugOrNull(devicesim::FirstGenTouchMonitor());
    auto second = PlugOrNull(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(first && second);
    // Ids are the same for both, so the path is what tells the two devices apart.
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_EQ(simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x31C2).size(), 2u);
    HidHandle hidFirst(first->Path()), hidSecond(second->Path());
    ASSERT_TRUE(hidFirst.IsOpen() && hidSecond.IsOpen());
    // Only the second device sends; the first handle must stay silent although it belongs to the
    // same model.
    ASSERT_TRUE(second->Inject(Counting(9, 0x20)));
    EXPECT_EQ(hidSecond.Read(kWaitMs), Counting(9, 0x20));
    EXPECT_TRUE(hidFirst.Read(kQuietMs).empty());
    ASSERT_TRUE(hidFirst.Write(Counting(9, 0)));
    // The write has to be on record at the first device before an empty list at the second means
    // anything.
    ASSERT_TRUE(first->WaitForCaptured(1, kWaitMs));
    EXPECT_TRUE(second->Captured().empty());
}

TEST(SimHidDevice, MultiChannelDeviceOffersItsInterfacesOnTheirUsagePages) {
    std::string error;
    auto interfaces = SimDevice::PlugAll(devicesim::SecondGenMultiChannel(0x3CC0), &error);
    // This must stop the test on a wrong count, because the loop below uses the same index for the
    // five-entry table.
    ASSERT_EQ(interfaces.size(), 5u) << error;
    struct Expected {
        USHORT usagePage;
        USHORT outputLength;
        const wchar_t* pathPart;
    } expected[] = {
        {0xFFCC, 64, L"&mi_00#"}, {0xFFC1, 65, L"&mi_01#"}, {0xFFC2, 65, L"&mi_02#"},
        {0xFFC3, 65, L"&mi_03#"}, {0xFFC4, 65, L"&mi_04#"},
    };
    EXPECT_EQ(simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x3CC0).size(), 5u);
    for (size_t i = 0; i < interfaces.size(); ++i) {
        HidHandle hid(interfaces[i]->Path());
        ASSERT_TRUE(hid.IsOpen());
        const HIDP_CAPS caps = hid.Caps();
        EXPECT_EQ(caps.UsagePage, expected[i].usagePage);
        EXPECT_EQ(caps.InputReportByteLength, 65);
        EXPECT_EQ(caps.OutputReportByteLength, expected[i].outputLength);
        EXPECT_NE(interfaces[i]->Path().find(expected[i].pathPart), std::wstring::npos);
    }
}

// The simdevices tool beside the test plugs a device and is killed, as a crashed test would be.
TEST(SimHidDevice, DevicesOfACrashedProcessAreRemovedByTheNextProcessThatPlugs) {
    wchar_t tool[MAX_PATH];
    GetModuleFileNameW(nullptr, tool, MAX_PATH);
    std::wstring command = tool;
    // The tool is looked for in the folder of the test program, and the quotes keep a path with
    // spaces in one piece.
    command = L"\"" + command.substr(0, command.find_last_of(L'\\') + 1) + L"simdevices.exe\" plug secondgen 60";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to its command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    const DWORD start = GetTickCount();
    // Polls until the tool's device appears, for up to 30 seconds. The unsigned subtraction stays
    // right when the tick counter wraps.
    while (simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x2C80).empty() && GetTickCount() - start < 30000) {
        Sleep(50);
    }
    // Termination gives the tool no chance to run its own clean-up, so its device is left plugged.
    TerminateProcess(process.hProcess, 1);
    // TerminateProcess returns before the process has ended, and the orphan counts as one only
    // after that.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x2C80).size(), 1u) << "the orphan is still there";

    auto monitor = PlugOrNull(devicesim::FirstGenTouchMonitor());  // this process's first plug
    ASSERT_TRUE(monitor);
    // The device just plugged has another product id, so this search can find only the orphan.
    EXPECT_TRUE(simtest::FindHidInterfaces(KELVORC_MAKER_VENDOR_ID, 0x2C80).empty());
}

}  // namespace
