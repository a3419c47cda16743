// Learning and recognising custom IR codes without a device: the receiver's capture
// reports go straight to the custom IR manager; the release timer is replaced by a
// record of what was asked of it.
#include <gtest/gtest.h>

#include "CustomIrManager.h"
#include "IrTestRecords.h"

namespace {

using namespace irtest;

// Feeds hand-built 64-byte capture reports to Interpret and checks both sides of the manager:
// learning, where frames become a stored entry, and recognition, where a burst is matched against
// a ready-made store as press, repeat or release. Frames go from duration lists through Runs into
// run-length bytes and through CaptureReport into a report. Learning needs SetLearnMode and
// StartCapture before the first report; recognition needs ReplaceStore. This subclass only logs
// the release timer calls, so a release by time happens just when a test calls OnTimer, and codes
// sent to the owner land in ownerCodes.
class RecordingIrManager : public CCustomIrManager {
public:
    // The owner pointer is this object itself, passed as void*, so Owner must cast back to exactly
    // this class.
    RecordingIrManager() { SetOwner(&RecordingIrManager::Owner, this); }
    std::vector<UINT> periods;
    int kills = 0;
    std::vector<int> ownerCodes;

protected:
    void StartReleaseTimer(UINT periodMs) override { periods.push_back(periodMs); }
    void KillReleaseTimer() override { ++kills; }

private:
    static void Owner(int code, void* owner) { static_cast<RecordingIrManager*>(owner)->ownerCodes.push_back(code); }
};

const int kKey = 57;

struct Step {
    char letter;
    Durations durations;
    int result;
};

TEST(IrLearning, HowAKeyRepeatsDecidesItsCode) {
    // Five durations ending on a mark. Learning adds the closing space itself: ten times the last
    // mark, 50, gives 500 units of 20 us, the 10000 in the gap column.
    const Durations mainWithoutGap(kMainFrame.begin(), kMainFrame.end() - 1);
    const Durations otherForm = {50, 50, 50, 50, 50};
    const struct {
        const char* name;
        // One report per step. It carries at most 61 run lengths, and the main frame takes 9 (five
        // single bytes, then 255, 255, 255, 235 for the gap of 1000), so six frames, 54 bytes, fit
        // and a seventh would be cut.
        std::vector<Step> steps;
        bool stored;
        uint32_t type;
        // Record counts in the order main, repeat, alternative, end.
        size_t listSizes[kIrLists];
        uint32_t gap;
    } cases[] = {
        {"a held key repeats its frame",
         {{'D', Repeat(kMainFrame, 6), 104}, {'D', Repeat(kMainFrame, 2), 105}},
         true, kIrMainRepeats, {6, 0, 0, 0}, 20000},
        {"a first frame of another length, then identical repeat frames",
         {{'D', Join({kMainFrame, Repeat(kRepeatFrame, 5)}), 104}, {'D', Join({kMainFrame, kRepeatFrame}), 105}},
         true, kIrRepeatFrame, {6, 4, 0, 0}, 20000},
        {"a held key that sends an end frame on release",
         {{'D', Join({Repeat(kMainFrame, 5), kEndFrame}), 104}, {'D', Repeat(kMainFrame, 2), 105}},
         true, kIrMainRepeats, {6, 0, 0, 4}, 20000},
        {"frames collected over several reports",
         {{'B', Repeat(kMainFrame, 2), 103}, {'B', Repeat(kMainFrame, 2), 103}, {'D', Repeat(kMainFrame, 2), 104},
          {'D', Repeat(kMainFrame, 2), 105}},
         true, kIrMainRepeats, {6, 0, 0, 0}, 20000},
        {"a single burst closed with a space of ten times its last mark",
         {{'C', mainWithoutGap, 104}, {'C', mainWithoutGap, 105}}, true, kIrSingleFrame, {6, 0, 0, 0}, 10000},
        {"a second press in another form is kept as the alternative",
         {{'C', mainWithoutGap, 104}, {'C', otherForm, 105}}, true, kIrSingleFrame, {6, 0, 6, 0}, 10000},
        {"a burst of a few frames says nothing about repeating",
         {{'C', Repeat(kMainFrame, 3), 102}, {'C', Repeat(kMainFrame, 2), 102}}, true, kIrSingleFrame,
         {6, 0, 0, 0}, 20000},
        {"an even number of records cannot be closed", {{'C', {50, 50, 100, 50}, 102}}, false, 0, {}, 0},
        {"a report that is no capture of learning", {{'E', Repeat(kMainFrame, 2), 100}}, false, 0, {}, 0},
    };
    for (const auto& c : cases) {
        RecordingIrManager manager;
        manager.SetLearnMode();
        manager.StartCapture(kKey);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(step.result, manager.Interpret(CaptureReport(step.letter, Runs(step.durations)).data()))
                << c.name << ", report " << i;
        }
        const IrCodeStore store = manager.CopyStore();
        ASSERT_EQ(c.stored ? 1u : 0u, store.Entries().size()) << c.name;
        if (!c.stored) continue;
        const IrCodeEntry& entry = store.Entries()[0];
        EXPECT_EQ(kKey, entry.key) << c.name;
        EXPECT_EQ(c.type, entry.type) << c.name;
        EXPECT_EQ(c.gap, entry.gap) << c.name;
        for (int list = 0; list < kIrLists; ++list) EXPECT_EQ(c.listSizes[list], entry.lists[list].size()) << c.name << ", list " << list;
        // The saved file writes these two words as 0, so an entry that kept them set would change
        // when it is saved and loaded.
        for (const IrRecordList& list : entry.lists)
            for (const IrPulseRecord& r : list) EXPECT_EQ(0u, r.repeatGap + r.continues) << c.name;
    }
}

TEST(IrLearning, StoredFramesKeepTheirRecords) {
    RecordingIrManager manager;
    manager.SetLearnMode();
    manager.StartCapture(kKey);
    manager.Interpret(CaptureReport('D', Runs(Join({kMainFrame, Repeat(kRepeatFrame, 5)}))).data());
    const IrCodeStore learned = manager.CopyStore();
    ASSERT_EQ(1u, learned.Entries().size());
    const IrCodeEntry& entry = learned.Entries()[0];
    EXPECT_EQ(StoredFrame(kMainFrame), entry.lists[kIrMainList]);
    EXPECT_EQ(StoredFrame(kRepeatFrame), entry.lists[kIrRepeatList]);

    // Learning the key again replaces all of its code.
    manager.StartCapture(kKey);
    const Durations single = {60, 60, 60, 60, 60};
    EXPECT_EQ(CCustomIrManager::kLearnFirstStep, manager.Interpret(CaptureReport('C', Runs(single)).data()));
    const IrCodeStore store = manager.CopyStore();
    ASSERT_EQ(1u, store.Entries().size());
    EXPECT_EQ(6u, store.Entries()[0].lists[kIrMainList].size());
    // The earlier code had four repeat records; any left here would mix the old code into the new
    // one.
    EXPECT_TRUE(store.Entries()[0].lists[kIrRepeatList].empty());
    // The added space: 10 times 60 is 600, which takes 3 run-length bytes (255, 255, 90), ends the
    // frame and has level 0 because it follows a mark.
    EXPECT_EQ(IrPulseRecord({600, 3, 1, 0, 0, 0}), store.Entries()[0].lists[kIrMainList].back());
}

// A store with the power key (repeats its frame, sends an end frame) and key 20
// (a main frame, then repeat frames).
IrCodeStore RemoteCodes() {
    IrCodeStore store;
    IrCodeEntry* power = store.FindOrCreate(kKey);
    power->type = kIrMainRepeats;
    power->lists[kIrMainList] = StoredFrame(kMainFrame);
    power->lists[kIrEndList] = StoredFrame(kEndFrame);
    power->gap = 20000;
    IrCodeEntry* other = store.FindOrCreate(20);
    other->type = kIrRepeatFrame;
    other->lists[kIrMainList] = StoredFrame(kForeignFrame);
    other->lists[kIrRepeatList] = StoredFrame(kRepeatFrame);
    other->gap = 50000;
    return store;
}

// A burst as the receiver ends it: the run lengths, then 0.
Bytes Burst(char letter, const Durations& durations) {
    // No duration in these frames is a multiple of 255. One that is would make Runs close it with
    // a 0 of its own, which would read as the end of the burst in the middle of a frame.
    Bytes runs = Runs(durations);
    runs.push_back(0);
    return CaptureReport(letter, runs);
}

TEST(IrRecognition, PressRepeatAndRelease) {
    RecordingIrManager manager;
    manager.ReplaceStore(RemoteCodes());
    const struct {
        const char* what;
        Bytes report;
        int result;
        int key;
        std::vector<UINT> periods;  // release timers started so far
    } steps[] = {
        {"press", Burst('E', kMainFrame), CCustomIrManager::kPressed, kKey, {105}},
        {"held", Burst('E', kMainFrame), CCustomIrManager::kRepeated, kKey, {105, 105}},
        {"still held", Burst('F', kMainFrame), CCustomIrManager::kRepeated, kKey, {105, 105, 105}},
    };
    for (const auto& s : steps) {
        int key = -1;
        EXPECT_EQ(s.result, manager.Interpret(s.report.data(), &key)) << s.what;
        EXPECT_EQ(s.key, key) << s.what;
        EXPECT_EQ(s.periods, manager.periods) << s.what;
        EXPECT_TRUE(manager.CopyCapture().empty()) << s.what;
    }
    // No further frame: the timer releases the key.
    manager.OnTimer(CCustomIrManager::kReleaseTimerId);
    // A release by timer has no report to answer, so its code reaches the owner through the
    // callback; a release by end frame comes back from Interpret.
    EXPECT_EQ(std::vector<int>{CCustomIrManager::kReleased}, manager.ownerCodes);
    EXPECT_EQ(0, manager.RecognitionPhase());
    manager.OnTimer(7);  // not the release timer
    EXPECT_EQ(1u, manager.ownerCodes.size());

    // The end frame releases the key at once.
    int key = 0;
    EXPECT_EQ(CCustomIrManager::kPressed, manager.Interpret(Burst('E', kMainFrame).data(), &key));
    EXPECT_EQ(CCustomIrManager::kReleased, manager.Interpret(Burst('E', kEndFrame).data(), &key));
    EXPECT_EQ(kKey, key);

    // A code with repeat frames, and a burst no code matches.
    manager.Reset();
    EXPECT_EQ(CCustomIrManager::kPressed, manager.Interpret(Burst('E', kForeignFrame).data(), &key));
    EXPECT_EQ(20, key);
    // Three gaps of 50 ms; the power key's 20 ms gap gave the minimum of 105 instead.
    EXPECT_EQ(150u, manager.periods.back());
    EXPECT_EQ(CCustomIrManager::kRepeated, manager.Interpret(Burst('E', kRepeatFrame).data(), &key));
    manager.Reset();
    // The end frame belongs to the power key, but with no key held it matches nothing: it can
    // release a key, not press one.
    EXPECT_EQ(CCustomIrManager::kNoCode, manager.Interpret(Burst('E', kEndFrame).data(), &key));
    EXPECT_TRUE(manager.CopyCapture().empty());
}

// 'B' reports come while a burst goes on: all 61 run lengths are used.
TEST(IrRecognition, BeginReportsWaitForAFrameEnd) {
    RecordingIrManager waiting;
    waiting.ReplaceStore(RemoteCodes());
    // Sixty-one equal runs of 50 hold no long space, so no frame end is found and nothing can be
    // matched yet.
    EXPECT_EQ(CCustomIrManager::kNothing, waiting.Interpret(CaptureReport('B', Bytes(61, 50)).data()));

    RecordingIrManager manager;
    manager.ReplaceStore(RemoteCodes());
    // Two full reports need 122 bytes: thirteen frames of 9 bytes give 117, fourteen give 126. The
    // cut after byte 61 falls inside the seventh frame's gap, so the second report starts with the
    // rest of a space.
    const Bytes stream = Runs(Repeat(kMainFrame, 14));
    auto part = [&](int n) { return CaptureReport('B', Bytes(stream.begin() + 61 * n, stream.begin() + 61 * (n + 1))); };
    int key = 0;
    EXPECT_EQ(CCustomIrManager::kPressed, manager.Interpret(part(0).data(), &key));
    EXPECT_EQ(kKey, key);
    EXPECT_EQ(CCustomIrManager::kRepeated, manager.Interpret(part(1).data(), &key));
    EXPECT_TRUE(manager.periods.empty());
    EXPECT_EQ(CCustomIrManager::kNothing, manager.Interpret(CaptureReport('C', Runs(kMainFrame)).data(), &key));
}

TEST(IrRecognition, ReleaseWaitsThreeGapsOfAtLeast35Ms) {
    // The gap is rounded to whole milliseconds before it is tripled: 36400 us becomes 36 and gives
    // 108, 36500 becomes 37 and gives 111. Tripling first would give 109 and 110. A gap below 35
    // ms counts as 35, so 20000 gives 105.
    const struct {
        uint32_t gapUs;
        UINT periodMs;
    } cases[] = {{20000, 105}, {35000, 105}, {36400, 108}, {36500, 111}, {50000, 150}};
    for (const auto& c : cases) {
        IrCodeStore store = RemoteCodes();
        store.Find(kKey)->gap = c.gapUs;
        RecordingIrManager manager;
        manager.ReplaceStore(store);
        manager.Interpret(Burst('E', kMainFrame).data());
        EXPECT_EQ(std::vector<UINT>{c.periodMs}, manager.periods) << c.gapUs;
    }
}

// A code removed while it is held ends the recognition instead of reading a
// missing entry.
TEST(IrRecognition, ARemovedCodeEndsItsRecognition) {
    RecordingIrManager manager;
    manager.ReplaceStore(RemoteCodes());
    EXPECT_EQ(CCustomIrManager::kPressed, manager.Interpret(Burst('E', kMainFrame).data()));
    manager.Remove(kKey);
    // The result is kNothing, not kNoCode: the report that finds the entry gone is spent on ending
    // the recognition.
    EXPECT_EQ(CCustomIrManager::kNothing, manager.Interpret(Burst('E', kMainFrame).data()));
    EXPECT_EQ(0, manager.RecognitionPhase());
}

}  // namespace
