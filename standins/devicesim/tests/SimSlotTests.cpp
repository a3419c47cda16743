// The slot logic the minidriver runs on every report: input pauses, capture log, answers and
// reply rules, driven with a made-up clock of 10 ticks per millisecond.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devicesim/SimSlot.h"

namespace {

// These tests drive one device slot directly, with no driver or worker thread: a test queues
// reports, captures, answers or rules, then passes in the tick count it wants as the present. The
// slot never reads a clock here, so every due time can be checked to the exact tick. Input and
// rules meet in the same queue, because a matching rule puts its replies where queued input goes
// and the same take call fetches them. Each test gets a freshly reset slot, so indexes and
// counters start from zero.
constexpr int64_t kTicksPerMs = 10;

struct SlotFixture : ::testing::Test {
    // The parentheses value-initialise the slot, so the first reset does not see leftover heap
    // contents in the generation it reads.
    std::unique_ptr<SimDeviceSlot> slot{new SimDeviceSlot()};
    void SetUp() override { SimSlotReset(slot.get(), 1, 100); }

    bool Queue(std::vector<uint8_t> bytes, uint32_t delayMs, int64_t now) {
        return SimSlotQueueInput(slot.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), delayMs, now) != 0;
    }
    // The first byte of the report delivered at `now`, or -1.
    int Take(int64_t now) {
        // Left uninitialised on purpose: it is read only when the take call says it delivered
        // something.
        SimReport report;
        return SimSlotTakeInput(slot.get(), now, kTicksPerMs, &report) ? report.bytes[0] : -1;
    }
    int Add(SimRule rule) { return SimSlotAddRule(slot.get(), &rule); }
    int Send(uint32_t kind, std::vector<uint8_t> bytes, int64_t now = 0) {
        return SimSlotApplyRules(slot.get(), kind, bytes.data(), static_cast<uint32_t>(bytes.size()), now);
    }
};

TEST_F(SlotFixture, ResetStartsGenerationsAtTheSeedAndCountsOnFromThere) {
    EXPECT_EQ(slot->generation, 100u);
    EXPECT_EQ(slot->state, SIM_SLOT_PLUGGED);
    slot->captureCount = 5;
    // The seed 7 is ignored because the slot already has a generation: 100 becomes 101, so a
    // replug never repeats the previous plug's number.
    SimSlotReset(slot.get(), 2, 7);
    EXPECT_EQ(slot->generation, 101u);
    EXPECT_EQ(slot->captureCount, 0u);
    EXPECT_EQ(slot->ownerProcessId, 2u);
}

// A pause of 20 ms is 200 ticks. With deliveries at 1000 and 1200, the next reports fall due at
// 1200 and 1400, so a late reader never receives a bunched-up burst.
TEST_F(SlotFixture, BurstKeepsItsPauseFromEachDeliveryHoweverLateTheReader) {
    ASSERT_TRUE(Queue({1}, 0, 0));
    ASSERT_TRUE(Queue({2}, 20, 0));
    ASSERT_TRUE(Queue({3}, 20, 0));
    EXPECT_EQ(Take(1000), 1);   // the reader comes 100 ms late
    EXPECT_EQ(Take(1199), -1);  // the pause runs from that delivery
    EXPECT_EQ(SimSlotInputDue(slot.get(), kTicksPerMs), 1200);
    EXPECT_EQ(Take(1200), 2);
    EXPECT_EQ(Take(1300), -1);
    EXPECT_EQ(Take(1400), 3);
    EXPECT_EQ(Take(9999), -1);
    EXPECT_EQ(SimSlotInputDue(slot.get(), kTicksPerMs), -1);
}

// Each delivered report keeps how long after its due time the driver took it, and when.
TEST_F(SlotFixture, DeliveredReportsKeepHowLateAndWhenTheyCame) {
    ASSERT_TRUE(Queue({1}, 8, 0));
    ASSERT_TRUE(Queue({2}, 8, 0));
    ASSERT_TRUE(Queue({3}, 8, 0));
    EXPECT_EQ(Take(80), 1);   // due at 80: on time
    EXPECT_EQ(Take(895), 2);  // due at 160: 73.5 ms late
    EXPECT_EQ(Take(975), 3);  // due at 975: on time again
    // Delivered entries stay readable in the queue array until their places are reused. Lateness
    // is in whole milliseconds, rounded down: 895 - 160 = 735 ticks gives 73.
    EXPECT_EQ(slot->input[0].lateMs, 0);
    EXPECT_EQ(slot->input[1].lateMs, 73);
    EXPECT_EQ(slot->input[2].lateMs, 0);
    EXPECT_EQ(slot->input[1].handedOver, 895);
}

// The pause counts from the later of the last delivery and the queueing: 5000 + 50 * 10 = 5500,
// not 10 + 500 = 510.
TEST_F(SlotFixture, LoneReportWaitsItsPauseFromQueueing) {
    ASSERT_TRUE(Queue({1}, 0, 0));
    EXPECT_EQ(Take(10), 1);
    ASSERT_TRUE(Queue({2}, 50, 5000));
    EXPECT_EQ(Take(5499), -1);
    EXPECT_EQ(Take(5500), 2);
}

TEST_F(SlotFixture, FullQueueAndOversizedReportsAreDroppedAndCounted) {
    for (uint32_t i = 0; i < SIM_INPUT_QUEUE; ++i) ASSERT_TRUE(Queue({static_cast<uint8_t>(i)}, 0, 0));
    EXPECT_FALSE(Queue({0xEE}, 0, 0));
    EXPECT_FALSE(Queue(std::vector<uint8_t>(SIM_MAX_REPORT + 1, 1), 0, 0));
    EXPECT_FALSE(Queue({}, 0, 0));
    EXPECT_EQ(slot->inputDropped, 3u);
    EXPECT_EQ(Take(0), 0);  // the oldest stays first
    EXPECT_TRUE(Queue({0xEF}, 0, 0));  // one place free again
}

TEST_F(SlotFixture, CaptureLogKeepsTheNewestEntriesInOrder) {
    for (uint32_t i = 0; i < SIM_CAPTURE_LOG + 3; ++i) {
        const uint8_t bytes[] = {0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        SimSlotCapture(slot.get(), SIM_CAPTURE_WRITE, bytes, 3, i);
    }
    // The count is of everything ever captured and is not capped at the log size; entry n sits at
    // n modulo the size, so entries 0 to 2 have been overwritten and 3 is the oldest left.
    EXPECT_EQ(slot->captureCount, SIM_CAPTURE_LOG + 3);
    const SimCapture& oldestKept = slot->capture[3 % SIM_CAPTURE_LOG];
    EXPECT_EQ(oldestKept.time, 3);
    EXPECT_EQ(oldestKept.bytes[1], 3);
    EXPECT_EQ(oldestKept.length, 3);
}

TEST_F(SlotFixture, StoredAnswersAreReplacedPerTypeAndId) {
    const uint8_t feature1[] = {1, 10}, feature1b[] = {1, 11}, input1[] = {1, 20}, feature2[] = {2, 30};
    ASSERT_TRUE(SimSlotStoreAnswer(slot.get(), SIM_ANSWER_FEATURE, feature1, 2));
    ASSERT_TRUE(SimSlotStoreAnswer(slot.get(), SIM_ANSWER_INPUT, input1, 2));
    ASSERT_TRUE(SimSlotStoreAnswer(slot.get(), SIM_ANSWER_FEATURE, feature2, 2));
    ASSERT_TRUE(SimSlotStoreAnswer(slot.get(), SIM_ANSWER_FEATURE, feature1b, 2));
    EXPECT_EQ(SimSlotFindAnswer(slot.get(), SIM_ANSWER_FEATURE, 1)->bytes[1], 11);
    EXPECT_EQ(SimSlotFindAnswer(slot.get(), SIM_ANSWER_INPUT, 1)->bytes[1], 20);
    EXPECT_EQ(SimSlotFindAnswer(slot.get(), SIM_ANSWER_FEATURE, 2)->bytes[1], 30);
    EXPECT_EQ(SimSlotFindAnswer(slot.get(), SIM_ANSWER_INPUT, 2), nullptr);
    // Three places are in use by now, since the second answer for feature 1 replaced the first.
    // The loop fills exactly the rest and would fail on its last id if replacing had used up a
    // place.
    for (uint8_t id = 3; id < 3 + SIM_ANSWER_SLOTS - 3; ++id) {
        const uint8_t answer[] = {id};
        ASSERT_TRUE(SimSlotStoreAnswer(slot.get(), SIM_ANSWER_FEATURE, answer, 1));
    }
    const uint8_t oneTooMany[] = {99};
    EXPECT_FALSE(SimSlotStoreAnswer(slot.get(), SIM_ANSWER_FEATURE, oneTooMany, 1));
}

// Builds a rule with one two-byte reply, 0 then the tag. A length of 0 matches reports of any
// length, and triggers is a mask of capture kinds. The prefix must fit the rule's array, as the
// copy does not check.
SimRule MakeRule(std::vector<uint8_t> prefix, uint16_t length, uint32_t triggers, uint8_t replyTag,
                 uint32_t flags = 0) {
    SimRule rule = {};
    rule.flags = flags;
    rule.triggerKinds = triggers;
    rule.matchLength = length;
    rule.prefixLength = static_cast<uint16_t>(prefix.size());
    std::copy(prefix.begin(), prefix.end(), rule.prefix);
    rule.replyCount = 1;
    rule.replies[0].length = 2;
    rule.replies[0].bytes[1] = replyTag;
    return rule;
}

TEST_F(SlotFixture, FirstEnabledMatchingRuleQueuesItsReplies) {
    const uint32_t writes = SIM_CAPTURE_BIT(SIM_CAPTURE_WRITE);
    ASSERT_EQ(Add(MakeRule({0, 1, 4}, 0, writes, 0xA1, SIM_RULE_ONCE)), 0);
    ASSERT_EQ(Add(MakeRule({0, 1}, 65, writes, 0xA2)), 1);
    ASSERT_EQ(Add(MakeRule({0, 1}, 0, SIM_CAPTURE_BIT(SIM_CAPTURE_SET_FEATURE), 0xA3)), 2);

    // The order of the cases matters, because the first one spends the once rule and the second
    // relies on that.
    struct Case {
        uint32_t kind;
        std::vector<uint8_t> bytes;
        int rule;
    } cases[] = {
        {SIM_CAPTURE_WRITE, {0, 1, 4, 5}, 0},                // prefix match, once
        {SIM_CAPTURE_WRITE, {0, 1, 4, 5}, -1},               // the once rule is spent; 65 bytes needed
        {SIM_CAPTURE_WRITE, std::vector<uint8_t>(65, 0), -1}, // length fits, prefix does not
        {SIM_CAPTURE_SET_FEATURE, {0, 1}, 2},                // only the feature rule triggers on features
        {SIM_CAPTURE_SET_OUTPUT, {0, 1}, -1},                // no rule triggers on output reports
        {SIM_CAPTURE_WRITE, {0}, -1},                        // shorter than every prefix
    };
    std::vector<uint8_t> longOne(65, 0);
    longOne[1] = 1;
    for (const Case& c : cases) EXPECT_EQ(Send(c.kind, c.bytes), c.rule);
    EXPECT_EQ(Send(SIM_CAPTURE_WRITE, longOne), 1);

    EXPECT_EQ(slot->rules[0].hits, 1u);
    SimReport reply;
    std::vector<int> tags;
    while (SimSlotTakeInput(slot.get(), 100, kTicksPerMs, &reply)) tags.push_back(reply.bytes[1]);
    // Replies come out in the order the rules fired, 0, 2, 1, not in the order they were added.
    EXPECT_EQ(tags, (std::vector<int>{0xA1, 0xA3, 0xA2}));
}

TEST_F(SlotFixture, MalformedRulesAreRefusedAndPlacesRunOut) {
    SimRule tooManyReplies = MakeRule({0}, 0, 1, 0);
    tooManyReplies.replyCount = SIM_RULE_REPLIES + 1;
    EXPECT_EQ(Add(tooManyReplies), -1);
    SimRule emptyReply = MakeRule({0}, 0, 1, 0);
    emptyReply.replies[0].length = 0;
    EXPECT_EQ(Add(emptyReply), -1);
    // Indexes starting at 0 show that the two refused rules took no place, and that identical
    // rules each get their own.
    for (uint32_t i = 0; i < SIM_RULE_SLOTS; ++i) ASSERT_EQ(Add(MakeRule({0}, 0, 2, 0)), int(i));
    EXPECT_EQ(Add(MakeRule({0}, 0, 2, 0)), -1);
}

}  // namespace
