#include "BarFixture.h"

#include "bars/FoldedButtonFrames.h"
#include "controls/WndlessBtnCtrl.h"
#include "controls/WndlessSmallIndicator.h"
#include "layers/LayerMaker.h"

#include <algorithm>
#include <vector>

#include "classlib/DialogsMadeAhead.h"

namespace bartest {
namespace {

const DWORD kSchemeViolet = 0xB14BF5;  // 0xF54BB1 as the screen shows it
const DWORD kInactiveGrey = 0xB3B3B3;

// A point of a tile's background left of its icon, in tile coordinates.
const POINT kTileBackground = {20, 50};
// A point of the tile's mark strip, where the highlight frame shows.
const POINT kTileMark = {12, 50};

DWORD Rgb(DWORD argb) { return argb & 0xFFFFFF; }

class BarLayer : public BarTest {
protected:
    // The screen point of a bar point.
    POINT OnScreen(POINT inBar) const {
        const RECT& b = bar->GetBarRect();
        return {kMonitor.left + b.left + inBar.x, kMonitor.top + b.top + inBar.y};
    }
};

TEST_F(BarLayer, ModesPlaceTheBarAndItsRowsAtTheScaledDesignRectangles) {
    tree.Fill(tree.root, 3);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeFolded));
    CLayerBarSettingIV* row0 = bar->GetRow(0);
    CLayerBarSettingIV* row1 = bar->GetRow(1);
    ASSERT_TRUE(row0 && row1);
    // Folded: 120 x 102 at 480 / 600, centred on the monitor; no row shows.
    EXPECT_EQ((RECT{1376, 199, 1472, 281}), WindowRect(*bar));
    EXPECT_FALSE(row0->IsWindowVisible());
    EXPECT_FALSE(row1->IsWindowVisible());

    struct Case {
        int mode;
        RECT bar;
        bool secondRow;
    } cases[] = {
        {kBarModeOneRow, {1100, 218, 1747, 442}, false},
        {kBarModeTwoRows, {1100, 67, 1747, 477}, true},
        {kBarModeTopRow, {1100, 27, 1747, 251}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bar->SetBarMode(c.mode);
        EXPECT_EQ(c.bar, WindowRect(*bar));
        EXPECT_EQ(Offset(RECT{10, 76, 637, 184}, c.bar.left, c.bar.top), WindowRect(*row0));
        EXPECT_EQ(Offset(RECT{10, 227, 637, 335}, c.bar.left, c.bar.top), WindowRect(*row1));
        EXPECT_TRUE(row0->IsWindowVisible());
        EXPECT_EQ(c.secondRow, row1->IsWindowVisible() != FALSE);
    }

    // Back to the folded button: it returns to where it was; the rows hide.
    bar->SetBarMode(kBarModeFolded);
    EXPECT_EQ((RECT{1376, 199, 1472, 281}), WindowRect(*bar));
    EXPECT_FALSE(row0->IsWindowVisible());
    // The owner's rectangle moves: the folded button moves with it.
    bar->MoveTo(Offset(kMonitor, 0, 10));
    EXPECT_EQ((RECT{1376, 209, 1472, 291}), WindowRect(*bar));
}

TEST_F(BarLayer, OpenBarShowsTheStripTheRowAndTheFocusedFirstEntry) {
    tree.Fill(tree.root, 3);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindReport, 0, 1), kBarModeOneRow, 2));
    CLayerBarSettingIV* row = bar->GetRow(0);
    ASSERT_EQ(3, row->GetIconCount());
    EXPECT_EQ((RECT{10, 0, 126, 108}), row->GetIcon(0)->Rect());
    EXPECT_EQ((RECT{131, 0, 247, 108}), row->GetIcon(1)->Rect());  // one pitch (116 + 5) on
    Settle();

    // Two choices take the two right-hand slots; the current one is disabled and
    // shows no picture, the other its normal picture.
    ASSERT_EQ(2, bar->GetTabCount());
    EXPECT_EQ(BarTabButtonRect(2, kScale), bar->GetTabButton(0)->Rect());
    EXPECT_EQ(BarTabButtonRect(3, kScale), bar->GetTabButton(1)->Rect());
    EXPECT_FALSE(bar->GetTabButton(0)->IsEnabled());
    const RECT other = bar->GetTabButton(1)->Rect();
    EXPECT_EQ(Rgb(kTabColour), LayerPixel(*bar, OnScreen({other.left + 3, other.bottom - 3}).x,
                                           OnScreen({other.left + 3, other.bottom - 3}).y));
    // The scheme's third tab picture (two choices) along the top, the shadow below.
    EXPECT_EQ(Rgb(TabStripColour(0, 2)), LayerPixel(*bar, OnScreen({300, 2}).x, OnScreen({300, 2}).y));
    EXPECT_EQ(Rgb(kShadowColour), LayerPixel(*bar, OnScreen({300, 60}).x, OnScreen({300, 60}).y));

    // Tile 0 has the focus (the scheme's colour), the others are grey; the start
    // entry 1 carries the highlight frame.
    EXPECT_EQ(kSchemeViolet, TilePixel(0, 0, kTileBackground));
    EXPECT_EQ(kInactiveGrey, TilePixel(0, 1, kTileBackground));
    EXPECT_EQ(0xFF00FFu, TilePixel(0, 1, kTileMark));
    EXPECT_NE(0xFF00FFu, TilePixel(0, 0, kTileMark));
    EXPECT_EQ(Rgb(IconColour(1)), TilePixel(0, 1, {30, 20}));  // the entry's icon
    SaveLayers(L"bar_mode1.png", kMonitor, {bar, row});
}

// A bar that counts the drawings of its own picture.
class CountedBar : public CLayerBarSetting {
public:
    using CLayerBarSetting::CLayerBarSetting;
    void DrawContent(CDC* dc) override {
        ++drawings;
        CLayerBarSetting::DrawContent(dc);
    }
    int drawings = 0;
};

// The touch that opens a bar waits for every drawing of it: opened as the main dialog
// opens its layers, or changed while hidden, the bar is drawn once, as it shows, with
// its rows' tiles in place.
TEST_F(BarLayer, OpeningABarDrawsItOnceAsItShows) {
    tree.Fill(tree.root, 3);
    CStringArray choices;
    choices.Add(L"Menu");
    const BAR_DESCRIPTOR descriptor = Items(tree.root, kBarKindReport, 0, 1);
    auto* counted = new CountedBar(kMonitor, &sink, IDD_LAYER_SETTING, &descriptor, 1, &choices, &owner, 1002,
                                   kBarModeOneRow, L"C:\\Bars\\", &server, kScale);
    ASSERT_TRUE(OpenLayer(counted, nullptr, kMonitor, true));
    EXPECT_EQ(1, counted->drawings);
    EXPECT_TRUE(counted->GetRow(0)->IsWindowVisible());
    EXPECT_EQ(3, counted->GetRow(0)->GetIconCount());

    // Hidden, its mode changed (folded, then open again, as the main menu opens from
    // the folded button): drawn once more, as it shows, at the open bar's size.
    HideLayer(counted);
    counted->SetBarMode(kBarModeFolded);
    counted->SetBarMode(kBarModeOneRow);
    EXPECT_EQ(1, counted->drawings);
    counted->ShowWindow(SW_SHOWNA);
    EXPECT_EQ(2, counted->drawings);
    EXPECT_TRUE(counted->GetRow(0)->IsWindowVisible());
    counted->DestroyWhenIdle();
}

// The layer windows this thread has waiting: hidden, with no object yet.
std::vector<HWND> LayersWaiting() {
    struct Waiting {
        static BOOL CALLBACK Collect(HWND hwnd, LPARAM found) {
            if (!CWnd::FromHandlePermanent(hwnd) && !IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
            return TRUE;
        }
    };
    std::vector<HWND> waiting;
    EnumThreadWindows(GetCurrentThreadId(), &Waiting::Collect, reinterpret_cast<LPARAM>(&waiting));
    return waiting;
}

bool IsAbove(HWND upper, HWND lower) {
    for (HWND next = GetWindow(upper, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
        if (next == lower) return true;
    return false;
}

// A two-row bar opened with layer windows made ahead takes them, makes none, and is the
// same bar as one whose windows are made as it opens: its rows owned by it and above
// it, drawn with their tiles.
TEST_F(BarLayer, ABarOpensOnLayerWindowsMadeAheadAsOnNewOnes) {
    tree.Fill(tree.Add(tree.root, L"TV", 0), 3, L"T");
    tree.Fill(tree.Add(tree.root, L"Monitor", 1), 2, L"M");
    const HINSTANCE module = CDialog().m_hResource;
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "made ahead" : "made as it opens");
        KeepDialogsMadeAhead(module, IDD_LAYER_SETTING, ahead ? 3 : 0);
        // As the program's main loop makes them while idle.
        while (ahead && CountDialogsMadeAhead(module, IDD_LAYER_SETTING) < 3 && MakeDialogAheadWhileIdle()) {}
        ASSERT_EQ(ahead ? 3u : 0u, CountDialogsMadeAhead(module, IDD_LAYER_SETTING));
        const std::vector<HWND> waiting = LayersWaiting();
        ASSERT_TRUE(Open(Items(tree.root, kBarKindReport), kBarModeTwoRows, 1, 1005));
        const HWND windows[3] = {bar->m_hWnd, bar->GetRow(0)->m_hWnd, bar->GetRow(1)->m_hWnd};
        for (HWND window : windows)
            EXPECT_EQ(ahead, std::find(waiting.begin(), waiting.end(), window) != waiting.end());
        KeepDialogsMadeAhead(module, IDD_LAYER_SETTING, 0);  // none made while the test looks

        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(bar->m_hWnd, GetWindow(windows[1 + row], GW_OWNER));
            EXPECT_TRUE(IsWindowVisible(windows[1 + row]));
            EXPECT_TRUE(IsAbove(windows[1 + row], bar->m_hWnd));
        }
        ASSERT_EQ(3, bar->GetRow(0)->GetIconCount());
        ASSERT_EQ(2, bar->GetRow(1)->GetIconCount());
        // Drawn as they showed; a redraw they still owe comes at their timer.
        ASSERT_TRUE(PumpUntil([&] { return !bar->GetRow(0)->NeedsRedraw() && !bar->GetRow(1)->NeedsRedraw(); }));
        EXPECT_EQ(kInactiveGrey, TilePixel(0, 2, kTileBackground));
        EXPECT_EQ(kInactiveGrey, TilePixel(1, 1, kTileBackground));
        EXPECT_EQ(Rgb(kShadowColour), LayerPixel(*bar, OnScreen({300, 60}).x, OnScreen({300, 60}).y));
        Close();
    }
}

TEST_F(BarLayer, OneChoiceSitsInTheRightmostSlotWithTheSchemesFourthStrip) {
    tree.Fill(tree.root, 1);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindReport, 3), kBarModeOneRow, 1));
    Settle();
    ASSERT_EQ(1, bar->GetTabCount());
    EXPECT_EQ(BarTabButtonRect(3, kScale), bar->GetTabButton(0)->Rect());
    EXPECT_EQ(Rgb(TabStripColour(3, 3)), LayerPixel(*bar, OnScreen({300, 2}).x, OnScreen({300, 2}).y));
    EXPECT_EQ(0x6186FFu, TilePixel(0, 0, kTileBackground));  // blue, COLORREF 0xFF8661
}

// The sixth tile starts just inside the row's right end with its mark, left of its
// square; highlighted, it must not leave a lone mark at the edge.
TEST_F(BarLayer, HighlightedEntryBeyondTheRowsEndShowsNoMarkAtTheEdge) {
    tree.Fill(tree.root, 6);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindReport, 0, 5), kBarModeOneRow));
    Settle();
    CLayerBarSettingIV* row = bar->GetRow(0);
    ASSERT_EQ(5, bar->GetHighlightEntry());
    const RECT r = WindowRect(*row);
    CWndlessIconCtrl* sixth = row->GetIcon(5);
    const RECT mark = Offset(sixth->GetLayout().normal.mark, sixth->Rect().left + sixth->GetLayout().frameInset.x, 0);
    ASSERT_LT(mark.left, r.right - r.left) << "the mark would lie inside the row";
    ASSERT_GE(sixth->TileRect().left, r.right - r.left) << "the square would not";
    for (int x = mark.left; x < r.right - r.left; ++x)
        EXPECT_NE(0xFF00FFu, LayerPixel(*row, r.left + x, r.top + kTileMark.y)) << x;
}

TEST_F(BarLayer, TapReportsTheChoiceWithItsSelectionRecordAfterThePress) {
    tree.Fill(tree.root, 4);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindReport), kBarModeOneRow, 1, 1004));
    Settle();
    // The highlight's corner of the tile, white while the tile shows pressed.
    CWndlessIconCtrl* tile = bar->GetRow(0)->GetIcon(2);
    const POINT corner = {tile->GetLayout().frameInset.x + 1, tile->GetLayout().frameInset.y + 1};
    EXPECT_NE(0xFFFFFFu, TilePixel(0, 2, corner));
    const DWORD start = GetTickCount();
    Tap(TileCentre(0, 2));
    // The pressed look first, drawn at one of the row's redraws while the press lasts
    // (the row's surface is read after every message); the report only once it has ended.
    EXPECT_TRUE(tile->m_bHighlight);
    std::vector<MSG> choices;
    bool drawnPressed = false;
    ASSERT_TRUE(PumpEachUntil([&] {
        drawnPressed = drawnPressed || (tile->m_bHighlight && TilePixel(0, 2, corner) == 0xFFFFFFu);
        choices = owner.Take(WM_INT_BAR_CHOICE);
        return !choices.empty();
    }));
    EXPECT_TRUE(drawnPressed) << "the pressed look was drawn";
    EXPECT_GE(GetTickCount() - start, 280u);
    EXPECT_FALSE(tile->m_bHighlight);
    Settle();
    EXPECT_NE(0xFFFFFFu, TilePixel(0, 2, corner)) << "the pressed look ended";
    ASSERT_EQ(1u, choices.size());
    EXPECT_EQ(static_cast<WPARAM>(kBarChoiceBar), choices[0].wParam);
    const auto* selection = reinterpret_cast<const BAR_SELECTION*>(choices[0].lParam);
    ASSERT_EQ(&bar->GetSelection(), selection);
    EXPECT_EQ(static_cast<void*>(static_cast<IValueSettingChangeEvent*>(&sink)), selection->sink);
    EXPECT_EQ(1004, selection->barId);
    EXPECT_EQ(0, selection->choice);
    EXPECT_EQ(2, selection->entryIndex);
    EXPECT_TRUE(sink.selections.empty());  // kind 1 reports to the owner only
    EXPECT_EQ(0, bar->GetHighlightRow());
    EXPECT_EQ(2, bar->GetHighlightEntry());
}

TEST_F(BarLayer, GreyEntryTakesTheFocusButIsNeitherPressedNorReported) {
    class GreyEntry : public CPalmoItemBarUi {
    public:
        using CPalmoItemBarUi::CPalmoItemBarUi;
        bool STDMETHODCALLTYPE UseGrayImage() override { return true; }
    };
    auto* grey = new GreyEntry(MakeBarUiInit(&server, kFirstIconImage, 0, L"Grey", 1, 0));
    tree.root->AddChild(grey);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindReport), kBarModeOneRow));
    Tap(TileCentre(0, 0));
    EXPECT_FALSE(bar->GetRow(0)->GetIcon(0)->m_bHighlight);
    Settle(450);
    EXPECT_TRUE(owner.Take(WM_INT_BAR_CHOICE).empty());
    int index = -1;
    EXPECT_EQ(static_cast<IPalmoItemClient*>(grey), bar->GetRow(0)->QueryFocusedItem(&index));
    EXPECT_EQ(0, index);
}

TEST_F(BarLayer, LevelIsEnteredWithABackEntryAndLeftThroughIt) {
    std::vector<CPalmoItemBarUi*> top = tree.Fill(tree.root, 3);
    tree.Fill(top[1], 2, L"Sub");
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    CLayerBarSettingIV* row = bar->GetRow(0);
    EXPECT_EQ(1, bar->GetLevelCount());
    EXPECT_FALSE(IsBarBackItem(row->GetIconItem(0)));  // the first level shows no back entry

    // Entry 1 chosen: the sink answers its children as the next level.
    sink.answer.reset(new BAR_DESCRIPTOR{kBarTypeItems, kBarKindKeep, 5, static_cast<IPalmoItemClient*>(top[1]), -1, -1});
    Tap(TileCentre(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetLevelCount() == 2; }));
    ASSERT_EQ(1u, sink.selections.size());
    EXPECT_EQ(1002, sink.selections[0].a);
    EXPECT_EQ(1, sink.selections[0].c);
    EXPECT_TRUE(sink.asked[0]);
    EXPECT_EQ(static_cast<IPalmoItemClient*>(top[1]), bar->GetRoot());
    EXPECT_EQ(0, bar->GetColourScheme());  // the bar keeps its scheme
    ASSERT_EQ(3, row->GetIconCount());
    EXPECT_TRUE(IsBarBackItem(row->GetIconItem(0)));
    EXPECT_STREQ(L"Back", row->GetIconItem(0)->GetCaption());
    EXPECT_STREQ(L"Sub0", row->GetIconItem(1)->GetCaption());
    EXPECT_EQ(0, bar->GetEntryIndex());  // start -1 plus the back entry
    EXPECT_EQ(CString(L"E1"), bar->GetTabButton(0)->GetText());  // the title follows the root

    // Entries of the level count from after the back entry.
    Tap(TileCentre(0, 2));
    ASSERT_TRUE(PumpUntil([&] { return sink.selections.size() == 2; }));
    EXPECT_EQ(1, sink.selections[1].c);

    // The back entry returns to the first level and tells the owner.
    Tap(TileCentre(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetLevelCount() == 1; }));
    const std::vector<MSG> changed = owner.Take(WM_INT_BAR_LEVEL_CHANGED);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(static_cast<IPalmoItemClient*>(tree.root)), changed[0].wParam);
    ASSERT_EQ(3, row->GetIconCount());
    EXPECT_STREQ(L"E0", row->GetIconItem(0)->GetCaption());
    EXPECT_EQ(CString(L"Root"), bar->GetTabButton(0)->GetText());
    EXPECT_EQ(2u, sink.selections.size());  // the back entry is not reported
}

TEST_F(BarLayer, ReportAndBackLevelTellsTheSinkThenReturnsAndAsksForTheNextLevel) {
    std::vector<CPalmoItemBarUi*> top = tree.Fill(tree.root, 3);
    tree.Fill(top[1], 2, L"Sub");
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    sink.answer.reset(
        new BAR_DESCRIPTOR{kBarTypeItems, kBarKindReportAndBack, 5, static_cast<IPalmoItemClient*>(top[1]), -1, -1});
    Tap(TileCentre(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetLevelCount() == 2; }));
    owner.Take(WM_INT_BAR_LEVEL_CHANGED);

    // Sub1 (after the back entry): reported with its index on the row, then the bar
    // returns to the first level and asks for a level under the entry (none given).
    Tap(TileCentre(0, 2));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetLevelCount() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return sink.selections.size() == 3; }));
    EXPECT_EQ(1002, sink.selections[1].a);
    EXPECT_EQ(0, sink.selections[1].b);
    EXPECT_EQ(2, sink.selections[1].c);
    EXPECT_FALSE(sink.asked[1]);
    EXPECT_EQ(1, sink.selections[2].c);  // the entry within its level
    EXPECT_TRUE(sink.asked[2]);
    const std::vector<MSG> changed = owner.Take(WM_INT_BAR_LEVEL_CHANGED);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(static_cast<IPalmoItemClient*>(tree.root)), changed[0].wParam);
    EXPECT_STREQ(L"E0", bar->GetRow(0)->GetIconItem(0)->GetCaption());
    EXPECT_TRUE(owner.Take(WM_INT_BAR_CHOICE).empty());  // reported to the sink only
}

TEST_F(BarLayer, RowRefilledInsideALevelKeepsItsBackEntryAndReportsTheRightEntry) {
    std::vector<CPalmoItemBarUi*> top = tree.Fill(tree.root, 3);
    tree.Fill(top[1], 2, L"Sub");
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    sink.answer.reset(new BAR_DESCRIPTOR{kBarTypeItems, kBarKindKeep, 5, static_cast<IPalmoItemClient*>(top[1]), -1, -1});
    Tap(TileCentre(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetLevelCount() == 2; }));

    tree.Add(top[1], L"New", 3);  // the level's list grew while it shows
    bar->ResetSubBars();
    CLayerBarSettingIV* row = bar->GetRow(0);
    ASSERT_EQ(4, row->GetIconCount());
    EXPECT_TRUE(IsBarBackItem(row->GetIconItem(0)));
    EXPECT_STREQ(L"New", row->GetIconItem(3)->GetCaption());
    Settle();
    Tap(TileCentre(0, 3));
    ASSERT_TRUE(PumpUntil([&] { return sink.selections.size() == 2; }));
    EXPECT_EQ(2, sink.selections[1].c);  // "New" is entry 2 of its level
}

TEST_F(BarLayer, OnlyATouchStartingOutsideTheBarDismissesIt) {
    tree.Fill(tree.root, 2);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    // Starts in the row, ends outside: stays with the row.
    const POINT tile = TileCentre(0, 0);
    Touch(tile.x, tile.y, 0);
    EXPECT_EQ(CLayerBarSetting::kTargetRow0, bar->GetTouchTarget());
    Touch(tile.x, 5, 1);
    Touch(tile.x, 5, 2, 9);
    EXPECT_TRUE(owner.Take(WM_INT_BAR_CHOICE).empty());
    // Starts outside: released, the owner and the sink hear it once each.
    Touch(20, 20, 0);
    Touch(400, 300, 2, 9);
    const std::vector<MSG> choices = owner.Take(WM_INT_BAR_CHOICE);
    ASSERT_EQ(1u, choices.size());
    EXPECT_EQ(static_cast<WPARAM>(kBarChoiceBar), choices[0].wParam);
    EXPECT_EQ(0, choices[0].lParam);
    ASSERT_EQ(1u, sink.selections.size());
    EXPECT_EQ(kSettingEventDismissed, sink.selections[0].a);
    EXPECT_EQ(CLayerBarSetting::kTargetNone, bar->GetTouchTarget());
}

TEST_F(BarLayer, IndicatorsAreDisabledUntilValuedAndDisabledAgainByANegativeValue) {
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    CWndlessSmallIndicator* battery = bar->GetIndicator(1);
    ASSERT_TRUE(battery);
    const RECT r = battery->Rect();
    const POINT body = OnScreen({r.left + 2, r.top + 7});
    const POINT digit = OnScreen({r.left + 20, r.top + 7});  // inside the hundreds cell
    Settle();
    EXPECT_FALSE(battery->IsEnabled());
    EXPECT_EQ(Rgb(kBatteryGrey), LayerPixel(*bar, digit.x, digit.y));  // no digits while disabled

    bar->SetIndicatorValue(1, 157);
    bar->SetIndicatorValue(3, 20);  // no fourth indicator: ignored
    Settle();
    EXPECT_TRUE(battery->IsEnabled());
    EXPECT_EQ(157, battery->GetValue());
    EXPECT_EQ(Rgb(kBatteryColour), LayerPixel(*bar, body.x, body.y));
    EXPECT_EQ(Rgb(kDigitColour), LayerPixel(*bar, digit.x, digit.y));
    EXPECT_FALSE(bar->GetIndicator(0)->IsEnabled());

    bar->SetIndicatorValue(1, -1);
    Settle();
    EXPECT_FALSE(battery->IsEnabled());
    EXPECT_EQ(Rgb(kBatteryGrey), LayerPixel(*bar, body.x, body.y));
}

// The owner values the indicators before it opens the bar: its one drawing, as it
// shows, already has them (a first look without them stays on the screen until
// something else redraws the bar, which a busy interface thread may put off).
TEST_F(BarLayer, IndicatorValuesGivenBeforeTheBarOpensAreInItsFirstDrawing) {
    tree.Fill(tree.root, 3);
    CStringArray choices;
    choices.Add(L"Menu");
    const BAR_DESCRIPTOR descriptor = Items(tree.root, kBarKindKeep);
    auto* counted = new CountedBar(kMonitor, &sink, IDD_LAYER_SETTING, &descriptor, 1, &choices, &owner, 1002,
                                   kBarModeOneRow, L"C:\\Bars\\", &server, kScale);
    counted->SetIndicatorValue(1, 157);
    ASSERT_TRUE(OpenLayer(counted, nullptr, kMonitor, true));
    EXPECT_EQ(1, counted->drawings);
    CWndlessSmallIndicator* battery = counted->GetIndicator(1);
    ASSERT_TRUE(battery);
    EXPECT_TRUE(battery->IsEnabled());
    EXPECT_EQ(157, battery->GetValue());
    const RECT r = battery->Rect();
    const RECT& b = counted->GetBarRect();
    const POINT digit = {kMonitor.left + b.left + r.left + 20, kMonitor.top + b.top + r.top + 7};  // hundreds cell
    EXPECT_EQ(Rgb(kDigitColour), LayerPixel(*counted, digit.x, digit.y));
    EXPECT_FALSE(counted->GetIndicator(0)->IsEnabled());
    counted->DestroyWhenIdle();
}

TEST_F(BarLayer, FoldedButtonAnimationsEndInTheirFrameAndMessage) {
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeFolded));
    bar->ShowWindow(SW_HIDE);
    // Opening: shown first, frames 0..9, resting on the disc of frame 0.
    bar->StartShowAnimation();
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(kFoldedShow, bar->GetAnimationKind());
    ASSERT_TRUE(PumpUntil([&] { return bar->GetAnimationKind() == kFoldedNoAnimation; }));
    EXPECT_EQ(0, bar->GetAnimationFrame());
    Settle(60);
    const RECT button = WindowRect(*bar);
    const RECT disc = FoldedDiscRect(0, kUiScale);
    EXPECT_EQ(Rgb(kDiscColour), LayerPixel(*bar, button.left + disc.left + 10, button.top + disc.top + 10));
    RECT around = button;
    InflateRect(&around, 20, 20);
    SaveLayers(L"bar_folded.png", around, {bar});

    // Closing (a tap on the button): the case fades in, then the owner is told.
    bar->PrepareCloseAnimation();
    EXPECT_EQ(15, bar->GetAnimationFrame()) << "the press is drawn at once";
    ASSERT_TRUE(PumpUntil([&] { return !owner.Take(WM_INT_HIDE_AND_RESET_MENU).empty(); }));
    EXPECT_EQ(0, bar->GetAnimationFrame());
    EXPECT_EQ(kFoldedNoAnimation, bar->GetAnimationKind());

    // Hiding: frames 9..15, then the empty frame and a hidden window.
    bar->StartHideAnimation();
    ASSERT_TRUE(PumpUntil([&] { return !bar->IsWindowVisible(); }));
    EXPECT_EQ(kFoldedEmptyFrame, bar->GetAnimationFrame());
    EXPECT_TRUE(owner.Take(WM_INT_HIDE_AND_RESET_MENU).empty());
}

// Every frame of the folded button's animations, read from the layer's surface the
// moment the frame listener hears it drawn: the disc fades in by a fifth a frame as
// the button opens and out as it hides, and the case fades in round it as it closes.
TEST_F(BarLayer, FoldedButtonFadesFrameByFrame) {
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeFolded));
    bar->ShowWindow(SW_HIDE);
    const RECT disc = FoldedDiscRect(0, kUiScale);
    // The disc's inside, and a point of the case's background below the disc, clear of
    // the case's border and the focus ring.
    const POINT discPoint = {disc.left + 10, disc.top + 10}, backgroundPoint = {8, disc.bottom + 4};
    struct Drawn {
        int frame;
        bool shown;
        int disc, background;  // the green channel, premultiplied by the alpha drawn
    };
    std::vector<Drawn> drawn;
    bar->SetFrameListener([&](int frame, bool shown) {
        const RECT w = WindowRect(*bar);
        const auto green = [&](POINT p) { return static_cast<int>(LayerPixel(*bar, w.left + p.x, w.top + p.y) >> 8 & 0xFF); };
        drawn.push_back({frame, shown, green(discPoint), green(backgroundPoint)});
    });
    const int discGreen = kDiscColour >> 8 & 0xFF, backgroundGreen = kFoldedBackground >> 8 & 0xFF;
    // The frames from first to last, then the rest frame, each with its share of the
    // disc's and the background's full light.
    struct Expected {
        int frame;
        double disc, background;
    };
    const auto expect = [&](const std::vector<Expected>& frames, const char* animation) {
        ASSERT_EQ(frames.size(), drawn.size()) << animation;
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(std::string(animation) + " frame " + std::to_string(frames[i].frame));
            EXPECT_EQ(frames[i].frame, drawn[i].frame);
            EXPECT_TRUE(drawn[i].shown);
            EXPECT_NEAR(frames[i].disc * discGreen, drawn[i].disc, 3);
            EXPECT_NEAR(frames[i].background * backgroundGreen, drawn[i].background, 3);
        }
        drawn.clear();
    };

    bar->StartShowAnimation();
    ASSERT_TRUE(PumpUntil([&] { return bar->GetAnimationKind() == kFoldedNoAnimation; }));
    expect({{0, 1, 0}, {1, 0.2, 0}, {2, 0.4, 0}, {3, 0.6, 0}, {4, 0.8, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0},
            {8, 1, 0}, {9, 1, 0}, {0, 1, 0}},
           "opening");

    // The disc slides left into the case as it closes; its point stays on the disc.
    bar->PrepareCloseAnimation();
    ASSERT_TRUE(PumpUntil([&] { return !owner.Take(WM_INT_HIDE_AND_RESET_MENU).empty(); }));
    expect({{15, 0, 0}, {16, 1, 0.2}, {17, 1, 0.4}, {18, 1, 0.6}, {19, 1, 0.8}, {20, 1, 1}, {21, 1, 1},
            {22, 1, 1}, {0, 1, 0}},
           "closing");

    bar->StartHideAnimation();
    ASSERT_TRUE(PumpUntil([&] { return !bar->IsWindowVisible(); }));
    expect({{9, 1, 0}, {10, 1, 0}, {11, 0.8, 0}, {12, 0.6, 0}, {13, 0.4, 0}, {14, 0.2, 0}, {15, 0, 0}, {23, 0, 0}},
           "hiding");
}

// The owner closes the bar from inside the sink's call while the bar still handles
// the row's notification: the bar must not touch itself afterwards.
TEST_F(BarLayer, OwnerDeletingTheBarFromInsideTheSinkCausesNoUseAfterFree) {
    tree.Fill(tree.root, 2);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    CLayerBarSetting* doomed = bar;
    int busyInside = 0;
    sink.hook = [&] {
        busyInside = doomed->GetBusyCount();
        doomed->DestroyWindow();  // the plain closing order, from inside the call
        delete doomed;
        bar = nullptr;
    };
    Tap(TileCentre(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return GuardedHeap::IsFreed(doomed); }));
    EXPECT_GT(busyInside, 0);
    Settle(100);
    EXPECT_EQ(0, GuardedHeap::UseAfterFreeCount());
    EXPECT_EQ(0, sink.refs);
}

TEST_F(BarLayer, DestroyWhenIdleFromInsideTheSinkWaitsForTheHandlingToReturn) {
    tree.Fill(tree.root, 2);
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    CLayerBarSetting* closing = bar;
    bool freedInside = true, hiddenInside = false;
    sink.hook = [&] {
        closing->DestroyWhenIdle();
        freedInside = GuardedHeap::IsFreed(closing);
        hiddenInside = !closing->IsWindowVisible();
        bar = nullptr;
    };
    Tap(TileCentre(0, 1));
    ASSERT_TRUE(PumpUntil([&] { return GuardedHeap::IsFreed(closing); }));
    EXPECT_FALSE(freedInside);
    EXPECT_TRUE(hiddenInside);
    EXPECT_EQ(0, GuardedHeap::UseAfterFreeCount());
    EXPECT_EQ(0, sink.refs);
}

TEST_F(BarLayer, DismissalDeletingTheBarFromInsideTheSinkCausesNoUseAfterFree) {
    ASSERT_TRUE(Open(Items(tree.root, kBarKindKeep), kBarModeOneRow));
    CLayerBarSetting* doomed = bar;
    sink.hook = [&] {
        delete doomed;
        bar = nullptr;
    };
    Touch(5, 5, 0);
    Touch(5, 5, 2, 10);
    EXPECT_TRUE(GuardedHeap::IsFreed(doomed));
    EXPECT_EQ(0, GuardedHeap::UseAfterFreeCount());
}

}  // namespace
}  // namespace bartest
