// Link notifications in, client codes and touch events out: replies, keys, releases
// and touch samples on their way to the touch pipeline.
#include <gtest/gtest.h>

#include <vector>

#include "FakeClock.h"
#include "FakeLink.h"
#include "LinkPacketHandler.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr WORD kId0 = 0xF000;
constexpr WORD kId1 = 0xF001;
constexpr WORD kIdle = 2;     // the link's "nothing new"
constexpr WORD kRelease = 4;  // the link's release

struct Posted {
    UINT code;
    uint32_t lParam;
    bool operator==(const Posted& o) const { return code == o.code && lParam == o.lParam; }
};
std::ostream& operator<<(std::ostream& os, const Posted& p) {
    return os << "{" << p.code << ", 0x" << std::hex << p.lParam << std::dec << "}";
}

struct TouchEvent {
    UINT code;
    WORD deviceId;
    int x, y;
    PMR_MOTION_RECORD record;
};

class LinkPacketHandlerTest : public ::testing::Test, private IClientNotifier, private ITouchEventSink {
protected:
    LinkPacketHandlerTest() : pipeline(clock), handler(link, pipeline, *this) {
        link.Add(LinkPath(0x0C80, L"7&aaaa&0&0000"), 0x0C800101);
        link.Add(LinkPath(0x1080, L"7&bbbb&0&0000"), 0x10800101);
        link.Init(nullptr, 0x80E1);
        pipeline.SetEventSink(this);
        pipeline.StartHandling({{0, kId0, 1}, {1, kId1, 1}});
    }

    // A link notification of hardware h with code, its current packet and a reply; a
    // touch notification's packet is kept for it, as the link keeps it.
    void Notify(int h, WORD code, const LinkPacket& packet = {}, const LinkPacket* reply = nullptr) {
        clock.now += 8;
        link.Stage(h, packet, reply);
        const LPARAM notification = code == 0x86 ? link.KeepTouch(h, packet) : 0;
        handler.OnLinkNotify(MAKEWPARAM(code, h), notification, selected);
    }
    void Reply(int h, const LinkPacket& reply) { Notify(h, 0xF9, LinkPacket{}, &reply); }
    void Touch(int h, int x, int y, int pressure = 80) { Notify(h, 0x86, TouchPacket(x, y, pressure)); }
    // Four samples: the first three are eaten, the fourth starts the touch.
    void StartTouch(int h, int x = 1000, int y = 2000) {
        for (int i = 0; i < 4; ++i) Touch(h, x, y);
    }
    std::vector<UINT> EventCodes() const {
        std::vector<UINT> codes;
        for (const TouchEvent& e : events) codes.push_back(e.code);
        return codes;
    }

    void PostToClient(UINT code, LPARAM lParam) override {
        posted.push_back(Posted{code, static_cast<uint32_t>(lParam)});
    }
    void OnTouchEvent(UINT code, PMR_TOUCH_EVENT& event) override {
        events.push_back(TouchEvent{code, event.deviceId, event.x, event.y, *event.motion});
    }

    CFakeClock clock;
    CFakeLink link;
    CTouchPipeline pipeline;
    CLinkPacketHandler handler;
    int selected = -1;
    std::vector<Posted> posted;
    std::vector<TouchEvent> events;
};

}  // namespace

TEST_F(LinkPacketHandlerTest, RepliesBecomeClientCodesWithTheDeviceId) {
    struct Case {
        LinkPacket reply;
        Posted posted;
    } const cases[] = {
        {ReplyPacket(1, 2), {PMRNOTI_USB_CONNECTION_TYPE, 0xF0010002}},
        {ReplyPacket(3, 0x34, 0x01), {PMRNOTI_BATTERY_CHARGE_LEVEL, 0xF0010134}},
        {ReplyPacket(4, 1), {PMRNOTI_BATTERY_CHARGE_STATUS, 0xF0010001}},
        {ReplyPacket(7, 1), {PMRNOTI_EARPHONE_STATUS, 0xF0010001}},
        {ReplyPacket(8, 1), {PMRNOTI_BACKLIGHT_STATUS, 0xF0010001}},
        {ReplyPacket(8, 5), {PMRNOTI_BACKLIGHT_STATUS, 0xF0010000}},
    };
    for (const Case& c : cases) {
        posted.clear();
        Reply(1, c.reply);
        EXPECT_EQ(posted, std::vector<Posted>{c.posted}) << "type " << int(c.reply[2]);
    }
    // Types without meaning and wrong signatures post nothing.
    posted.clear();
    Reply(1, ReplyPacket(5, 1));
    Reply(1, ReplyPacket(9, 1));
    Reply(1, LinkPacket{0xF9, 0x05, 1, 2, 0, 0, 0, 0xF9});
    EXPECT_TRUE(posted.empty());
    // A hardware index without a device id posts id 0.
    Reply(7, ReplyPacket(1, 2));
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_USB_CONNECTION_TYPE, 0x00000002}}));
}

TEST_F(LinkPacketHandlerTest, DockingPositionsArePostedOnlyWhenTheyChange) {
    Reply(0, ReplyPacket(2, 1));
    Reply(0, ReplyPacket(2, 1));
    Reply(0, ReplyPacket(2, 2));
    handler.ForgetDockingPosition();
    Reply(0, ReplyPacket(2, 2));
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_BRANDEL_POSITION, 0xF0000001},
                                           {PMRNOTI_BRANDEL_POSITION, 0xF0000002},
                                           {PMRNOTI_BRANDEL_POSITION, 0xF0000002}}));
}

TEST_F(LinkPacketHandlerTest, AKeyIsReleasedOnTheTenthNotificationWithoutAKeyCode) {
    Notify(0, 0xEE, KeyPacket(0x21));
    for (int i = 0; i < 9; ++i) Notify(0, kIdle);
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_KEY_DOWN, 0xF0000021}}));
    Notify(0, kIdle);
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_KEY_DOWN, 0xF0000021}, {PMRNOTI_KEY_UP, 0xF0000021}}));

    // Key notifications themselves never count down; a different key releases the old.
    posted.clear();
    Notify(0, 0xEE, KeyPacket(0x21));
    for (int i = 0; i < 20; ++i) Notify(0, 0xEE, KeyPacket(0x21));
    Notify(0, 0xEE, KeyPacket(0x22));
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_KEY_DOWN, 0xF0000021},
                                           {PMRNOTI_KEY_UP, 0xF0000021},
                                           {PMRNOTI_KEY_DOWN, 0xF0000022}}));
}

TEST_F(LinkPacketHandlerTest, AKeyPacketUnderTheTouchCodeStartsItsCountdownAtOnce) {
    Notify(0, 0x86, KeyPacket(0x30));
    for (int i = 0; i < 8; ++i) Notify(0, kRelease);
    EXPECT_EQ(posted.size(), 1u);
    Notify(0, kRelease);
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_KEY_DOWN, 0xF0000030}, {PMRNOTI_KEY_UP, 0xF0000030}}));
}

TEST_F(LinkPacketHandlerTest, TouchSamplesReachThePipelineDecoded) {
    StartTouch(1, 0x123, 0x456);
    ASSERT_EQ(EventCodes(), std::vector<UINT>{PMRNOTI_TOUCH_START});
    const TouchEvent& start = events.front();
    EXPECT_EQ(start.deviceId, kId1);
    EXPECT_EQ(start.x, 0x123);
    EXPECT_EQ(start.y, 4096 - 0x456);
    EXPECT_EQ(start.record.pressure, 80);
    EXPECT_EQ(start.record.flag, 1);
    EXPECT_EQ(start.record.state, PMR_MOTION_TOUCH);
}

// A touch notification handled after newer samples came is fed its own sample, which
// the link kept under the notification's number, not the newest.
TEST_F(LinkPacketHandlerTest, ATouchNotificationIsFedItsOwnSampleNotTheNewest) {
    std::vector<LPARAM> notifications;
    for (int i = 0; i < 4; ++i) notifications.push_back(link.KeepTouch(1, TouchPacket(0x123, 0x456, 80)));
    link.Stage(1, TouchPacket(0x321, 0x654, 80));  // a newer sample, not handled yet
    for (LPARAM notification : notifications) handler.OnLinkNotify(MAKEWPARAM(0x86, 1), notification, selected);
    ASSERT_EQ(EventCodes(), std::vector<UINT>{PMRNOTI_TOUCH_START});
    EXPECT_EQ(events.front().x, 0x123);
    EXPECT_EQ(events.front().y, 4096 - 0x456);
}

TEST_F(LinkPacketHandlerTest, OtherCodesReleaseAndCodeZeroIsAlsoPosted) {
    struct Case {
        WORD code;
        bool releases;
        UINT posted;  // 0: nothing
    } const cases[] = {
        {kRelease, true, 0},
        {kIdle, true, 0},
        {0, true, PMRNOTI_LINK_EVENT_0},
        {0xFFFF, true, 0},
        {7, false, PMRNOTI_LINK_EVENT_7},
    };
    for (const Case& c : cases) {
        events.clear();
        posted.clear();
        StartTouch(0);
        // Three releases are eaten by the chain, five more end the touch.
        for (int i = 0; i < 8; ++i) Notify(0, c.code);
        EXPECT_EQ(EventCodes().back(), c.releases ? PMRNOTI_TOUCH_END : PMRNOTI_TOUCH_START) << c.code;
        if (c.posted) {
            ASSERT_EQ(posted.size(), 8u) << c.code;
            EXPECT_EQ(posted.front(), (Posted{c.posted, 0xF0000000})) << c.code;
        } else {
            EXPECT_TRUE(posted.empty()) << c.code;
        }
        if (!c.releases) {  // end it for the next case
            for (int i = 0; i < 8; ++i) Notify(0, kRelease);
        }
    }
}

TEST_F(LinkPacketHandlerTest, ReleasesWithoutASelectionGoToEveryDevice) {
    StartTouch(0);
    StartTouch(1);
    for (int i = 0; i < 8; ++i) Notify(0, kRelease);
    EXPECT_EQ(EventCodes(), std::vector<UINT>({PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_END,
                                               PMRNOTI_TOUCH_END}));
}

TEST_F(LinkPacketHandlerTest, TheSelectedDeviceTakesEveryNotification) {
    // Restricted to the selected device, the link has only that one.
    link.hardware.resize(1);
    selected = 0;
    StartTouch(1);  // carries hardware index 1
    Reply(1, ReplyPacket(7, 1));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().deviceId, kId0);
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_EARPHONE_STATUS, 0xF0000001}}));
}

TEST_F(LinkPacketHandlerTest, TheDevicesEndReplyEndsTheTouchOnTheNextReleaseThatPassesTheChain) {
    StartTouch(0);
    Reply(0, ReplyPacket(6));
    // The chain still eats three releases; the next one ends the touch at once.
    for (int i = 0; i < 3; ++i) Notify(0, kRelease);
    EXPECT_EQ(EventCodes(), std::vector<UINT>{PMRNOTI_TOUCH_START});
    Notify(0, kRelease);
    EXPECT_EQ(EventCodes(), std::vector<UINT>({PMRNOTI_TOUCH_START, PMRNOTI_TOUCH_END}));

    // For hardware without a tracker, and without a touch, it does nothing.
    Reply(9, ReplyPacket(6));
    Reply(1, ReplyPacket(6));
    for (int i = 0; i < 10; ++i) Notify(1, kRelease);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(posted.empty());
}

TEST_F(LinkPacketHandlerTest, AReplyAndAPacketOfOneNotificationAreBothHandled) {
    const LinkPacket badReply{0xF9, 0x05, 1, 2, 0, 0, 0, 0xF9};
    Notify(0, 0xF9, KeyPacket(0x41), &badReply);
    const LinkPacket goodReply = ReplyPacket(4, 2);
    Notify(0, 0xF9, KeyPacket(0x41), &goodReply);
    EXPECT_EQ(posted, std::vector<Posted>({{PMRNOTI_KEY_DOWN, 0xF0000041}, {PMRNOTI_BATTERY_CHARGE_STATUS, 0xF0000002}}));
}
