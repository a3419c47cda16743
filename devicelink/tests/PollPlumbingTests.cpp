// The road of a report's arrival time from the device to the poll's ticker, on a
// clock that moves only when the ticker sleeps: the report waits in a HID device
// object's input queue with the time it arrived (as the reader thread leaves it, or
// stamped by the reader's own code), PopInput takes it, TakeReportArrivals hands the
// touch reports' times to the poll cycle, the cycle to the ticker (CPollTicker, the
// library's own), whose phase decides when the next cycle comes. Two first-generation
// touch controllers are listed, the first one active; reports are scripted at given
// times and reach their device's queue as the clock passes them (the clock stops at
// each on the way).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "HWComHid1.h"
#include "PollTicker.h"
#include "RcDeviceManager.h"
#include "StandardOutputPipe.h"

namespace {

const LONGLONG kMs = 1000;  // the clock ticks in microseconds
const LONGLONG kPeriod = 8 * kMs;
const LONGLONG kStart = 1000 * kMs;

// A touch sample and an event (a battery or docking change) as a first-generation
// touch controller's joined reports give them.
const std::vector<BYTE> kTouchReport = {0x41, 0x01, 0x12, 0x34, 0x56, 0x50, 0x01, 0x00};
const std::vector<BYTE> kEventReport = {0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0xEE};

class CQueueFedDevice;

struct ScriptedReport {
    LONGLONG at;
    int device;  // list position
    std::vector<BYTE> bytes;
};

// The clock of the ticker and the poll: it moves when they sleep or wait, and hands
// each scripted report to its device once it has passed the report's time. Once past
// the script's end it tells so and lets real time pass, until the poll is stopped.
class CScriptedClock : public CPollClock {
public:
    CScriptedClock(std::vector<ScriptedReport> script, LONGLONG end)
        : m_script(std::move(script)), m_end(end), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        std::sort(m_script.begin(), m_script.end(),
                  [](const ScriptedReport& a, const ScriptedReport& b) { return a.at < b.at; });
    }
    ~CScriptedClock() override { CloseHandle(m_done); }

    LONGLONG Now() override { return m_now; }
    LONGLONG Frequency() override { return 1000 * kMs; }
    void Sleep(DWORD ms) override;

    void AddDevice(CQueueFedDevice* device) {
        std::lock_guard<std::mutex> guard(m_devicesLock);
        m_devices.push_back(device);
    }
    bool WaitUntilDone() { return WaitForSingleObject(m_done, 60000) == WAIT_OBJECT_0; }

private:
    std::vector<ScriptedReport> m_script;
    size_t m_next = 0;
    LONGLONG m_end;
    std::atomic<LONGLONG> m_now{kStart};
    HANDLE m_done;
    std::mutex m_devicesLock;
    std::vector<CQueueFedDevice*> m_devices;
};

// How a report reaches a device's queue.
enum class Arrival {
    Stamped,       // with its scripted time
    ReaderStamps,  // as the reader read it: its input items, stamped when they came
};

// A listed first-generation touch controller whose input queue the clock fills; it
// notes the time of every poll that reads it.
class CQueueFedDevice : public CHWComHid1 {
public:
    CQueueFedDevice(std::shared_ptr<CScriptedClock> clock, Arrival arrival,
                    std::shared_ptr<std::vector<LONGLONG>> polls)
        : m_clock(*clock), m_arrival(arrival), m_polls(std::move(polls)) {
        m_arrivalClock = std::move(clock);
    }

    int Open(int) override {
        m_kind = kKindHid1Coded;
        m_hwType = 7;
        m_productId = 0x4C00;
        m_firmwareWord = 0x4C000123;
        m_listIndex = 0;
        m_interfaces = {{0x4C00, L"touch-a"}, {0x4C00, L"touch-b"}};
        BeginSequence();
        m_clock.AddDevice(this);
        return kOpened;
    }
    int OpenInterface(const WCHAR*) override { return Open(0); }
    BOOL IsOpened() const override { return TRUE; }
    int ReadStatus() override {
        const LONGLONG now = m_clock.Now();
        if (m_polls->empty() || m_polls->back() != now) m_polls->push_back(now);  // a cycle may read again
        return CHWComHid1::ReadStatus();
    }
    void Arrive(const std::vector<BYTE>& report, LONGLONG at) {
        if (m_arrival == Arrival::Stamped) {
            m_queue.Push(report, at);
            return;
        }
        // The layout of these controllers: an array of the report's last seven bytes,
        // then a value of its first.
        HidDataItem array, value;
        array.array.assign(report.begin() + 1, report.end());
        value.value = report[0];
        QueueReadReport({array, value});
    }

private:
    CScriptedClock& m_clock;
    Arrival m_arrival;
    std::shared_ptr<std::vector<LONGLONG>> m_polls;
};

void CScriptedClock::Sleep(DWORD ms) {
    const LONGLONG until = m_now + static_cast<LONGLONG>(ms) * kMs;
    {
        std::lock_guard<std::mutex> guard(m_devicesLock);
        for (; m_next < m_script.size() && m_script[m_next].at <= until; ++m_next) {
            const ScriptedReport& report = m_script[m_next];
            m_now = std::max<LONGLONG>(m_now, report.at);
            if (report.device < static_cast<int>(m_devices.size()))
                m_devices[static_cast<size_t>(report.device)]->Arrive(report.bytes, report.at);
        }
    }
    m_now = until;
    if (m_now >= m_end) {
        SetEvent(m_done);
        ::Sleep(1);
    }
}

// Two controllers of the first generation; the polls of each are noted.
class CQueueFedSource : public CRcDeviceSource {
public:
    CQueueFedSource(std::shared_ptr<CScriptedClock> clock, Arrival arrival)
        : m_clock(std::move(clock)), m_arrival(arrival) {}
    CHWComBase* Create(RcFamily family) override {
        if (family != RcFamily::Hid1 || m_created == 2) return nullptr;
        return new CQueueFedDevice(m_clock, m_arrival, polls[m_created++]);
    }
    std::shared_ptr<std::vector<LONGLONG>> polls[2] = {std::make_shared<std::vector<LONGLONG>>(),
                                                       std::make_shared<std::vector<LONGLONG>>()};

private:
    std::shared_ptr<CScriptedClock> m_clock;
    Arrival m_arrival;
    int m_created = 0;
};

// The library's ticker on the scripted clock.
class CScriptedTime : public CRcTimeSource {
public:
    explicit CScriptedTime(std::shared_ptr<CScriptedClock> clock) : m_clock(std::move(clock)) {}
    ~CScriptedTime() override { StopTicks(); }
    DWORD NowMs() override { return static_cast<DWORD>(m_clock->Now() / kMs); }
    void Wait(DWORD ms) override { m_clock->Sleep(ms); }
    void StartTicks(UINT periodMs, UINT resolutionMs, PollCalls calls) override {
        m_ticker = std::make_unique<CPollTicker>(periodMs, resolutionMs, std::move(calls), m_clock);
    }
    void StopTicks() override { m_ticker.reset(); }
    bool StopTicksWithin(DWORD, std::function<void()>) override {
        StopTicks();
        return true;
    }

private:
    std::shared_ptr<CScriptedClock> m_clock;
    std::unique_ptr<CPollTicker> m_ticker;
};

void CALLBACK IgnoreNotification(WPARAM, LPARAM, LPARAM) {}

// Touches of six reports `every` apart (up to 300 us late), from `from` on for
// `durationMs`, each after a pause of 60 to 68 ms.
void AddTouches(std::vector<ScriptedReport>& script, int device, const std::vector<BYTE>& bytes, LONGLONG from,
                LONGLONG durationMs, unsigned seed, LONGLONG every = kPeriod) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<LONGLONG> jitter(0, 300), pause(60 * kMs, 68 * kMs);
    for (LONGLONG touch = from; touch < from + durationMs * kMs; touch += 6 * every + pause(random))
        for (int i = 0; i < 6; ++i) script.push_back({touch + i * every + jitter(random), device, bytes});
}

struct Played {
    std::vector<LONGLONG> activePolls;  // when the active device was polled, each cycle once
};

Played Play(std::vector<ScriptedReport> script, UINT clientKey, LONGLONG durationMs,
            Arrival arrival = Arrival::Stamped) {
    auto clock = std::make_shared<CScriptedClock>(std::move(script), kStart + durationMs * kMs);
    CQueueFedSource source(clock, arrival);
    CScriptedTime time(clock);
    LONG state = 2;
    Played played;
    {
        CRcDeviceManager manager(source, time, state);
        EXPECT_EQ(KELVORC_INIT_OK, manager.InitPlugin(&IgnoreNotification, clientKey));
        EXPECT_EQ(2, manager.GetOpenedCount());
        EXPECT_TRUE(clock->WaitUntilDone());
    }
    played.activePolls = *source.polls[0];
    return played;
}

std::vector<LONGLONG> Intervals(const std::vector<LONGLONG>& times) {
    std::vector<LONGLONG> intervals;
    for (size_t k = 1; k < times.size(); ++k) intervals.push_back(times[k] - times[k - 1]);
    return intervals;
}

// The wait of each scripted report of the device: until the first poll at or after
// its arrival.
std::vector<LONGLONG> Waits(const std::vector<ScriptedReport>& script, int device, const std::vector<LONGLONG>& polls) {
    std::vector<LONGLONG> waits;
    for (const ScriptedReport& report : script) {
        if (report.device != device) continue;
        const auto poll = std::lower_bound(polls.begin(), polls.end(), report.at);
        if (poll != polls.end()) waits.push_back(*poll - report.at);
    }
    return waits;
}

// The active controller's touches steer the poll: beside a second controller whose
// touches come half a period later, each of the active one's reports is taken about
// the margin after it came (but the first two of each touch: the first is where the
// touch begins, the second may wait for the ticks' minimum spacing), and the period
// stays. Also when the arrivals are the ones the reader's own code stamps.
TEST(PollPlumbing, TheActiveDevicesTouchReportsSteerThePoll) {
    for (const Arrival arrival : {Arrival::Stamped, Arrival::ReaderStamps}) {
        SCOPED_TRACE(arrival == Arrival::Stamped ? "stamped arrivals" : "stamped by the reader");
        std::vector<ScriptedReport> script;
        AddTouches(script, 0, kTouchReport, kStart + 100 * kMs, 10000, 1);
        AddTouches(script, 1, kTouchReport, kStart + 104 * kMs, 10000, 2);
        const Played played = Play(script, KELVORC_TOUCH_CLIENT_KEY, 11000, arrival);

        const std::vector<LONGLONG> polls = played.activePolls;
        ASSERT_GT(polls.size(), 1000u);
        const std::vector<LONGLONG> intervals = Intervals(polls);
        EXPECT_GE(*std::min_element(intervals.begin(), intervals.end()), kPeriod / 2);
        EXPECT_NEAR(static_cast<double>(kPeriod), static_cast<double>(polls.back() - polls.front()) / intervals.size(),
                    0.1 * kMs);

        std::vector<ScriptedReport> active;
        for (const ScriptedReport& report : script)
            if (report.device == 0) active.push_back(report);
        std::sort(active.begin(), active.end(),
                  [](const ScriptedReport& a, const ScriptedReport& b) { return a.at < b.at; });
        const std::vector<LONGLONG> waits = Waits(active, 0, polls);
        ASSERT_EQ(active.size(), waits.size());
        // The first two touches show that the reports come once a period.
        for (size_t i = 12; i < waits.size(); ++i) {
            if (i % 6 >= 2) {
                EXPECT_LE(waits[i], 3 * kMs) << "report " << i;
            }
        }
    }
}

// Reports that must not steer the poll leave its ticks on their fixed grid, every
// interval exactly the period: touches of the device that is not the active one,
// events (not touches) of the active one, and touches for a client with the standard
// key (whose poll ticks every 10 ms and takes a controller of this kind every second
// tick: its touches come once that period, as would steer a touch client's poll).
TEST(PollPlumbing, OtherReportsLeaveTheGrid) {
    const struct {
        const char* name;
        int device;
        std::vector<BYTE> bytes;
        UINT clientKey;
        LONGLONG reportEvery;
        LONGLONG interval;
    } cases[] = {
        {"touches of the other device", 1, kTouchReport, KELVORC_TOUCH_CLIENT_KEY, kPeriod, kPeriod},
        {"events of the active device", 0, kEventReport, KELVORC_TOUCH_CLIENT_KEY, kPeriod, kPeriod},
        {"touches for the standard key", 0, kTouchReport, KELVORC_STANDARD_CLIENT_KEY, 10 * kMs, 20 * kMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptedReport> script;
        AddTouches(script, c.device, c.bytes, kStart + 100 * kMs + 3300, 3000, 3, c.reportEvery);
        const Played played = Play(script, c.clientKey, 4000);
        const std::vector<LONGLONG> intervals = Intervals(played.activePolls);
        ASSERT_GT(intervals.size(), 100u);
        for (size_t k = 0; k < intervals.size(); ++k) EXPECT_EQ(c.interval, intervals[k]) << "interval " << k;
    }
}

// A clock on which the ticker's fifth sleep wakes 100 ms late, as a thread the machine
// did not run; real time passes a millisecond a sleep.
class CLateOnceClock : public CPollClock {
public:
    LONGLONG Now() override { return m_now; }
    LONGLONG Frequency() override { return 1000 * kMs; }
    void Sleep(DWORD ms) override {
        m_now += static_cast<LONGLONG>(ms) * kMs + (++m_sleeps == 5 ? 100 * kMs : 0);
        ::Sleep(1);
    }

private:
    std::atomic<LONGLONG> m_now{kStart};
    std::atomic<int> m_sleeps{0};
};

// The ticker tells a late tick without waiting for the program's output: a pipe
// nobody reads holds no tick up, and the line arrives once the pipe is read.
TEST(PollPlumbing, ALateTickIsToldWithoutWaitingForTheOutput) {
    CStandardOutputPipe output;
    ASSERT_TRUE(output.IsOpen());
    ASSERT_TRUE(output.Fill());
    std::atomic<int> ticks{0};
    const HANDLE ticked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PollCalls calls;
    calls.tick = [&] {
        if (++ticks == 20) SetEvent(ticked);
        return std::vector<LONGLONG>();
    };
    {
        CPollTicker ticker(8, 0, calls, std::make_shared<CLateOnceClock>());
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ticked, 30000)) << "the ticks stopped after " << ticks;
        output.StartReading();
        EXPECT_NE("", output.WaitForLine("poll held up: a tick came 1", 30000));
    }
    CloseHandle(ticked);
}

}  // namespace
