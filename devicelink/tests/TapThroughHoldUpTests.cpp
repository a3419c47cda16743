// A tap or a stroke through the whole touch road while the link's HID reader is held
// up once: the poll (state machine, input queue, the ticks' phase) on a clock of the
// test's own, and its notifications fed to the touch pipeline in order, as the touch
// library does on the client's thread. A reader that falls behind hands the reports it
// missed over all at once, or the rest of the touch as many periods late; each tick
// that found nothing meanwhile would tell the library a release, and enough of them a
// lift. A held-up reader of up to five periods must still give the client its tap (one
// start, one end), and one of up to seven periods its stroke whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HWComHid1.h"
#include "PollPhase.h"
#include "RcDeviceManager.h"
#include "TouchPipeline.h"

namespace {

const LONGLONG kMs = 1000;  // the clock ticks in microseconds
const LONGLONG kPeriod = 8 * kMs;
const int kTapSamples = 12;

struct Read {
    LONGLONG at;  // when the link's reader read the report
    int x;
};

// A first-generation touch controller's joined touch report at (x, 2000).
std::vector<BYTE> TouchReportAt(int x) {
    const int y = 2000;
    return {0x41, 0x01, static_cast<BYTE>(x >> 4), static_cast<BYTE>((x & 0xF) << 4 | (y & 0xF)),
            static_cast<BYTE>(y >> 4), 0x50, 0x01, 0x00};
}

class CReadFedDevice : public CHWComHid1 {
public:
    int Open(int) override {
        m_kind = kKindHid1Coded;
        m_hwType = 7;
        m_productId = 0x4C00;
        m_firmwareWord = 0x4C000123;
        m_listIndex = 0;
        m_interfaces = {{0x4C00, L"touch"}};
        BeginSequence();
        return kOpened;
    }
    int OpenInterface(const WCHAR*) override { return Open(0); }
    BOOL IsOpened() const override { return TRUE; }
    void Arrive(const Read& read) { m_queue.Push(TouchReportAt(read.x), read.at); }
};

class COneDeviceSource : public CRcDeviceSource {
public:
    CHWComBase* Create(RcFamily family) override {
        if (family != RcFamily::Hid1 || device) return nullptr;
        device = new CReadFedDevice;
        return device;
    }
    CReadFedDevice* device = nullptr;
};

// The ticks are the test's: it keeps the calls and moves the time itself.
class CSteppedTime : public CRcTimeSource {
public:
    DWORD NowMs() override { return static_cast<DWORD>(now / kMs); }
    void Wait(DWORD ms) override { now += ms * kMs; }
    void StartTicks(UINT, UINT, PollCalls c) override { calls = std::move(c); }
    void StopTicks() override {}
    bool StopTicksWithin(DWORD, std::function<void()>) override { return true; }
    LONGLONG now = 0;
    PollCalls calls;
};

// What the client of the link was told: the code, and for a touch the x of the
// packet it fetched.
struct Told {
    LONGLONG at;
    int code;
    int x;
};

struct Listener {
    CRcDeviceManager* manager = nullptr;
    CSteppedTime* time = nullptr;
    std::vector<Told> told;
};
Listener* g_listener = nullptr;

void CALLBACK OnLinkNotification(WPARAM code, LPARAM, LPARAM) {
    Told t{g_listener->time->now, static_cast<int>(code & 0xFFFF), -1};
    if (t.code == 0x86) {
        BYTE packet[KELVORC_PACKET_SIZE] = {};
        g_listener->manager->GetPacket(packet, KELVORC_PACKET_SIZE, -1);
        t.x = packet[0] << 4 | packet[1] >> 4;
    }
    g_listener->told.push_back(t);
}

enum class Ticks {
    OnGrid,      // every period on a fixed grid
    AsTheTicker  // placed and waiting for reports as the library's ticker does
};

// Polls from firstDue until `end`, the reports reaching the queue as they were read;
// when each tick began, into ticked when given.
std::vector<Told> Poll(const std::vector<Read>& reads, Ticks ticks, LONGLONG firstDue, LONGLONG end,
                       std::vector<LONGLONG>* ticked = nullptr) {
    COneDeviceSource source;
    CSteppedTime time;
    time.now = firstDue - kPeriod;
    LONG state = 2;
    Listener listener;
    listener.time = &time;
    g_listener = &listener;
    CRcDeviceManager manager(source, time, state);
    listener.manager = &manager;
    EXPECT_EQ(KELVORC_INIT_OK, manager.InitPlugin(&OnLinkNotification, KELVORC_TOUCH_CLIENT_KEY));
    size_t next = 0;
    const auto arrive = [&] {
        for (; next < reads.size() && reads[next].at <= time.now; ++next) source.device->Arrive(reads[next]);
    };
    CPollPhase phase(kPeriod, 1000 * kMs, firstDue);
    LONGLONG grid = firstDue;
    while (time.now < end) {
        const LONGLONG due = ticks == Ticks::AsTheTicker ? phase.Due() : grid;
        // The ticker sleeps whole milliseconds.
        if (due > time.now) time.now += (due - time.now + kMs - 1) / kMs * kMs;
        arrive();
        if (ticks == Ticks::AsTheTicker) {
            for (const LONGLONG limit = phase.WaitLimit(); time.now < limit && !time.calls.reportWaiting();) {
                time.now += kMs;
                arrive();
            }
        }
        const LONGLONG began = time.now;
        if (ticked) ticked->push_back(began);
        const std::vector<LONGLONG> arrivals = time.calls.tick();
        if (ticks == Ticks::AsTheTicker) phase.Ticked(began, time.now, arrivals);
        grid += kPeriod;
    }
    g_listener = nullptr;
    return listener.told;
}

class CSteppedClock final : public ITickClock {
public:
    uint32_t NowMs() const override { return now; }
    uint32_t now = 0;
};

struct TouchEvents : ITouchEventSink {
    struct Event {
        UINT code;
        uint32_t atMs;
    };
    const CSteppedClock* clock = nullptr;
    std::vector<Event> events;
    void OnTouchEvent(UINT code, PMR_TOUCH_EVENT&) override { events.push_back({code, clock->now}); }
};

// The client's events from `from` on, the notifications before it fed as well.
std::vector<TouchEvents::Event> TimedEventsFrom(const std::vector<Told>& told, LONGLONG from) {
    CSteppedClock clock;
    TouchEvents client;
    client.clock = &clock;
    CTouchPipeline pipeline(clock);
    pipeline.SetEventSink(&client);
    pipeline.StartHandling({{0, 0xF000, 1}});
    size_t before = 0;
    for (const Told& t : told) {
        clock.now = static_cast<uint32_t>(t.at / kMs);
        if (t.code == 0x86)
            pipeline.FeedSample(0, t.x, 2000, 0x50, 1);
        else
            pipeline.FeedRelease(0);
        if (t.at < from) before = client.events.size();
    }
    return std::vector<TouchEvents::Event>(client.events.begin() + static_cast<std::ptrdiff_t>(before),
                                           client.events.end());
}

std::vector<UINT> EventsFrom(const std::vector<Told>& told, LONGLONG from) {
    std::vector<UINT> codes;
    for (const TouchEvents::Event& e : TimedEventsFrom(told, from)) codes.push_back(e.code);
    return codes;
}

struct HoldUp {
    int readBefore;   // tap samples the reader read on time first
    LONGLONG gap;     // from the last of them to the first read after the hold-up
};

// A stroke, a second and a half of nothing, then the tap; its reports are read
// 200 us after they were sent, but those sent during the hold-up, read one after the
// other 300 us apart once it ends.
std::vector<Read> StrokeThenTap(LONGLONG tapFrom, const HoldUp& holdUp) {
    std::vector<Read> reads;
    for (int i = 0; i < 30; ++i) reads.push_back({tapFrom - 1640 * kMs + i * kPeriod, 1000 + 20 * i});
    const LONGLONG kReadDelay = 200;
    const LONGLONG before = tapFrom + (holdUp.readBefore - 1) * kPeriod + kReadDelay;
    const LONGLONG resume = before + holdUp.gap;
    int held = 0;
    for (int i = 0; i < kTapSamples; ++i) {
        const LONGLONG sent = tapFrom + i * kPeriod;
        LONGLONG at = sent + kReadDelay;
        if (i >= holdUp.readBefore && sent <= resume) at = std::max(at, resume + 300 * held++);
        reads.push_back({at, 100 + i});
    }
    std::sort(reads.begin(), reads.end(), [](const Read& a, const Read& b) { return a.at < b.at; });
    return reads;
}

// Wherever in the tap the reader is held up for two to five periods, and whatever the
// ticks' phase, the client gets the tap: its start, and one end.
TEST(TapThroughHoldUp, AReaderHeldUpUpToFivePeriodsKeepsTheTap) {
    const LONGLONG tapFrom = 3000 * kMs + 137;
    for (const Ticks ticks : {Ticks::OnGrid, Ticks::AsTheTicker})
        for (LONGLONG phase = 0; phase < kPeriod; phase += 2 * kMs)
            for (int readBefore = 0; readBefore < kTapSamples; ++readBefore)
                for (LONGLONG gap = 16 * kMs; gap <= 40 * kMs; gap += 4 * kMs) {
                    const std::vector<Read> reads = StrokeThenTap(tapFrom, {readBefore, gap});
                    const std::vector<Told> told = Poll(reads, ticks, 1000 * kMs + phase, tapFrom + 400 * kMs);
                    const std::vector<UINT> events = EventsFrom(told, tapFrom);
                    const auto count = [&](UINT code) { return std::count(events.begin(), events.end(), code); };
                    EXPECT_EQ(1, count(PMRNOTI_TOUCH_START)) << "ticks " << static_cast<int>(ticks) << ", phase "
                                                             << phase << " us, held after sample " << readBefore
                                                             << " for " << gap / kMs << " ms";
                    EXPECT_EQ(1, count(PMRNOTI_TOUCH_END)) << "ticks " << static_cast<int>(ticks) << ", phase "
                                                           << phase << " us, held after sample " << readBefore
                                                           << " for " << gap / kMs << " ms";
                    if (HasFailure()) return;
                }
}

// How the reports that the reader missed during a hold-up reach it once it ends.
enum class Catch {
    AllAtOnce,  // one after the other, 300 us apart
    InStep      // each a period after the one before: the whole rest of the stroke late
};

// A stroke of samples along x, sent a period apart from strokeFrom on, read 200 us after
// they were sent but for those the hold-up kept back.
std::vector<Read> StrokeHeldUp(LONGLONG strokeFrom, int samples, const HoldUp& holdUp, Catch caught) {
    std::vector<Read> reads;
    const LONGLONG kReadDelay = 200;
    const LONGLONG before = strokeFrom + (holdUp.readBefore - 1) * kPeriod + kReadDelay;
    const LONGLONG resume = before + holdUp.gap;
    int held = 0;
    for (int i = 0; i < samples; ++i) {
        LONGLONG at = strokeFrom + i * kPeriod + kReadDelay;
        if (i >= holdUp.readBefore) {
            if (caught == Catch::InStep)
                at = std::max(at, resume + (i - holdUp.readBefore) * kPeriod);
            else if (at <= resume)
                at = std::max(at, resume + 300 * held++);
        }
        reads.push_back({at, 1000 + 40 * i});
    }
    std::sort(reads.begin(), reads.end(), [](const Read& a, const Read& b) { return a.at < b.at; });
    return reads;
}

// A stroke whose reports reach the link late but whole, held up for as long as seven
// periods anywhere along it, all at once or the rest of it in step, is one touch: every
// sample after the three of its landing reaches the client (its start and its moves),
// and it ends once, on the eighth poll without a sample after the last, as a stroke
// never held up does.
TEST(TapThroughHoldUp, AStrokeWhoseSamplesComeLateButWholeIsOneTouch) {
    const LONGLONG strokeFrom = 3000 * kMs + 137;
    const int kSamples = 16;
    for (const Catch caught : {Catch::AllAtOnce, Catch::InStep})
        for (const Ticks ticks : {Ticks::OnGrid, Ticks::AsTheTicker})
            for (LONGLONG phase = 0; phase < kPeriod; phase += 2 * kMs)
                for (int readBefore = 1; readBefore < kSamples; readBefore += 2)
                    for (LONGLONG gap = 2 * kPeriod; gap <= 7 * kPeriod; gap += kPeriod) {
                        const std::vector<Read> reads = StrokeHeldUp(strokeFrom, kSamples, {readBefore, gap}, caught);
                        std::vector<LONGLONG> polls;
                        const std::vector<Told> told =
                            Poll(reads, ticks, 1000 * kMs + phase, strokeFrom + 600 * kMs, &polls);
                        const std::vector<TouchEvents::Event> events = TimedEventsFrom(told, strokeFrom);
                        const auto count = [&](UINT code) {
                            return std::count_if(events.begin(), events.end(),
                                                 [code](const TouchEvents::Event& e) { return e.code == code; });
                        };
                        const std::string where = "caught " + std::to_string(static_cast<int>(caught)) + ", ticks " +
                                                  std::to_string(static_cast<int>(ticks)) + ", phase " +
                                                  std::to_string(phase) + " us, held after sample " +
                                                  std::to_string(readBefore) + " for " + std::to_string(gap / kMs) +
                                                  " ms";
                        EXPECT_EQ(1, count(PMRNOTI_TOUCH_START)) << where;
                        EXPECT_EQ(kSamples - 4, count(PMRNOTI_TOUCH_MOVE)) << where;
                        EXPECT_EQ(1, count(PMRNOTI_TOUCH_END)) << where;
                        // The poll that took the last sample, and the eighth after it.
                        const auto took = std::lower_bound(polls.begin(), polls.end(), reads.back().at);
                        if (!events.empty() && polls.end() - took > 8) {
                            EXPECT_EQ(took[8] / kMs, events.back().atMs) << where << ": the end";
                        }
                        if (HasFailure()) return;
                    }
}

}  // namespace
