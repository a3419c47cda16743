// The whole touch road without a window: raw samples and releases of a touch
// controller in, touch start, move and end events with their blocks out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "FakeClock.h"
#include "TouchPipeline.h"

namespace {

constexpr WORD kId = 0xF000;

struct Event {
    UINT code;
    WORD deviceId;
    int x, y;
    PMR_MOTION_RECORD record;
};

class CRecordingClient : public ITouchEventSink {
public:
    std::vector<Event> seen;
    std::function<void(const Event&)> during;

    void OnTouchEvent(UINT code, PMR_TOUCH_EVENT& event) override {
        EXPECT_NE(event.motion, nullptr);
        EXPECT_EQ(event.x, event.motion->x);
        EXPECT_EQ(event.y, event.motion->y);
        seen.push_back(Event{code, event.deviceId, event.x, event.y, *event.motion});
        if (during) during(seen.back());
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const Event& e : seen) codes.push_back(e.code);
        return codes;
    }
};

class TouchPipelineTest : public ::testing::Test {
protected:
    TouchPipelineTest() : pipeline(clock) { pipeline.SetEventSink(&client); }

    void Sample(int h, int x, int y, int pressure = 80) {
        clock.now += 8;
        pipeline.FeedSample(h, x, y, pressure, 1);
    }
    // Feeds releases until the client sees an end; returns how many it took.
    int ReleasesUntilEnd(int h, int atMost = 500) {
        for (int n = 1; n <= atMost; ++n) {
            clock.now += 8;
            pipeline.FeedRelease(h);
            if (!client.seen.empty() && client.seen.back().code == PMRNOTI_TOUCH_END) return n;
        }
        return -1;
    }

    CFakeClock clock;
    CRecordingClient client;
    CTouchPipeline pipeline;
};

TEST_F(TouchPipelineTest, ATouchReachesTheClientAsOneStartTheMovesAndOneEnd) {
    pipeline.StartHandling({{0, kId, 1}});
    struct Step {
        int x, y, pressure;
        UINT code;  // 0: no event
        int tx, ty, state;
    } const steps[] = {
        {1000, 3000, 80, 0, 0, 0, 0},  // the first three samples are eaten
        {1004, 3000, 80, 0, 0, 0, 0},
        {1008, 3000, 80, 0, 0, 0, 0},
        {1012, 3000, 80, PMRNOTI_TOUCH_START, 1012, 4096 - 3000, PMR_MOTION_TOUCH},
        {1020, 3010, 80, PMRNOTI_TOUCH_MOVE, 1016, 4096 - 3005, PMR_MOTION_HOLD},
        {1060, 3010, 80, PMRNOTI_TOUCH_MOVE, 1031, 4096 - 3007, PMR_MOTION_HOLD},  // 1030.67
        {1230, 3020, 80, PMRNOTI_TOUCH_MOVE, 1081, 4096 - 3010, PMR_MOTION_RIGHT},  // 1080.5
        {1260, 3020, 0, 0, 0, 0, 0},  // no pressure: a release
    };
    size_t expectedEvents = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "sample at " << s.x);
        Sample(0, s.x, s.y, s.pressure);
        if (s.code == 0) {
            EXPECT_EQ(client.seen.size(), expectedEvents);
            continue;
        }
        ASSERT_EQ(client.seen.size(), ++expectedEvents);
        const Event& e = client.seen.back();
        EXPECT_EQ(e.code, s.code);
        EXPECT_EQ(e.deviceId, kId);
        EXPECT_EQ(e.x, s.tx);
        EXPECT_EQ(e.y, s.ty);
        EXPECT_EQ(e.record.state, s.state);
        EXPECT_EQ(e.record.time, clock.now);
        EXPECT_EQ(e.record.pressure, 80);
    }
    // The pressure-less sample was the tracker's first release; the dummy eater
    // swallows three link releases, then four more reach the tracker.
    EXPECT_EQ(ReleasesUntilEnd(0), 3 + 4);
    const Event& end = client.seen.back();
    EXPECT_EQ(end.x, 1081);
    EXPECT_EQ(end.record.state, PMR_MOTION_RIGHT);
    EXPECT_EQ(end.record.consumed, 1);  // the move was delivered before
    EXPECT_EQ(client.Codes(), (std::vector<UINT>{PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE,
                                                 PMRNOTI_TOUCH_MOVE, PMRNOTI_TOUCH_MOVE,
                                                 PMRNOTI_TOUCH_END}));
}

TEST_F(TouchPipelineTest, TheEndFactorAndTheDevicesEndReplySetHowManyReleasesEndATouch) {
    struct Case {
        int endFactor;
        bool endReply;
        int releases;
    } const cases[] = {{1, false, 3 + 5}, {20, false, 3 + 100}, {1, true, 3 + 1}, {20, true, 3 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.endFactor << " reply " << c.endReply);
        pipeline.StartHandling({{0, kId, c.endFactor}});
        client.seen.clear();
        for (int i = 0; i < 5; ++i) Sample(0, 2000, 2000);
        if (c.endReply) pipeline.EndTouchOnNextRelease(0);
        EXPECT_EQ(ReleasesUntilEnd(0), c.releases);
        EXPECT_EQ(client.Codes(), (std::vector<UINT>{PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_MOVE,
                                                     PMRNOTI_TOUCH_END}));
    }
    // The reply without a touch in progress reaches no client.
    client.seen.clear();
    pipeline.EndTouchOnNextRelease(0);
    pipeline.FeedRelease(0);
    pipeline.FeedReleaseToAll();
    EXPECT_TRUE(client.seen.empty());
}

TEST_F(TouchPipelineTest, EachHardwareIndexReachesTheClientWithItsOwnDeviceId) {
    // Position 1's hardware matched no device record: its tracker never reports.
    pipeline.StartHandling({{1, 0xF001, 1}, {0, 0, 1}, {2, 0xF002, 1}});
    const CHardwareTable& table = pipeline.Hardware();
    EXPECT_EQ(table.HighestHardwareIndex(), 2);
    EXPECT_EQ(table.DeviceIdOf(2), 0xF002);
    EXPECT_EQ(table.DeviceIdOf(0), 0);
    EXPECT_EQ(table.DeviceIdOf(-1), 0);
    EXPECT_EQ(table.DeviceIdOf(3), 0);
    EXPECT_EQ(table.HardwareIndexOf(0xF001), 1);
    EXPECT_EQ(table.HardwareIndexOf(0x1234), 0);
    EXPECT_EQ(table.HardwareIndexOf(0), 0);
    EXPECT_NE(table.TrackerOf(0), nullptr);
    EXPECT_EQ(table.TrackerOf(7), nullptr);

    for (int h : {0, 1, 2, 7})
        for (int i = 0; i < 4; ++i) Sample(h, 500 + 100 * h, 500);
    ASSERT_EQ(client.seen.size(), 2u);
    EXPECT_EQ(client.seen[0].deviceId, 0xF001);
    EXPECT_EQ(client.seen[0].x, 600);
    EXPECT_EQ(client.seen[1].deviceId, 0xF002);
    EXPECT_EQ(client.seen[1].x, 700);
    // Releases of a link notification that names no hardware go to every chain.
    for (int i = 0; i < 8; ++i) pipeline.FeedReleaseToAll();
    ASSERT_EQ(client.seen.size(), 4u);
    EXPECT_EQ(client.seen[2].code, PMRNOTI_TOUCH_END);
    EXPECT_EQ(client.seen[2].deviceId, 0xF001);
    EXPECT_EQ(client.seen[3].code, PMRNOTI_TOUCH_END);
    EXPECT_EQ(client.seen[3].deviceId, 0xF002);
    EXPECT_NE(table.TrackerOf(0), nullptr);
    EXPECT_EQ(table.TrackerOf(0)->State(), PMR_MOTION_NONE);  // its touch ended too
}

// The client stops touch handling (or stops and starts it again) from inside its
// touch handler: the running tracker must outlive the handler, and nothing more
// reaches the client from the stopped hardware.
TEST_F(TouchPipelineTest, StoppingHandlingInsideTheHandlerFreesTheTrackerAfterTheSend) {
    struct Case {
        UINT stopOn;
        bool restart;
    } const cases[] = {{PMRNOTI_TOUCH_START, false}, {PMRNOTI_TOUCH_MOVE, false},
                       {PMRNOTI_TOUCH_END, false}, {PMRNOTI_TOUCH_MOVE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop on " << c.stopOn << " restart " << c.restart);
        CFakeClock clock;
        CTouchPipeline pipeline(clock);
        CRecordingClient client;
        pipeline.SetEventSink(&client);
        pipeline.StartHandling({{0, kId, 1}});
        std::weak_ptr<CMotionTracker> running = pipeline.Hardware().TrackerOf(0);
        bool stopped = false;
        client.during = [&](const Event& e) {
            if (stopped || e.code != c.stopOn) return;
            stopped = true;
            EXPECT_TRUE(pipeline.IsDelivering());
            pipeline.StopHandling();
            if (c.restart) pipeline.StartHandling({{0, kId, 1}});
            EXPECT_FALSE(running.expired());  // still running below this handler
        };
        for (int i = 0; i < 5; ++i) pipeline.FeedSample(0, 1000, 1000, 50, 1);
        for (int i = 0; i < 8; ++i) pipeline.FeedRelease(0);
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(running.expired());
        EXPECT_FALSE(pipeline.IsDelivering());
        const size_t eventsAtStop = client.seen.size();
        for (int i = 0; i < 5; ++i) pipeline.FeedSample(0, 1000, 1000, 50, 1);
        if (c.restart) {
            ASSERT_GT(client.seen.size(), eventsAtStop);
            EXPECT_EQ(client.seen[eventsAtStop].code, PMRNOTI_TOUCH_START);
        } else {
            EXPECT_EQ(client.seen.size(), eventsAtStop);
        }
    }
}

}  // namespace
