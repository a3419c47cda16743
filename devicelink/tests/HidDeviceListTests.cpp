// The HID access layer against simulated devices: enumeration and layouts, the
// reader, writes, the input queue of a device object, and arrival and removal as the
// hidden window hears them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HWComHid2.h"
#include "HidDeviceList.h"
#include "HidInput.h"
#include "ReadHoldUp.h"
#include "SimHelpers.h"
#include "StandardOutputPipe.h"

namespace {

using namespace simhelp;

// A HID device object of either generation with its transport open to the tests.
template <typename Base>
class OpenHid : public Base {
public:
    using Base::m_list;
    using Base::m_listIndex;
};

int FindEntry(const CHidDeviceList& list, const std::wstring& path) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.EntryRecord(i)->path.CompareNoCase(path.c_str()) == 0) return i;
    return -1;
}

// The list started, the device at path selected and its write record opened; null
// when any of it failed.
HidDeviceRecord* StartAndOpenWriteRecord(CHidDeviceList& list, const std::wstring& path) {
    if (!list.Start(nullptr, nullptr) || !list.Select(FindEntry(list, path)) || !list.OpenWriteRecord())
        return nullptr;
    return list.WriteRecord();
}

// Records the list's callbacks; joins and queues reports as a device object does.
struct Events {
    std::mutex mutex;
    std::vector<std::pair<int, DWORD>> seen;
    std::atomic<int> reports{0};
    std::atomic<bool> calling{false};  // inside the callback
    std::atomic<DWORD> readerThread{0};  // the thread the reports came on
    CHidDeviceList* list = nullptr;
    CHidInputQueue queue;

    static void Callback(int code, DWORD value1, DWORD, void* user) {
        auto* self = static_cast<Events*>(user);
        self->calling = true;
        if (code == CHidDeviceList::kReportRead) {
            self->readerThread = GetCurrentThreadId();
            self->queue.Push(JoinInputReport(self->list->ReadRecord()->input.items, 0x31C2, kKindHid1Coded, 8));
            ++self->reports;
        }
        {
            std::lock_guard<std::mutex> guard(self->mutex);
            self->seen.emplace_back(code, value1);
        }
        self->calling = false;
    }
    int Count(int code) {
        std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const auto& e : seen) n += e.first == code;
        return n;
    }
};

TEST(HidDeviceList, ListsAnInterfaceWithItsAttributesAndLayouts) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor(0x31C2, 0x0123));
    ASSERT_TRUE(monitor);
    CHidDeviceList list;
    ASSERT_TRUE(list.Start(nullptr, nullptr));
    const int position = FindEntry(list, monitor->Path());
    ASSERT_GE(position, 0);
    const HidDeviceRecord* record = list.EntryRecord(position);
    EXPECT_EQ(KELVORC_MAKER_VENDOR_ID, record->attributes.VendorID);
    EXPECT_EQ(0x31C2, record->attributes.ProductID);
    EXPECT_EQ(0x0123, record->attributes.VersionNumber);
    EXPECT_EQ(0xFFCC, record->caps.UsagePage);

    ASSERT_TRUE(list.Select(position));
    const HidDeviceRecord* selected = list.SelectedRecord();
    ASSERT_EQ(2u, selected->input.items.size());
    EXPECT_EQ(7u, selected->input.items[0].array.size());
    EXPECT_FALSE(selected->input.items[1].IsArray());
    ASSERT_EQ(1u, selected->output.items.size());
    EXPECT_EQ(8u, selected->output.items[0].array.size());
    EXPECT_EQ(9u, selected->input.buffer.size());  // with the report id byte

    list.KeepOnly(position);
    EXPECT_EQ(1, list.GetCount());
    EXPECT_TRUE(list.HasSelection());
}

TEST(HidDeviceList, ReaderJoinsReportsAndTheQueueKeepsTheNewest101) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    Events events;
    CHidDeviceList list;
    events.list = &list;
    ASSERT_TRUE(list.Start(&Events::Callback, &events));
    ASSERT_TRUE(list.Select(FindEntry(list, monitor->Path())));
    ASSERT_TRUE(list.OpenReadRecord());
    ASSERT_TRUE(list.StartReader(false));

    // In bursts of ten, each once the last is read: the system keeps only a few dozen
    // reports for a reader that falls behind (a busy machine), and a lost one would not
    // be the list's fault.
    for (int burst = 0; burst < 11; ++burst) {
        std::vector<Bytes> reports;
        for (int i = burst * 10; i < burst * 10 + 10; ++i)
            reports.push_back(
                devicesim::FirstGenReport({0x86, static_cast<BYTE>(i), 2, 3, 4, 5, 6, static_cast<BYTE>(i)}));
        ASSERT_TRUE(monitor->InjectBurst(reports, 2));
        ASSERT_TRUE(PumpUntil([&] { return events.reports == burst * 10 + 10; }, 10000)) << events.reports;
    }
    EXPECT_EQ(CHidInputQueue::kCapacity, events.queue.Size());
    BYTE joined[8];
    ASSERT_TRUE(events.queue.Pop(joined, sizeof(joined)));
    EXPECT_EQ(Bytes({0x86, 9, 2, 3, 4, 5, 6, 9}), Bytes(joined, joined + 8));  // the first nine were dropped

    list.StopReader();
    EXPECT_EQ(1, events.Count(CHidDeviceList::kReaderEnded));
    EXPECT_FALSE(list.IsReaderRunning());
}

// Whether the suspended thread is inside the system's wait for several objects: a
// HID reader waits so for its read or its stop, and nowhere else.
bool InWaitForSeveralObjects(HANDLE thread) {
    const auto* wait =
        reinterpret_cast<const BYTE*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtWaitForMultipleObjects"));
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!wait || !GetThreadContext(thread, &context)) return false;
#ifdef _WIN64
    const auto* at = reinterpret_cast<const BYTE*>(context.Rip);
#else
    const auto* at = reinterpret_cast<const BYTE*>(context.Eip);
#endif
    return at >= wait && at < wait + 32;  // the system call's stub
}

// A reader that does not end when told (here: held still, as by a driver that never
// completes its cancelled read) is let go after a while, never killed: the list can
// go meanwhile, and the reader ends by itself, without its report, once it runs again.
TEST(HidDeviceList, AReaderThatDoesNotEndIsLetGoNotKilled) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    Events events;
    auto list = std::make_unique<CHidDeviceList>();
    events.list = list.get();
    ASSERT_TRUE(list->Start(&Events::Callback, &events));
    ASSERT_TRUE(list->Select(FindEntry(*list, monitor->Path())));
    ASSERT_TRUE(list->OpenReadRecord());
    ASSERT_TRUE(list->StartReader(false));
    ASSERT_TRUE(monitor->Inject(devicesim::FirstGenReport({0x86, 1, 2, 3, 4, 5, 6, 7})));
    ASSERT_TRUE(PumpUntil([&] { return events.reports == 1; }));
    // The reader is the thread its report came on (not a new id in the thread list:
    // Wine hands a thread that just ended's id to the next one).
    ASSERT_NE(GetCurrentThreadId(), events.readerThread.load());
    HANDLE reader = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | SYNCHRONIZE | THREAD_QUERY_INFORMATION,
                               FALSE, events.readerThread);
    ASSERT_TRUE(reader);
    // Held in its wait for the next report: not in a callback, nor on its way out of
    // one still holding the lock that keeps callbacks from a list that goes.
    bool held = false;
    for (int attempt = 0; attempt < 200 && !held; ++attempt) {
        Sleep(10);
        ASSERT_NE(static_cast<DWORD>(-1), SuspendThread(reader));
        held = !events.calling && InWaitForSeveralObjects(reader);
        if (!held) ResumeThread(reader);
    }
    ASSERT_TRUE(held) << "the reader was never caught in its wait";

    const DWORD start = GetTickCount();
    list->StopAndCloseRead();
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_FALSE(list->IsReaderRunning());
    list.reset();
    ASSERT_TRUE(monitor->Inject(devicesim::FirstGenReport({0x86, 2, 2, 3, 4, 5, 6, 7})));
    Sleep(100);

    ResumeThread(reader);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader, 5000));
    DWORD exitCode = 1;
    GetExitCodeThread(reader, &exitCode);
    EXPECT_EQ(0u, exitCode) << "the reader was killed";
    EXPECT_EQ(1, events.reports);
    CloseHandle(reader);
}

// The reader's own share of a report is all it does until it reads again, its
// callback among it: a reader its own callback held longer than the device's period
// is traced as held up with that share, which excuses nothing. Rounds of three
// reports a period apart, the first held in the callback; the two others wait for
// the reader and come at once after it. A round where the machine held the reader up
// between those two as well (they reached the callback more than a burst apart) shows
// nothing either way, and another is played: a round whose two came at once must be
// traced.
TEST(HidDeviceList, AReaderHeldUpByItsOwnCallbackIsTracedWithThatShare) {
    constexpr DWORD kStallMs = 60;
    constexpr int kMaxRounds = 60;
    // Callbacks this close were reads closer than the hold-up's burst: between two reads
    // and between their callbacks lies the same work.
    constexpr double kSurelyABurstMs = CReadHoldUp::kBurstMs - 1;
    auto monitor = Plug(devicesim::FirstGenTouchMonitor(0x31C2));
    ASSERT_TRUE(monitor);
    CStandardOutputPipe output;
    ASSERT_TRUE(output.IsOpen());
    output.StartReading();
    struct Stalling {
        LONGLONG calledAt[3 * kMaxRounds] = {};
        std::atomic<int> reports{0};
        static void Callback(int code, DWORD, DWORD, void* user) {
            auto* self = static_cast<Stalling*>(user);
            if (code != CHidDeviceList::kReportRead) return;
            const int n = self->reports;
            if (n >= 3 * kMaxRounds) return;
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            self->calledAt[n] = now.QuadPart;
            self->reports = n + 1;
            if (n % 3 == 0) Sleep(kStallMs);
        }
    } stalling;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    CHidDeviceList list;
    ASSERT_TRUE(list.Start(&Stalling::Callback, &stalling));
    ASSERT_TRUE(list.Select(FindEntry(list, monitor->Path())));
    ASSERT_TRUE(list.OpenReadRecord());
    ASSERT_TRUE(list.StartReader(false));

    std::string line;
    double burstMs = 0;
    int round = 0;
    for (; round < kMaxRounds && line.empty(); ++round) {
        for (BYTE i = 0; i < 3; ++i)
            ASSERT_TRUE(monitor->Inject(devicesim::FirstGenReport({0x86, i, 2, 3, 4, 5, 6, 7}), i == 0 ? 0 : 8));
        ASSERT_TRUE(PumpUntil([&] { return stalling.reports == 3 * round + 3; }, 10000)) << stalling.reports;
        burstMs = static_cast<double>(stalling.calledAt[3 * round + 2] - stalling.calledAt[3 * round + 1]) * 1000.0 /
                  static_cast<double>(frequency.QuadPart);
        const bool surelyABurst = burstMs < kSurelyABurstMs;
        line = output.WaitForLine("HID reader held up", surelyABurst ? 5000 : 100);
        ASSERT_TRUE(!line.empty() || !surelyABurst)
            << "the two reports that waited came " << burstMs << " ms apart, and no hold-up was traced";
    }
    list.StopReader();
    ASSERT_FALSE(line.empty()) << "in " << round << " rounds the machine never let the reader take two waiting "
                               << "reports at once (the last " << burstMs << " ms apart)";
    double gapMs = 0, ownMs = 0;
    ASSERT_EQ(2, std::sscanf(line.c_str() + line.find("held up:"),
                             "held up: a report of device 31C2 read %lf ms after the one before (handled within %lf ms)",
                             &gapMs, &ownMs))
        << line;
    EXPECT_GE(ownMs, kStallMs - 1.0) << line;
    EXPECT_GE(gapMs, ownMs) << line;
}

TEST(HidDeviceList, ArrivalAndRemovalReachTheListThroughItsWindow) {
    Events events;
    CHidDeviceList list;
    events.list = &list;
    ASSERT_TRUE(list.Start(&Events::Callback, &events));
    const int before = list.GetCount();

    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    // Wine tells each arrival twice, the second time with the path in upper case.
    ASSERT_TRUE(PumpUntil([&] { return FindEntry(list, monitor->Path()) >= 0; }));
    PumpFor(300);
    EXPECT_EQ(before + 1, list.GetCount());
    EXPECT_EQ(1, events.Count(CHidDeviceList::kInterfaceAdded));

    const int position = FindEntry(list, monitor->Path());
    ASSERT_TRUE(monitor->Unplug());
    ASSERT_TRUE(PumpUntil([&] { return FindEntry(list, monitor->Path()) < 0; }));
    PumpFor(300);
    EXPECT_EQ(before, list.GetCount());
    ASSERT_EQ(1, events.Count(CHidDeviceList::kEntryRemoved));
    std::lock_guard<std::mutex> guard(events.mutex);
    for (const auto& e : events.seen) {
        if (e.first == CHidDeviceList::kEntryRemoved) {
            EXPECT_EQ(static_cast<DWORD>(position), e.second);
        }
    }
}

TEST(HidDeviceList, WritesTheWholeReportAndNothingWhenPackingFails) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    CHidDeviceList list;
    HidDeviceRecord* record = StartAndOpenWriteRecord(list, monitor->Path());
    ASSERT_TRUE(record);
    record->output.items[0].array = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(list.WriteReport(*record));
    ASSERT_TRUE(monitor->WaitForCaptured(1, kWaitMs));
    EXPECT_EQ(Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8}), monitor->Captured()[0].bytes);

    // An array the parser refuses: the report is not written at all.
    record->output.items[0].array = {9, 9, 9};
    EXPECT_FALSE(list.WriteReport(*record));
    EXPECT_NE(HIDP_STATUS_SUCCESS, record->output.items[0].status);
    Sleep(100);
    EXPECT_EQ(1u, monitor->Captured().size());
}

// A write the device never takes (here: the write record's handle swapped for a pipe
// that nobody reads, opened as the record is, where a write stays pending as with a
// driver that never completes it) is given up: the writer, and whoever waits for it
// (a close, the end of the library), is not held up without end. The record's own
// handle writes again afterwards.
TEST(HidDeviceList, AWriteTheDeviceNeverTakesIsGivenUp) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    CHidDeviceList list;
    HidDeviceRecord* record = StartAndOpenWriteRecord(list, monitor->Path());
    ASSERT_TRUE(record);
    record->output.items[0].array = {1, 2, 3, 4, 5, 6, 7, 8};

    wchar_t name[64];
    swprintf(name, 64, L"\\\\.\\pipe\\palmora-write-never-taken-%lu", GetCurrentProcessId());
    HANDLE reader = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                     nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    HANDLE stuck = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               record->overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, stuck);
    const HANDLE device = record->handle;
    record->handle = stuck;

    std::atomic<int> written{-1};
    std::thread writer([&] { written = list.WriteReport(*record) ? 1 : 0; });
    const DWORD start = GetTickCount();
    while (written == -1 && GetTickCount() - start < 20000) Sleep(10);
    const bool gaveUp = written != -1;
    if (!gaveUp) {
        // Take the report, so that the write ends and the test with it.
        std::vector<BYTE> taken(4096);
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD read = 0;
        if (ReadFile(reader, taken.data(), static_cast<DWORD>(taken.size()), nullptr, &overlapped) ||
            GetLastError() == ERROR_IO_PENDING)
            GetOverlappedResult(reader, &overlapped, &read, TRUE);
        CloseHandle(overlapped.hEvent);
    }
    writer.join();
    EXPECT_TRUE(gaveUp) << "the write waited for the device without end";
    EXPECT_EQ(0, written);
    record->handle = device;
    CloseHandle(stuck);
    CloseHandle(reader);

    ASSERT_TRUE(list.WriteReport(*record));
    ASSERT_TRUE(monitor->WaitForCaptured(1, kWaitMs));
    EXPECT_EQ(Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8}), monitor->Captured().back().bytes);
}

TEST(HidDevice, EmptyAndGoneReadsCarryTheirTags) {
    const struct {
        devicesim::HidIdentity identity;
        int tagPosition;
    } cases[] = {{devicesim::FirstGenTouchMonitor(), 7}, {devicesim::SecondGenTouchController(), 0}};
    for (const auto& c : cases) {
        auto plugged = Plug(c.identity);
        ASSERT_TRUE(plugged);
        OpenHid<CHWComHid2> device2;
        OpenHid<CHWComHid1> device1;
        CHWComHid1& device = c.tagPosition == 0 ? static_cast<CHWComHid1&>(device2) : device1;
        ASSERT_EQ(kOpened, device.Open(0));
        EXPECT_TRUE(device.IsOpened());
        Bytes packet(static_cast<size_t>(device.ReportLength()), 0x55);
        device.PopInput(packet.data(), device.ReportLength());
        Bytes expected(packet.size(), 0);
        expected[static_cast<size_t>(c.tagPosition)] = 0xF0;
        EXPECT_EQ(expected, packet);

        ASSERT_TRUE(plugged->Unplug());
        ASSERT_TRUE(PumpUntil([&] { return !device.IsOpened(); }));
        device.PopInput(packet.data(), device.ReportLength());
        expected[static_cast<size_t>(c.tagPosition)] = 0xF1;
        EXPECT_EQ(expected, packet);
        EXPECT_EQ(0u, device.GetFirmwareVer());
        EXPECT_EQ(7, device.ReadStatus());  // the poll sees it gone
    }
}

// The reader has a read pending on the device when it goes away.
TEST(HidDevice, UnpluggedWhileReadingClosesCleanly) {
    auto monitor = Plug(devicesim::FirstGenTouchMonitor());
    ASSERT_TRUE(monitor);
    auto device = std::make_unique<OpenHid<CHWComHid1>>();
    ASSERT_EQ(kOpened, device->Open(0));
    ASSERT_TRUE(monitor->Inject(devicesim::FirstGenReport({0x86, 1, 2, 3, 4, 5, 6, 7})));
    ASSERT_TRUE(PumpUntil([&] { return device->QueuedReports() == 1; }));
    ASSERT_TRUE(device->m_list.IsReaderRunning());

    ASSERT_TRUE(monitor->Unplug());
    ASSERT_TRUE(PumpUntil([&] { return !device->IsOpened(); }));
    EXPECT_EQ(-1, device->m_listIndex);
    EXPECT_FALSE(device->m_list.IsReaderRunning());
    EXPECT_FALSE(device->m_list.ReadRecord());
    device.reset();

    // Plugged again, a new object opens it and reads as before.
    ASSERT_TRUE(monitor->Replug());
    OpenHid<CHWComHid1> again;
    ASSERT_EQ(kOpened, again.Open(0));
    ASSERT_TRUE(monitor->Inject(devicesim::FirstGenReport({0x86, 9, 8, 7, 6, 5, 4, 3})));
    ASSERT_TRUE(PumpUntil([&] { return again.QueuedReports() == 1; }));
    BYTE joined[8];
    again.PopInput(joined, 8);
    EXPECT_EQ(Bytes({0x86, 9, 8, 7, 6, 5, 4, 3}), Bytes(joined, joined + 8));
}

}  // namespace
