/*
 * Pins the rules that choose a model, its resolution and a display as tables of inputs and
 * expected results, so no monitor has to be attached. The display tests share one list of three
 * candidates, whose index fields run 1 to 3, and vary the names passed with it. Two of the rules
 * treat letter case differently, and the tests hold both behaviours in place.
 */
#include <gtest/gtest.h>

#include "selection/SelectionRules.h"

namespace {

TEST(SelectionRules, ModelCodeOfDeviceType) {
    // The rows for 101, 113 and 107 give the type less one, and 107 does so although a fallback of
    // 105 is offered. 100, 114 and 0 give the fallback unchanged, 0 included.
    const struct { int type, fallback, expected; } cases[] = {
        {101, 0, 100}, {113, 0, 112}, {107, 105, 106}, {100, 105, 105}, {114, 0, 0}, {0, 103, 103},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelCodeOfDeviceType(c.type, c.fallback), c.expected) << c.type;
}

TEST(SelectionRules, ResolutionOfEveryModel) {
    const struct { int model; LONG cx, cy; } cases[] = {
        {100, 800, 480}, {102, 800, 480}, {105, 800, 480}, {110, 800, 480}, {101, 480, 272}, {103, 480, 272},
        {104, 480, 272}, {106, 1024, 600}, {107, 1024, 600}, {108, 1024, 600}, {109, 1024, 600},
        {111, 1024, 600}, {112, 1024, 600},
    };
    for (const auto& c : cases) {
        // A fresh zero size each round keeps one model's result from passing for the next one's.
        SIZE size = {};
        ASSERT_TRUE(ResolutionOfModel(c.model, &size)) << c.model;
        EXPECT_EQ(size.cx, c.cx) << c.model;
        EXPECT_EQ(size.cy, c.cy) << c.model;
    }
    // The null pointer also checks that a refused model writes no size. 113 is a device type in
    // the test above but no model here.
    for (int noModel : {0, 99, 113, -1}) EXPECT_FALSE(ResolutionOfModel(noModel, nullptr)) << noModel;
}

std::vector<MonitorCandidate> Candidates() {
    return {{1, L"\\\\.\\DISPLAY2"}, {2, L"\\\\.\\DISPLAY3"}, {3, L"\\\\.\\DISPLAY4"}};
}

TEST(SelectionRules, TouchDisplayNamesKeepOnlyTheirMonitorsIgnoringCase) {
    CStringArray none;
    // An empty name list filters nothing, unlike a list whose names match no candidate, which
    // leaves nothing.
    EXPECT_EQ(KeepTouchDisplays(Candidates(), none).size(), 3u);

    CStringArray names;
    names.Add(L"\\\\.\\display4");
    names.Add(L"\\\\.\\DISPLAY2");
    const auto kept = KeepTouchDisplays(Candidates(), names);
    // ASSERT ends the test here on a wrong count, before kept[0] and kept[1] are read.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].index, 1);  // candidate order, not name order
    EXPECT_EQ(kept[1].index, 3);

    CStringArray elsewhere;
    elsewhere.Add(L"\\\\.\\DISPLAY9");
    EXPECT_TRUE(KeepTouchDisplays(Candidates(), elsewhere).empty());
}

TEST(SelectionRules, TouchDisplaysAtAnotherSizeThanEveryModelsAreTheLastCandidates) {
    const std::vector<DisplayDeviceMode> modes = {
        {L"\\\\.\\DISPLAY1", L"Wine Adapter", 1024, 768, 32}, {L"\\\\.\\DISPLAY2", L"Wine Adapter", 800, 480, 32},
        {L"\\\\.\\DISPLAY4", L"Wine Adapter", 1024, 600, 32}, {L"\\\\.\\DISPLAY5", L"Wine Adapter", 1920, 1080, 32},
        {L"\\\\.\\DISPLAY6", L"Wine Adapter", 0, 0, 0},
    };
    const struct {
        std::vector<const wchar_t*> touchDisplays;
        std::vector<const wchar_t*> expected;
    } cases[] = {
        {{}, {}},                                                     // no touch library: nothing to go by
        {{L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY4"}, {}},                  // each at a model's size
        {{L"\\\\.\\display5"}, {L"\\\\.\\DISPLAY5"}},                     // case ignored
        {{L"\\\\.\\DISPLAY5", L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY2"},
         {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY5"}},                       // in the order of the modes
        {{L"\\\\.\\DISPLAY6", L"\\\\.\\DISPLAY9"}, {}},                  // no mode, or no such display
    };
    for (const auto& c : cases) {
        CStringArray names;
        for (const wchar_t* name : c.touchDisplays) names.Add(name);
        // Turned into CString so that the comparison is by text and not by pointer.
        std::vector<CString> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(TouchDisplaysAtOtherSizes(modes, names), expected) << c.touchDisplays.size();
    }
}

TEST(SelectionRules, FirstFreeCandidateComparesNamesExactly) {
    CStringArray inUse;
    // The result is the candidate's index field, 1 for the first entry, not its position 0 in the
    // list.
    EXPECT_EQ(FirstFreeCandidate(Candidates(), inUse), 1);
    inUse.Add(L"\\\\.\\DISPLAY2");
    EXPECT_EQ(FirstFreeCandidate(Candidates(), inUse), 2);
    inUse.Add(L"\\\\.\\display3");  // another spelling is another monitor name
    EXPECT_EQ(FirstFreeCandidate(Candidates(), inUse), 2);
    inUse.Add(L"\\\\.\\DISPLAY3");
    inUse.Add(L"\\\\.\\DISPLAY4");
    EXPECT_EQ(FirstFreeCandidate(Candidates(), inUse), -1);
}

}  // namespace

namespace {

TEST(SelectionRules, TvScreenIsTheStoredOneOrElseTheFirstLargest) {
    // a and b both cover 1024 x 768 pixels, b starting at x = 1824; small covers 800 x 600 and
    // lies left of the origin. The results are positions in the list passed, counted from 0.
    const RECT a = {0, 0, 1024, 768}, b = {1824, 0, 2848, 768}, small = {-800, 0, 0, 600};
    // An all-zero rectangle means that no screen is stored, so size decides.
    const RECT none = {};
    EXPECT_EQ(ChooseTvScreen({small, a, b}, none), 1);  // equal areas: the first
    EXPECT_EQ(ChooseTvScreen({small, a, b}, b), 2);     // the stored one wins over size
    EXPECT_EQ(ChooseTvScreen({small, a, b}, small), 0);
    EXPECT_EQ(ChooseTvScreen({}, a), -1);
}

}  // namespace
