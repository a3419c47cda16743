// CLayerBarSettingIV: one icon row of a bar: a horizontal row of item tiles
// (CWndlessIconCtrl) that the user flicks sideways with kinetic scrolling, taps to
// choose an entry and, in the bar's two-row mode, drags entries out of. A tap
// reaches the bar 300 ms later as NOTIFY_BAR_SETTING_IV_FOCUS_CHANGED, after the
// pressed look has ended.
//
// Touches arrive in the bar's coordinates through OnTouch. The icons move under the
// row's lock: item-picture loaders and the toolkit's timers reach the tiles from
// other threads. The bar owns its two rows: it creates, fills, clears and destroys them.
#pragma once

#include <windows.h>

#include <vector>

#include "bars/IconRowRules.h"
#include "classlib/Sync.h"
#include "layers/LayerBaseSetting.h"
#include "touchscroll/TouchScrollBase.h"
#include "windowless/WindowlessControlFocusManager.h"

class CLayerIconCtrl;
class CWndlessIconCtrl;
class IPalmoItemClient;

class CLayerBarSettingIV : public CLayerBaseSetting, public CTouchScrollBase {
public:
    static constexpr int kFirstIconId = 1000;
    static constexpr int kPlaceholderId = 997;
    static constexpr int kDragIconId = 998;
    static constexpr UINT_PTR kScrollTimer = 223;
    static constexpr UINT_PTR kPressTimer = 124;
    static constexpr UINT_PTR kKeyFocusTimer = 125;
    static constexpr UINT_PTR kRedrawTimer = 1980;
    static constexpr UINT kScrollPeriodMs = 30;
    static constexpr UINT kRedrawPeriodMs = 50;
    static constexpr UINT kPressMs = 300;
    static constexpr UINT kKeyFocusMs = 50;

    // layerRect: the bar's window rectangle; bar: the parent that hears the row.
    CLayerBarSettingIV(const RECT& layerRect, int rowIndex, CWnd* bar, COLORREF schemeColour, double scale);
    ~CLayerBarSettingIV() override;

    BOOL OnInitDialog() override;
    void DrawContent(CDC* dc) override;
    void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) override;
    BOOL DestroyWindow() override;
    void EnableKeyInput(int on) override { m_bKeyInput = on; }
    int OnKeyInput(int key, int state) override;

    // The bar places the row: its own size and geometry follow.
    void SetRowSize(int width, int height);

    // Appends a tile bound to the item at its position in the parent's child list;
    // the tile's index, or -1.
    int AddItem(IPalmoItemClient* item, int position);
    // Deletes every tile; no focus, no slide.
    void ClearItems();
    // The focused tile's item (not counted) and the index of the first selected
    // tile; null without a focused tile.
    IPalmoItemClient* QueryFocusedItem(int* index);
    // Moves focus and selected look to the tile at index; unless quiet it is pressed
    // and, with activate, reported to the bar once the press ends. An index outside
    // the row clears the focus: 0.
    int FocusIconAt(int index, BOOL activate, BOOL quiet);
    // Every tile rebuilds its picture and caption at its next paint.
    void MarkAllRebuild();
    // The tile at index shows the focus-frame pair (0, 0: none).
    void SetEntryHighlight(int index, int image1, int image2);
    // Removes the item's tile and closes the gap with a slide.
    void RemoveItemIcon(IPalmoItemClient* item);
    // Removes the item's tile once the row's current movement has stopped.
    void SetItemPendingRemoval(IPalmoItemClient* item);
    IPalmoItemClient* GetPendingRemoval() const { return m_pPendingRemoval; }
    // An entry dropped back into the row it was dragged from stays: the pending
    // removal is forgotten and *index gets its tile. FALSE when none was pending.
    BOOL CancelPendingRemoval(int* index);

    // Dragging an entry out (the bar's two-row mode).
    // A floating copy of the tile under the touch-down, or null; the caller owns it
    // and frees it with DeleteDragIcon.
    CLayerIconCtrl* MakeDragIcon(UINT templateId);
    void DeleteDragIcon(CLayerIconCtrl* layer);
    // While dragging over the row at (x, y) (bar coordinates): opens a gap there.
    // released: the first empty tile is the drop slot, its index in *index; TRUE then.
    BOOL MakeRoom(int x, int y, BOOL released, int* index);
    // Closes the first empty tile again.
    void ClosePlaceholder();
    // Binds the item to the tile at index (the drop slot).
    void BindIconAt(int index, IPalmoItemClient* item, int position);
    // Runs a pending slide to its end at once.
    void CompleteSlide();

    int GetRowIndex() const { return m_nRowIndex; }
    int GetIconCount();
    CWndlessIconCtrl* GetIcon(int index);
    // The tile's item, or null (a placeholder).
    IPalmoItemClient* GetIconItem(int index);
    int GetFocusIndex() const { return m_nFocusIndex; }
    const IconRowGeometry& GetGeometry() const { return m_geometry; }
    bool IsSliding() const { return m_slideRemaining != 0; }
    bool NeedsRedraw() const { return m_bRedrawNeeded; }
    // The row's top-left inside its bar.
    POINT PositionInBar() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

    // CTouchScrollBase
    void ScrollBy(int dx) override;
    void OnScrollStop(int code) override;
    // Tells the bar that the row has come to rest (NOTIFY_BAR_SETTING_IV_AT_REST).
    void TellAtRest();
    int GetScrollPos() override { return m_nScrollPos; }
    int GetPageSize() override { return m_nWidth; }
    int GetSnapOffset() override;

private:
    CWndlessIconCtrl* NewIcon(int id, const RECT& rect);
    void DeleteIcon(CWndlessIconCtrl* icon);
    // m_nBoundCount from the icons that show an item.
    void RecountBound();
    RECT SlotRect(int left) const;
    int IconIndexAt(int x, int y);
    int IndexOf(const CWndlessIconCtrl* icon) const;
    int FirstEmptyIndex() const;
    std::vector<int> IconLefts() const;
    void MoveIcon(CWndlessIconCtrl* icon, int left);
    void MoveRun(int first, int last, int dx);
    void StartSlide(const IconSlide& slide);
    void StepSlide();
    void ActivateFocused(BOOL activate);
    void EndPress();
    void InsertPlaceholder(int index, int left);
    void ScrollIntoView(int index);
    bool IsHostedInvisibly();
    void MarkRedraw() { m_bRedrawNeeded = true; }

    int m_nRowIndex;
    CWnd* m_pBar;
    COLORREF m_crScheme;
    double m_dScale;
    IconRowGeometry m_geometry;

    CCriticalSection m_iconLock;
    std::vector<CWndlessIconCtrl*> m_icons;  // left to right, each counted once
    int m_nBoundCount = -1;
    CWndlessIconCtrl* m_pFocused = nullptr;
    CWndlessIconCtrl* m_pPressed = nullptr;
    int m_nFocusIndex = 0;
    CWindowlessControlFocusManager m_focus;

    int m_slideRemaining = 0;
    int m_slideStep = 0;
    int m_slideFirst = 0;
    int m_slideLast = -1;
    IPalmoItemClient* m_pPendingRemoval = nullptr;

    POINT m_ptOffset = {0, 0};
    bool m_bOffsetTaken = false;
    CWndlessIconCtrl* m_pTouched = nullptr;
    int m_nTouchDownY = 0;
    int m_nLastY = 0;
    BOOL m_bActivate = FALSE;
    int m_nScrollPos = 0;
    bool m_bRedrawNeeded = false;
};
