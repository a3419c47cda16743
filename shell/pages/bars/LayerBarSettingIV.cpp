/*
 * Keeps one horizontal row of icon tiles that glides under the finger, opens and closes gaps for
 * dragged entries and reports to the bar that owns it. Touches and keys move or mark tiles; a
 * finished scroll posts a snap message, whose handling aligns the tiles, drops an entry awaiting
 * removal and tells the bar that the row is at rest. Changes raise a redraw flag that a timer
 * turns into drawing, and another timer steps the slides. The tile list is guarded by m_iconLock,
 * which methods take again while holding it, so it must admit the same thread repeatedly.
 */
#include "bars/LayerBarSettingIV.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "bars/BarTypes.h"
#include "itemserver/PalmoItemClient.h"
#include "layers/LayerIconCtrl.h"
#include "layers/LayerTemplate.h"
#include "listitem/WndlessIconCtrl.h"

namespace {

// Marks the row's own snap request in wParam; WindowProc ignores WM_INT_IV_SNAP with another
// value.
const WPARAM kSnapCode = 100;
const int kPageIcons = 5;

enum : int {
    kKeyUp = 0,
    kKeyDown = 1,
    kKeyPageBack = 2,
    kKeyPageForward = 3,
    kKeyPrevious = 1000,
    kKeyNext = 1001,
    kKeyPress = 2000,
};

// Up and down count as navigation although OnKeyInput does not act on them: they are swallowed
// while the row glides and otherwise passed back as not handled.
bool IsNavigationKey(int key) {
    return (key >= kKeyUp && key <= kKeyPageForward) || key == kKeyPrevious || key == kKeyNext || key == kKeyPress;
}

}  // namespace

// The geometry starts with a row width of 0, so SetRowSize has to run before ScrollIntoView or a
// removal slide can work with the real width.
CLayerBarSettingIV::CLayerBarSettingIV(const RECT& layerRect, int rowIndex, CWnd* bar, COLORREF schemeColour,
                                       double scale)
    : CLayerBaseSetting(IDD_LAYER_SETTING_OLD, L"", layerRect, bar),
      m_nRowIndex(rowIndex),
      m_pBar(bar),
      m_crScheme(schemeColour),
      m_dScale(scale),
      m_geometry(ComputeIconRowGeometry(scale, 0)) {
    SetMode(kKinetic);
}

// The entry awaiting removal holds its own reference, which neither ClearItems nor DestroyWindow
// gives back.
CLayerBarSettingIV::~CLayerBarSettingIV() {
    ClearItems();
    if (m_pPendingRemoval) m_pPendingRemoval->Release();
}

// Both timers run for as long as the window does: one drives scrolling and slides, the other
// collects redraw requests. DestroyWindow stops them.
BOOL CLayerBarSettingIV::OnInitDialog() {
    CLayerBaseSetting::OnInitDialog();
    SetTimer(kScrollTimer, kScrollPeriodMs);
    SetTimer(kRedrawTimer, kRedrawPeriodMs);
    return TRUE;
}

// Also drops the cached touch offset, so the next touch down measures again where the row lies in
// the bar. Call it after a change of layout, or touches are still converted with the old position.
void CLayerBarSettingIV::SetRowSize(int width, int height) {
    m_nWidth = m_nBaseWidth = width;
    m_nHeight = m_nBaseHeight = height;
    m_geometry.rowWidth = width;
    m_bOffsetTaken = false;
}

// Converts between the bar's coordinates, in which touches arrive, and the row's own. Without a
// bar window the bar's rectangle stays zero and the result is the row's screen position.
POINT CLayerBarSettingIV::PositionInBar() const {
    RECT row = {}, bar = {};
    GetWindowRect(&row);
    if (m_pBar && m_pBar->IsWindow()) m_pBar->GetWindowRect(&bar);
    return {row.left - bar.left, row.top - bar.top};
}

// ---- tiles ------------------------------------------------------------------------

RECT CLayerBarSettingIV::SlotRect(int left) const {
    return {left, 0, left + m_geometry.iconWidth, m_geometry.iconHeight};
}

// Takes the row's reference to the tile, which DeleteIcon gives back. The caller still has to put
// the tile into m_icons.
CWndlessIconCtrl* CLayerBarSettingIV::NewIcon(int id, const RECT& rect) {
    auto* icon = new CWndlessIconCtrl(m_hWnd, m_crScheme);
    icon->AddRef();
    icon->Create(this, id, &m_focus, &rect);
    icon->SetScale(m_dScale, 1.0, 1.0);
    return icon;
}

// Expects a tile already taken out of m_icons and out of the focused, pressed and touched
// pointers. It leaves the focus manager before its release, so that no pointer to it stays behind
// there.
void CLayerBarSettingIV::DeleteIcon(CWndlessIconCtrl* icon) {
    if (!icon) return;
    m_focus.Remove(icon);
    icon->OnDestroy();  // leaves a compositor
    icon->Release();
}

int CLayerBarSettingIV::IndexOf(const CWndlessIconCtrl* icon) const {
    const auto it = std::find(m_icons.begin(), m_icons.end(), icon);
    return it == m_icons.end() ? -1 : static_cast<int>(it - m_icons.begin());
}

// A tile without an item is the gap held open for a dragged entry. Takes no lock; the callers hold
// it.
int CLayerBarSettingIV::FirstEmptyIndex() const {
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (!m_icons[i]->GetItem()) return static_cast<int>(i);
    return -1;
}

// Takes row coordinates, not the bar's. A point on no tile gives -1, which GetIcon and FocusIconAt
// accept as "none".
int CLayerBarSettingIV::IconIndexAt(int x, int y) {
    CSingleLock lock(&m_iconLock, TRUE);
    const POINT p = {x, y};
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (PtInRect(&m_icons[i]->Rect(), p)) return static_cast<int>(i);
    return -1;
}

std::vector<int> CLayerBarSettingIV::IconLefts() const {
    std::vector<int> lefts;
    lefts.reserve(m_icons.size());
    for (const CWndlessIconCtrl* icon : m_icons) lefts.push_back(icon->Rect().left);
    return lefts;
}

void CLayerBarSettingIV::MoveIcon(CWndlessIconCtrl* icon, int left) {
    const RECT& r = icon->Rect();
    icon->MoveControl(left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

// Moves the tiles first..last by dx and clamps both ends to the list, so 0 and INT_MAX stand for
// the whole row and an empty row moves nothing.
void CLayerBarSettingIV::MoveRun(int first, int last, int dx) {
    CSingleLock lock(&m_iconLock, TRUE);
    last = std::min(last, static_cast<int>(m_icons.size()) - 1);
    for (int i = std::max(first, 0); i <= last; ++i) MoveIcon(m_icons[i], m_icons[i]->Rect().left + dx);
    MarkRedraw();
}

int CLayerBarSettingIV::GetIconCount() {
    CSingleLock lock(&m_iconLock, TRUE);
    return static_cast<int>(m_icons.size());
}

// The returned tile carries no extra reference and the lock is free again on return; a caller that
// must keep the tile from being removed meanwhile holds m_iconLock itself.
CWndlessIconCtrl* CLayerBarSettingIV::GetIcon(int index) {
    CSingleLock lock(&m_iconLock, TRUE);
    return index >= 0 && index < static_cast<int>(m_icons.size()) ? m_icons[index] : nullptr;
}

IPalmoItemClient* CLayerBarSettingIV::GetIconItem(int index) {
    CWndlessIconCtrl* icon = GetIcon(index);
    return icon ? icon->GetItem() : nullptr;
}

// Appends a tile one pitch after the last one, or at firstX in an empty row, then binds the item
// to the tile after the bound ones. m_nBoundCount is the number of bound tiles less one: with
// three bound it is 2, so the new item goes to index 3. Returns that index, or -1 for a null item.
int CLayerBarSettingIV::AddItem(IPalmoItemClient* item, int position) {
    if (!item) return -1;
    CSingleLock lock(&m_iconLock, TRUE);
    const int left = m_icons.empty() ? m_geometry.firstX : m_icons.back()->Rect().left + m_geometry.Pitch();
    m_icons.push_back(NewIcon(kFirstIconId + static_cast<int>(m_icons.size()), SlotRect(left)));
    const int target = m_nBoundCount + 1;
    if (target >= static_cast<int>(m_icons.size())) return -1;
    m_icons[target]->SetItem(item, position);
    ++m_nBoundCount;
    MarkRedraw();
    return target;
}

void CLayerBarSettingIV::ClearItems() {
    CSingleLock lock(&m_iconLock, TRUE);
    std::vector<CWndlessIconCtrl*> icons;
    // The list is emptied before the tiles are deleted, so whatever looks at the row during their
    // teardown finds no half-deleted tile.
    icons.swap(m_icons);
    m_pFocused = m_pPressed = m_pTouched = nullptr;
    m_nBoundCount = -1;
    // A slide names its tiles by index; those indexes mean nothing once the list is gone.
    m_slideRemaining = 0;
    m_nScrollPos = 0;
    for (CWndlessIconCtrl* icon : icons) DeleteIcon(icon);
    MarkRedraw();
}

// Returns null and leaves *index unwritten when nothing is focused, so check the result first.
// Otherwise *index is the tile marked current, or -1 if none is.
IPalmoItemClient* CLayerBarSettingIV::QueryFocusedItem(int* index) {
    CSingleLock lock(&m_iconLock, TRUE);
    if (!m_pFocused) return nullptr;
    if (index) {
        *index = -1;
        for (size_t i = 0; i < m_icons.size(); ++i)
            if (m_icons[i]->m_bCurrent) {
                *index = static_cast<int>(i);
                break;
            }
    }
    return m_pFocused->GetItem();
}

// Moves the current mark to a tile. An index outside the row clears the focus and returns 0 but
// keeps m_nFocusIndex, where the keys carry on. With quiet set the tile is only marked; otherwise
// the press highlight starts, and activate decides whether the bar hears of it when that ends.
int CLayerBarSettingIV::FocusIconAt(int index, BOOL activate, BOOL quiet) {
    CSingleLock lock(&m_iconLock, TRUE);
    if (m_pFocused) m_pFocused->m_bCurrent = FALSE;
    MarkRedraw();
    if (index < 0 || index >= static_cast<int>(m_icons.size())) {
        m_pFocused = nullptr;
        return 0;
    }
    m_pFocused = m_icons[index];
    m_pFocused->m_bCurrent = TRUE;
    m_pFocused->SetFocus();
    m_nFocusIndex = index;
    if (!quiet) ActivateFocused(activate);
    return 1;
}

void CLayerBarSettingIV::ActivateFocused(BOOL activate) {
    m_bActivate = activate;
    IPalmoItemClient* item = m_pFocused ? m_pFocused->GetItem() : nullptr;
    // An empty tile or a greyed entry takes the mark but starts no press.
    if (!item || item->UseGrayImage()) return;
    // A press still showing is replaced: its highlight goes and the timer starts afresh, so two
    // quick taps lead to one report, for the later tile.
    KillTimer(kPressTimer);
    if (m_pPressed) m_pPressed->m_bHighlight = FALSE;
    m_pPressed = m_pFocused;
    m_pPressed->m_bHighlight = TRUE;
    SetTimer(kPressTimer, kPressMs);
    MarkRedraw();
}

void CLayerBarSettingIV::EndPress() {
    // The timer would repeat, so it is stopped first. The bar is told by a posted message carrying
    // just the row index; it handles that after this call has returned and the lock is free.
    KillTimer(kPressTimer);
    {
        CSingleLock lock(&m_iconLock, TRUE);
        if (m_pPressed) m_pPressed->m_bHighlight = FALSE;
        m_pPressed = nullptr;
    }
    MarkRedraw();
    if (m_bActivate && m_pBar && m_pBar->IsWindow())
        m_pBar->PostMessage(NOTIFY_BAR_SETTING_IV_FOCUS_CHANGED, static_cast<WPARAM>(m_nRowIndex), 0);
}

void CLayerBarSettingIV::MarkAllRebuild() {
    CSingleLock lock(&m_iconLock, TRUE);
    for (CWndlessIconCtrl* icon : m_icons) icon->RequestRebuild();
    MarkRedraw();
}

void CLayerBarSettingIV::SetEntryHighlight(int index, int image1, int image2) {
    if (CWndlessIconCtrl* icon = GetIcon(index)) icon->SetStateValues(image1, image2);
    MarkRedraw();
}

// ---- slides -----------------------------------------------------------------------

void CLayerBarSettingIV::StartSlide(const IconSlide& slide) {
    if (slide.Empty()) return;
    m_slideFirst = slide.first;
    m_slideLast = slide.last;
    m_slideRemaining = slide.distance;
    m_slideStep = SlideStep(slide.distance);
}

// Takes one step per scroll tick and shortens the last one to what is left: with a step of 4, a
// distance of 10 is covered as 4, 4 and 2. Signs count, so a leftward slide has a negative
// distance and step.
void CLayerBarSettingIV::StepSlide() {
    if (m_slideRemaining == 0) return;
    const int step = std::abs(m_slideStep) > std::abs(m_slideRemaining) ? m_slideRemaining : m_slideStep;
    MoveRun(m_slideFirst, m_slideLast, step);
    m_slideRemaining -= step;
}

// Jumps the tiles to the slide's end. Call it before inserting or erasing a tile, since the
// slide's indexes would then point at other tiles, and before StartSlide, which overwrites what
// remains of the old distance.
void CLayerBarSettingIV::CompleteSlide() {
    if (m_slideRemaining == 0) return;
    const int rest = m_slideRemaining;
    m_slideRemaining = 0;
    MoveRun(m_slideFirst, m_slideLast, rest);
}

// Takes the item's tile out and closes the gap. An item without a tile changes nothing, apart from
// a running slide being finished.
void CLayerBarSettingIV::RemoveItemIcon(IPalmoItemClient* item) {
    if (!item) return;
    CSingleLock lock(&m_iconLock, TRUE);
    CompleteSlide();
    int index = -1;
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (m_icons[i]->GetItem() == item) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) return;
    CWndlessIconCtrl* icon = m_icons[index];
    m_icons.erase(m_icons.begin() + index);
    // Pointers to the tile are cleared before DeleteIcon releases it; a later touch or press timer
    // would otherwise use a dead tile.
    if (m_pFocused == icon) m_pFocused = nullptr;
    if (m_pPressed == icon) m_pPressed = nullptr;
    if (m_pTouched == icon) m_pTouched = nullptr;
    DeleteIcon(icon);
    RecountBound();
    // The plan may alter positions in lefts as well as return a slide. Tiles with an altered
    // position jump there at once; the slide then covers the rest of the way over the coming
    // ticks.
    std::vector<int> lefts = IconLefts();
    const IconSlide slide = PlanRemovalSlide(&lefts, index, m_geometry);
    for (size_t i = 0; i < m_icons.size(); ++i)
        if (m_icons[i]->Rect().left != lefts[i]) MoveIcon(m_icons[i], lefts[i]);
    StartSlide(slide);
    MarkRedraw();
}

// Keeps the tile until the next snap has aligned the row. The new item is referenced before the
// old one is released, so passing the same item twice does not free it. Null withdraws the
// request.
void CLayerBarSettingIV::SetItemPendingRemoval(IPalmoItemClient* item) {
    if (item) item->AddRef();
    if (m_pPendingRemoval) m_pPendingRemoval->Release();
    m_pPendingRemoval = item;
}

// Withdraws the removal and tells where the entry's tile is now. With nothing pending, *index is
// not written; if the tile has gone meanwhile, it is -1 and the result FALSE.
BOOL CLayerBarSettingIV::CancelPendingRemoval(int* index) {
    if (!m_pPendingRemoval) return FALSE;
    IPalmoItemClient* item = m_pPendingRemoval;
    m_pPendingRemoval = nullptr;
    int found = -1;
    {
        CSingleLock lock(&m_iconLock, TRUE);
        for (size_t i = 0; i < m_icons.size(); ++i)
            if (m_icons[i]->GetItem() == item) found = static_cast<int>(i);
    }
    item->Release();
    if (index) *index = found;
    return found >= 0;
}

// ---- scrolling ---------------------------------------------------------------------

void CLayerBarSettingIV::ScrollBy(int dx) {
    if (dx == 0) return;
    MoveRun(0, INT_MAX, dx);
    m_nScrollPos += dx;
}

// Ends a scroll. With code 0 the alignment offset is posted to the row itself, and the bar hears
// of the rest once that is handled. With another code, or no tiles, the bar is told at once, and
// an entry awaiting removal goes on waiting, as the snap is what removes it.
void CLayerBarSettingIV::OnScrollStop(int code) {
    m_nScrollPos = 0;
    CSingleLock lock(&m_iconLock, TRUE);
    if (code != 0 || m_icons.empty()) {
        TellAtRest();
        return;
    }
    const int offset = PitchAlignOffset(m_icons.front()->Rect().left, m_geometry);
    PostMessage(WM_INT_IV_SNAP, kSnapCode, offset);
}

void CLayerBarSettingIV::TellAtRest() {
    if (m_pBar && m_pBar->IsWindow())
        m_pBar->PostMessage(NOTIFY_BAR_SETTING_IV_AT_REST, static_cast<WPARAM>(m_nRowIndex), 0);
}

int CLayerBarSettingIV::GetSnapOffset() {
    CSingleLock lock(&m_iconLock, TRUE);
    return RowSnapOffset(IconLefts(), m_geometry);
}

// A tile cut off on the left is brought to firstX, one overhanging on the right to the same margin
// from the right end. With firstX 10 and a row width of 500, a tile at 480..560 moves by 500 - 10
// - 560 = -70 to 410..490.
void CLayerBarSettingIV::ScrollIntoView(int index) {
    CWndlessIconCtrl* icon = GetIcon(index);
    if (!icon) return;
    const RECT r = icon->Rect();
    int dx = 0;
    if (r.left < 0) dx = m_geometry.firstX - r.left;
    else if (r.right > m_geometry.rowWidth) dx = m_geometry.rowWidth - m_geometry.firstX - r.right;
    ScrollBy(dx);
    m_nScrollPos = 0;
}

// ---- dragging -----------------------------------------------------------------------

CLayerIconCtrl* CLayerBarSettingIV::MakeDragIcon(UINT templateId) {
    CSingleLock lock(&m_iconLock, TRUE);
    if (!m_pTouched || !m_pTouched->GetItem()) return nullptr;
    const int width = m_geometry.iconWidth, height = m_geometry.iconHeight;
    auto* layer = new CLayerIconCtrl(templateId, m_pBar);
    layer->m_nWidth = layer->m_nBaseWidth = width;
    layer->m_nHeight = layer->m_nBaseHeight = height;
    layer->m_bSnapToWorkArea = FALSE;
    if (m_pGuiHost) layer->SetGuiHost(m_pGuiHost);
    if (!layer->Create(templateId, m_pBar)) {
        delete layer;
        return nullptr;
    }
    ::SetWindowLongPtrW(layer->m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(layer->GetExStyle() | WS_EX_TRANSPARENT));
    layer->SetZOrderMode(CQVWizetDlg::kTopMost);

    const RECT own = {0, 0, width, height};
    auto* icon = new CWndlessIconCtrl(nullptr, m_crScheme);
    icon->AddRef();
    icon->Create(layer, kDragIconId, &m_focus, &own);
    icon->SetScale(m_dScale, 1.0, 1.0);
    icon->SetItem(m_pTouched->GetItem(), m_pTouched->GetItemIndex());
    icon->m_bCurrent = TRUE;
    layer->SetIconControl(icon);

    RECT row = {};
    GetWindowRect(&row);
    const RECT& touched = m_pTouched->Rect();
    // The copy appears under the finger: touched at y 40 and now at 100, it starts 60 below the
    // tile. No sideways correction is needed, as the tile's left already includes the scrolling.
    layer->MoveWindow(row.left + touched.left, row.top + touched.top + (m_nLastY - m_nTouchDownY), width, height, TRUE);
    layer->Redraw(FALSE, FALSE, 0);
    return layer;
}

// The icon is detached from the layer before it is released, so the layer holds no pointer to it
// while its window is destroyed.
void CLayerBarSettingIV::DeleteDragIcon(CLayerIconCtrl* layer) {
    if (!layer) return;
    if (CWndlessIconCtrl* icon = layer->GetIconControl()) {
        layer->SetIconControl(nullptr);
        m_focus.Remove(icon);
        icon->OnDestroy();
        icon->Release();
    }
    if (layer->IsWindow()) layer->DestroyWindow();
    delete layer;
}

// Leaves the other tiles where they are; the caller starts the slide that makes space. The caller
// also holds the lock.
void CLayerBarSettingIV::InsertPlaceholder(int index, int left) {
    CWndlessIconCtrl* placeholder = NewIcon(kPlaceholderId, SlotRect(left));
    placeholder->m_bPlaceholder = TRUE;
    m_icons.insert(m_icons.begin() + index, placeholder);
}

// Opens or moves the gap for an entry dragged over the row, with x and y in bar coordinates. On
// release it returns the gap's index through index, adding a gap at the end if there is none, and
// BindIconAt can then fill it. While hovering, index is not written.
BOOL CLayerBarSettingIV::MakeRoom(int x, int y, BOOL released, int* index) {
    // No gap opens while the row still holds an entry to remove; a drop always finds one.
    if (m_pPendingRemoval && !released) return FALSE;
    CSingleLock lock(&m_iconLock, TRUE);
    CompleteSlide();
    const int pitch = m_geometry.Pitch();
    int placeholder = FirstEmptyIndex();
    if (released) {
        if (placeholder < 0) {
            placeholder = static_cast<int>(m_icons.size());
            InsertPlaceholder(placeholder, m_icons.empty() ? m_geometry.firstX : m_icons.back()->Rect().left + pitch);
        }
        if (index) *index = placeholder;
        MarkRedraw();
        return TRUE;
    }
    // Measured afresh instead of taken from m_ptOffset, which is set by a touch that began on this
    // row; a dragged entry may come from the other one.
    const POINT at = PositionInBar();
    const int hit = IconIndexAt(x - at.x, y - at.y);
    // A finger over the gap itself, or over no tile while a gap exists, changes nothing.
    if (hit >= 0 && m_icons[hit]->GetItem()) {
        const int hitLeft = m_icons[hit]->Rect().left;
        if (placeholder >= 0) {
            // The gap moves there; the tiles in between shift toward where it was.
            CWndlessIconCtrl* gap = m_icons[placeholder];
            // With the gap at 1 and the finger on tile 3, the gap goes to index 3 and the former
            // tiles 2 and 3 become 1 and 2, which slide one pitch left. In the other direction,
            // from 3 to 1, the tiles now at 2 and 3 slide right.
            m_icons.erase(m_icons.begin() + placeholder);
            m_icons.insert(m_icons.begin() + hit, gap);
            MoveIcon(gap, hitLeft);
            if (hit > placeholder) StartSlide({placeholder, hit - 1, -pitch});
            else StartSlide({hit + 1, placeholder, pitch});
        } else {
            InsertPlaceholder(hit, hitLeft);
            StartSlide({hit + 1, static_cast<int>(m_icons.size()) - 1, pitch});
        }
    } else if (hit < 0 && placeholder < 0) {
        // Beside the tiles, the gap goes in front when the finger is left of the first tile and a
        // whole pitch fits there: with firstX 10 and pitch 90, the first tile must start at 100 or
        // more. Otherwise it goes to the end. Neither place needs a slide.
        const int firstLeft = m_icons.empty() ? 0 : m_icons.front()->Rect().left;
        if (!m_icons.empty() && x - at.x < firstLeft && firstLeft - pitch >= m_geometry.firstX)
            InsertPlaceholder(0, firstLeft - pitch);
        else
            InsertPlaceholder(static_cast<int>(m_icons.size()),
                              m_icons.empty() ? m_geometry.firstX : m_icons.back()->Rect().left + pitch);
    }
    MarkRedraw();
    return TRUE;
}

// Removes the gap when the entry is not dropped here. With the gap at 2 among five tiles, four
// remain and those at 2 and 3 slide one pitch left.
void CLayerBarSettingIV::ClosePlaceholder() {
    CSingleLock lock(&m_iconLock, TRUE);
    CompleteSlide();
    const int placeholder = FirstEmptyIndex();
    if (placeholder < 0) return;
    CWndlessIconCtrl* gap = m_icons[placeholder];
    m_icons.erase(m_icons.begin() + placeholder);
    if (m_pFocused == gap) m_pFocused = nullptr;
    DeleteIcon(gap);
    StartSlide({placeholder, static_cast<int>(m_icons.size()) - 1, -m_geometry.Pitch()});
    MarkRedraw();
}

// Keeps m_nBoundCount at the number of bound tiles less one, so an empty row gives -1 and AddItem
// then starts at index 0. Needed after a tile is bound or removed other than through AddItem and
// ClearItems.
void CLayerBarSettingIV::RecountBound() {
    m_nBoundCount = static_cast<int>(std::count_if(m_icons.begin(), m_icons.end(),
                                                   [](CWndlessIconCtrl* c) { return c->GetItem() != nullptr; })) -
                    1;
}

// Turns the gap into an ordinary tile for the dropped item; an index outside the row is ignored.
void CLayerBarSettingIV::BindIconAt(int index, IPalmoItemClient* item, int position) {
    CSingleLock lock(&m_iconLock, TRUE);
    CWndlessIconCtrl* icon = GetIcon(index);
    if (!icon) return;
    icon->m_bPlaceholder = FALSE;
    icon->SetItem(item, position);
    RecountBound();
    MarkRedraw();
}

// ---- touch and keys -------------------------------------------------------------------

void CLayerBarSettingIV::OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) {
    CLayerBaseSetting::OnTouch(x, y, phase, gesture, dx, dy, vx, vy);
    if (GetIconCount() == 0) return;
    if (phase == 0) {
        if (!m_bOffsetTaken) {
            m_ptOffset = PositionInBar();
            m_bOffsetTaken = true;
        }
        const int touched = IconIndexAt(x - m_ptOffset.x, y - m_ptOffset.y);
        m_pTouched = GetIcon(touched);
        m_nTouchDownY = m_nLastY = y;
        if (touched >= 0) FocusIconAt(touched, FALSE, TRUE);
    } else if (phase == 1) {
        // Stored before the bar is asked, because MakeDragIcon places the copy by it during that
        // call.
        m_nLastY = y;
        const int rowY = y - m_ptOffset.y;
        if (rowY < 0 || rowY > m_geometry.iconHeight) {
            const LPARAM below = rowY > m_geometry.iconHeight ? 1 : 0;
            // Sent, not posted: the answer decides how this very touch goes on. If the bar takes
            // the drag, the touch ends for the row as a release, and the changed gesture keeps it
            // from counting as a tap.
            if (m_pBar && m_pBar->SendMessage(WM_INT_IV_DRAG_OUT, static_cast<WPARAM>(m_nRowIndex), below) ==
                              kDragTaken) {
                phase = 2;
                gesture = 9;
            }
        }
    }
    if (phase == 2) m_pTouched = nullptr;
    m_bTouchActive = phase != 2;
    if (phase == 2) OnTouchRelease(vx, dx);
    else OnTouchMove(dx);
    if (gesture == 10) FocusIconAt(IconIndexAt(x - m_ptOffset.x, y - m_ptOffset.y), TRUE, FALSE);
}

// Returns 1 when the key is used up. Moving keys change m_nFocusIndex and scroll at once, but the
// mark follows by timer.
int CLayerBarSettingIV::OnKeyInput(int key, int state) {
    if (!m_bKeyInput || !IsNavigationKey(key)) return 0;
    if (IsMoving()) return 1;  // swallowed while the row glides
    if (state != 1 && state != 2) return 0;
    const int last = GetIconCount() - 1;
    switch (key) {
    case kKeyPress:
        FocusIconAt(m_nFocusIndex, TRUE, FALSE);
        return 1;
    case kKeyPageBack: m_nFocusIndex -= kPageIcons; break;
    case kKeyPageForward: m_nFocusIndex += kPageIcons; break;
    case kKeyPrevious: --m_nFocusIndex; break;
    case kKeyNext: ++m_nFocusIndex; break;
    default: return 0;
    }
    // Paging back by 5 from index 3 gives -2 and stops at 0. The upper bound is held at 0 for an
    // empty row, since std::clamp requires it not to be below the lower one.
    m_nFocusIndex = std::clamp(m_nFocusIndex, 0, std::max(last, 0));
    ScrollIntoView(m_nFocusIndex);
    // Setting the timer again restarts it, so keys in quick succession mark just the tile where
    // they end.
    SetTimer(kKeyFocusTimer, kKeyFocusMs);
    return 1;
}

// ---- window ---------------------------------------------------------------------------

bool CLayerBarSettingIV::IsHostedInvisibly() {
    return m_pGuiHost && (m_pGuiHost->IsObjectShown(this) & 0xFF) != 1;
}

void CLayerBarSettingIV::DrawContent(CDC* dc) {
    CLayerBaseSetting::DrawContent(dc);
    if (IsHostedInvisibly()) return;
    CSingleLock lock(&m_iconLock, TRUE);
    for (CWndlessIconCtrl* icon : m_icons) {
        // A tile beyond the row's ends is not drawn: the mark left of its square
        // would show alone at the row's edge.
        const RECT tile = icon->TileRect();
        if (tile.right <= 0 || tile.left >= m_nWidth) continue;
        icon->Paint(dc, TRUE);
    }
}

void CLayerBarSettingIV::OnTimer(UINT_PTR id) {
    switch (id) {
    case kScrollTimer:
        OnScrollTimer();
        StepSlide();
        return;
    case kRedrawTimer:
        // A hidden row keeps its flag and is redrawn when it shows.
        if (m_bRedrawNeeded && !IsHostedInvisibly() && IsWindowVisible()) {
            // Cleared before drawing, so a change arriving during Redraw raises the flag again and
            // gets its own drawing.
            m_bRedrawNeeded = false;
            Redraw(FALSE, FALSE, 0);
        }
        return;
    case kPressTimer:
        EndPress();
        return;
    case kKeyFocusTimer:
        // One shot: the timer would otherwise mark the tile again and again.
        KillTimer(kKeyFocusTimer);
        FocusIconAt(m_nFocusIndex, FALSE, TRUE);
        return;
    default:
        CLayerBaseSetting::OnTimer(id);
    }
}

LRESULT CLayerBarSettingIV::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ITEMCTRL_CHANGED: {
        CSingleLock lock(&m_iconLock, TRUE);
        // The pointer is compared and not dereferenced, so a message about a tile deleted since
        // then matches nothing. The tile is cast to the base type first, as the two addresses may
        // differ.
        const auto* changed = reinterpret_cast<const CWndlessListCtrlItem*>(wParam);
        const RECT client = {0, 0, m_nWidth, m_nHeight};
        for (CWndlessIconCtrl* icon : m_icons) {
            RECT part = {};
            if (static_cast<const CWndlessListCtrlItem*>(icon) == changed &&
                IntersectRect(&part, &icon->Rect(), &client) && !IsHostedInvisibly())
                MarkRedraw();
        }
        return 0;
    }
    case WM_INT_IV_SNAP:
        if (wParam == kSnapCode) {
            // Alignment comes before the removal, whose slide is planned from the tiles'
            // positions. The offset may be negative; the cast back to int restores its sign.
            MoveRun(0, INT_MAX, static_cast<int>(lParam));
            if (IPalmoItemClient* pending = m_pPendingRemoval) {
                // The field is emptied first and its reference released after the search, so the
                // item lives until its tile is gone.
                m_pPendingRemoval = nullptr;
                RemoveItemIcon(pending);
                pending->Release();
            }
            // Posted even if the removal's slide is still running; at rest here refers to the
            // scrolling.
            TellAtRest();
        }
        return 0;
    default:
        return CLayerBaseSetting::WindowProc(message, wParam, lParam);
    }
}

// The tiles go while the window they were created for still exists.
BOOL CLayerBarSettingIV::DestroyWindow() {
    ClearItems();
    if (IsWindow()) {
        KillTimer(kRedrawTimer);
        KillTimer(kKeyFocusTimer);
        KillTimer(kScrollTimer);
        KillTimer(kPressTimer);
    }
    return CLayerBaseSetting::DestroyWindow();
}
