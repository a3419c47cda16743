// CLayerBarSetting: the bar through which the user walks the item tree: a coloured
// tab strip of up to four tab buttons, one or two icon rows (CLayerBarSettingIV) with
// the children of the current item, three small indicators (brightness, battery,
// antenna) and a stack of levels, so that an entry can open the next level and a back
// entry returns. In mode 0 the same object is the main menu's floating round button
// with its opening and closing animations; in mode 2 it shows two rows and lets the
// user drag an entry from one row to the other.
//
// Opened like every setting layer (construct, Create, show, disable, top-most,
// redraw). It reports to its parent window with WM_INT_BAR_CHOICE (kind 6, the
// selection record or 0), WM_INT_BAR_LEVEL_CHANGED and WM_INT_HIDE_AND_RESET_MENU,
// and to its sink through IValueSettingChangeEvent::OnItemSelected.
//
// Closing from inside a notification: the sink may be told of a choice while the bar
// is still handling a row's message or a touch (GetBusyCount() > 0). An owner that
// closes the bar from there calls DestroyWhenIdle, which hides it at once and frees
// it when the handling has returned. A bar that is deleted outright from inside its
// sink stops touching itself as soon as the sink returns.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "bars/BarTypes.h"
#include "classlib/Collections.h"
#include "classlib/DibSurface.h"
#include "classlib/String.h"
#include "comobj/SettingEvents.h"
#include "itemserver/PalmoItemClient.h"
#include "itemserver/PalmoItemServer.h"
#include "layers/LayerBaseSetting.h"
#include "surface/DragMoveHelper.h"
#include "windowless/WindowlessControlFocusManager.h"

class CLayerBarSettingIV;
class CLayerIconCtrl;
class CWndlessBtnCtrl;
class CWndlessSmallIndicator;

class CLayerBarSetting : public CLayerBaseSetting {
public:
    static constexpr UINT_PTR kRedrawTimer = 1980;
    static constexpr UINT_PTR kAnimationTimer = 5000;
    static constexpr UINT kRedrawPeriodMs = 50;
    static constexpr UINT kAnimationPeriodMs = 30;
    static constexpr int kFirstTabId = 900;
    static constexpr int kMaxTabs = 4;
    // Indicators: 0 brightness, 1 battery, 2 antenna.
    static constexpr int kIndicatorCount = 3;
    // Touch targets.
    enum : int { kTargetNone = 0, kTargetRow0 = 100, kTargetRow1 = 101, kTargetDragging = 102, kTargetOutside = 103 };

    // layerRect: the owner's window rectangle (screen). descriptor: the first level
    // (null: none). choices: copied when choiceCount equals its size and is positive.
    // server may be null. scale: the bars' UI scale (monitor height / 1080).
    CLayerBarSetting(const RECT& layerRect, IValueSettingChangeEvent* sink, UINT templateId,
                     const BAR_DESCRIPTOR* descriptor, int choiceCount, const CStringArray* choices, CWnd* parent,
                     int barId, int barMode, LPCWSTR pathText, IPalmoItemServer* server, double scale);
    ~CLayerBarSetting() override;

    BOOL OnInitDialog() override;
    void DrawContent(CDC* dc) override;
    void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) override;
    BOOL DestroyWindow() override;
    void EnableKeyInput(int on) override;
    int OnKeyInput(int key, int state) override;

    // Lays the bar and its rows out for a mode (0..3).
    void SetBarMode(int mode);
    // The owner's rectangle changed: the folded button moves along with it.
    void MoveTo(const RECT& layerRect);
    // Every tile rebuilds its picture; the title follows the root's caption.
    void RefreshSubBars();
    // Both rows are filled again from the current root (with the back entry inside a level).
    void ResetSubBars();
    // index 0..2; a negative value disables the indicator (grey, no digits). May be
    // given before the window is made: the first drawing then has it.
    void SetIndicatorValue(int index, int value);
    // The first row drops the item's tile and closes the gap.
    void RemoveEntry(IPalmoItemClient* item);
    // The folded button's animations (mode 0 only): opening (ends resting at frame 0),
    // hiding (ends hidden) and closing (ends with WM_INT_HIDE_AND_RESET_MENU).
    void StartShowAnimation();
    void StartHideAnimation();
    void PrepareCloseAnimation();
    // Told of each animation frame once it is drawn, with whether the window took it
    // (the main program traces them).
    void SetFrameListener(std::function<void(int frame, bool shown)> listener) { m_frameListener = std::move(listener); }
    // Told each time a row has come to rest after a touch let it go (the main program
    // traces it: a tap on a row still gliding only stops it).
    void SetRowRestListener(std::function<void(int row)> listener) { m_rowRestListener = std::move(listener); }
    // Where the folded button sits (screen); the owner restores a saved place with it.
    void SetFoldedPosition(POINT screen);
    POINT GetFoldedPosition() const { return m_ptFolded; }

    // Non-zero while the bar handles a row's notification, a drag or a touch.
    int GetBusyCount() const { return m_nBusy; }
    // Destroys the window and deletes the bar now, or, while it is busy, hides it and
    // does both once the handling has returned. The bar must have been made with new.
    void DestroyWhenIdle();

    int GetBarId() const { return m_nBarId; }
    int GetBarMode() const { return m_nBarMode; }
    int GetColourScheme() const { return m_nColourScheme; }
    int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
    // The current level's (the last one's); 0 or null with no level.
    int GetLevelType() const { return m_levels.empty() ? 0 : m_levels.back().type; }
    int GetLevelKind() const { return m_levels.empty() ? 0 : m_levels.back().kind; }
    int GetBackEntryFlag() const { return m_levels.empty() ? 0 : m_levels.back().backEntry; }
    IPalmoItemClient* GetRoot() const { return m_levels.empty() ? nullptr : m_levels.back().root; }
    int GetEntryIndex() const { return m_nEntryIndex; }
    CLayerBarSettingIV* GetRow(int index) const { return index == 0 || index == 1 ? m_pRows[index] : nullptr; }
    // The bar's rectangle relative to the layer rectangle.
    const RECT& GetBarRect() const { return m_rcBar; }
    int GetTouchTarget() const { return m_nTouchTarget; }
    int GetHighlightRow() const { return m_nHighlightRow; }
    int GetHighlightEntry() const { return m_nHighlightEntry; }
    int GetAnimationFrame() const { return m_nFrame; }
    int GetAnimationKind() const { return m_nAnimationKind; }
    const BAR_SELECTION& GetSelection() const { return m_selection; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    CWndlessBtnCtrl* GetTabButton(int index) const;
    CWndlessSmallIndicator* GetIndicator(int index) const;
    CLayerIconCtrl* GetDragIcon() const { return m_pDragIcon; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnWindowPosChanged(WINDOWPOS* pos) override;

private:
    struct BarLevel {
        int type;
        int kind;
        IPalmoItemClient* root;  // counted
        int entryIndex;
        int backEntry;
    };
    // Holds the busy counter for a handler's frame and tells whether the bar still
    // lives after a call that may have deleted it.
    class BusyScope;

    // Levels.
    void PushLevel(const BAR_DESCRIPTOR& descriptor, int backEntry);
    void EnterLevel(const BAR_DESCRIPTOR& descriptor, int row);
    void NavigateBack(int row);
    void UpdateTitle();
    void PopulateSubBars();
    void FillRow(CLayerBarSettingIV* row, IPalmoItemClient* parent);
    void ShowLevelInRow(int row);
    void MoveHighlight(int entry, int row, bool on);
    void FreeLevels();
    IPalmoItemClient* NewBackEntry();
    IPalmoItemClient* RowContainer(int row) const;

    // Input and notifications.
    void OnRowFocusChanged(int row);
    void GoBackAndTell(int row);
    void Dismiss();
    LRESULT StartDrag(int row, bool below);
    void DragTouch(POINT at, int phase);
    void Drop(int row, POINT at);
    void EndDrag();
    void PutDragItemBack();
    bool TakeOutOfModel(IPalmoItemClient* item);
    // Asks the sink for the level an entry opens; false when it answered none. The
    // caller checks that the bar still lives before using the answer.
    bool AskSinkForNextLevel(int entry, BAR_DESCRIPTOR* next);

    // Layout and drawing.
    void ShowSubBars(bool barShown);
    bool IsBarShown();
    void CreateControls();
    void DestroyControls();
    void ApplyIndicatorValue(int index);
    void DrawFolded(CDC* dc);
    // The open bar's picture in the order the parts overlap.
    void DrawOpenBar(CDC* dc);
    // Something the open bar shows changed: it is composed again at its next drawing.
    void LookChanged() {
        m_bRedrawNeeded = true;
        ++m_nLook;
    }
    void DrawImage(CDC* dc, int id, int x, int y);
    void DrawImageIn(CDC* dc, int id, const RECT& r);
    void BeginAnimation(int kind);
    void StepAnimation();
    // Draws the current frame and tells the frame listener.
    void DrawFrame();
    void ShowBar(bool show);
    double FoldedScale() const;
    void DestroyNow();

    // Identity and collaborators.
    UINT m_nTemplateId;
    int m_nBarId;
    int m_nBarMode;
    int m_nColourScheme = 0;
    double m_dScale;
    IValueSettingChangeEvent* m_pSink;
    IPalmoItemServer* m_pServer;
    CLayerBarSettingIV* m_pRows[2] = {nullptr, nullptr};
    IPalmoItemClient* m_pBackEntry = nullptr;

    // The levels, the current one last, and the focused entry of the current one.
    std::vector<BarLevel> m_levels;
    int m_nEntryIndex = -1;
    CString m_strPath;
    BAR_SELECTION m_selection = {};
    int m_nHighlightRow = -1;
    int m_nHighlightEntry = -1;

    // Tab strip and indicators.
    CStringArray m_choices;
    // The first tab is always the current one: the choice reported with an entry.
    static constexpr int kCurrentChoice = 0;
    std::vector<std::unique_ptr<CWndlessBtnCtrl>> m_tabs;
    std::unique_ptr<CWndlessSmallIndicator> m_pIndicators[kIndicatorCount];
    // The values last given, negative for none: applied as the indicators are made.
    int m_indicatorValues[kIndicatorCount] = {-1, -1, -1};

    // Geometry.
    RECT m_rcBar = {0, 0, 0, 0};
    POINT m_ptFolded = {0, 0};

    // Folded-button animation.
    int m_nFrame = 0;
    int m_nEndFrame = 0;
    int m_nAnimationKind = 0;
    std::function<void(int frame, bool shown)> m_frameListener;
    std::function<void(int row)> m_rowRestListener;

    // Touch and dragging.
    int m_nTouchTarget = kTargetNone;
    int m_nDropRow = 0;
    int m_nDragRow = 0;
    int m_nDragOrigin = -1;  // the dragged entry's index in its own row's list
    POINT m_ptLastTouch = {0, 0};
    CLayerIconCtrl* m_pDragIcon = nullptr;
    IPalmoItemClient* m_pDragItem = nullptr;
    // A drop is under way: moving the entry in the tree may wait for a worker while
    // touches keep coming; the bar takes none of them until the drop has ended.
    bool m_bDropping = false;
    CDragMoveHelper m_dragHelper;

    // The open bar composed once and kept until its look changes: its large pictures
    // cost far more to draw than to copy.
    CDibSurface m_composed;
    unsigned m_nLook = 1;
    unsigned m_nComposedLook = 0;

    // State.
    CWindowlessControlFocusManager m_focus;
    bool m_bRedrawNeeded = false;
    bool m_bBuilt = false;
    int m_nBusy = 0;
    bool m_bDeletePending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
