// The bar's levels: the stack of roots, the rows filled from the current one, the
// back entry, the highlight, and what a chosen entry does.
#include "bars/LayerBarSetting.h"

#include "bars/BarBusyScope.h"
#include "bars/BarGeometry.h"
#include "bars/LayerBarSettingIV.h"
#include "controls/WndlessBtnCtrl.h"
#include "itemserver/ItemCommands.h"
#include "items/BarItems.h"
#include "items/ItemChildren.h"

namespace {

const int kBackEntryText = 23;

// A reference held for the length of a handler.
class ItemRef {
public:
    explicit ItemRef(IPalmoItemClient* item) : m_item(item) {
        if (m_item) m_item->AddRef();
    }
    ~ItemRef() {
        if (m_item) m_item->Release();
    }
    ItemRef(const ItemRef&) = delete;
    ItemRef& operator=(const ItemRef&) = delete;
    IPalmoItemClient* get() const { return m_item; }

private:
    IPalmoItemClient* m_item;
};

// What a sink answered: the next level, read once; both blocks are freed.
bool TakeSinkDescriptor(void* descriptor, void* block, BAR_DESCRIPTOR* out) {
    // A block too small to be a descriptor is not read.
    const bool read = descriptor && GlobalSize(descriptor) >= sizeof(BAR_DESCRIPTOR);
    if (read) CopyMemory(out, descriptor, sizeof(BAR_DESCRIPTOR));
    if (descriptor) GlobalFree(descriptor);
    if (block) GlobalFree(block);
    return read;
}

}  // namespace

// Pushes a level whose root depends on the type: string and number types wrap the source list in a
// new root item, while the item type uses the source itself. A null source or an unknown type
// still pushes a level, with a null root.
void CLayerBarSetting::PushLevel(const BAR_DESCRIPTOR& d, int backEntry) {
    m_nColourScheme = d.colourScheme;
    IPalmoItemClient* root = nullptr;
    switch (d.type) {
    case kBarTypeStrings:
    case kBarTypeCheckedStrings:
        if (d.source) {
            root = new CPalmoItemBarRootItem(m_nBarId, d.type, m_pSink, static_cast<const CStringArray*>(d.source),
                                             nullptr, m_strPath, m_pServer);
        }
        break;
    case kBarTypeCheckedNumbers:
    case kBarTypeNumbers:
        if (d.source) {
            root = new CPalmoItemBarRootItem(m_nBarId, d.type, m_pSink, nullptr,
                                             static_cast<const CArray<int, int>*>(d.source), m_strPath, m_pServer);
        }
        break;
    case kBarTypeItems:
        root = static_cast<IPalmoItemClient*>(d.source);
        break;
    default:
        break;
    }
    if (root) root->AddRef();
    m_nEntryIndex = d.startIndex;
    // The level keeps the start index without the back entry, while m_nEntryIndex counts positions
    // in the row: start index 2 under a back entry is stored as 2 and highlighted at 3.
    // NavigateBack adds the 1 again.
    m_levels.push_back({d.type, d.kind, root, d.startIndex, backEntry});
    if (backEntry) ++m_nEntryIndex;  // the back entry is entry 0
}

void CLayerBarSetting::FreeLevels() {
    for (BarLevel& level : m_levels)
        if (level.root) level.root->Release();
    m_levels.clear();
}

IPalmoItemClient* CLayerBarSetting::NewBackEntry() {
    LPCWSTR name = m_pServer ? m_pServer->GetLanguageString(kBackEntryText) : nullptr;
    IPalmoItemClient* back = new CPalmoItemBarBackItem(GetRoot(), m_pServer, name);
    back->AddRef();
    if (m_pBackEntry) m_pBackEntry->Release();
    m_pBackEntry = back;
    return back;
}

void CLayerBarSetting::FillRow(CLayerBarSettingIV* row, IPalmoItemClient* parent) {
    if (!row || !parent) return;
    POSITION pos = parent->GetHeadChildPosition();
    int position = 0;
    IPalmoItemClient* child = nullptr;
    while (pos && parent->GetNextChild(&pos, &child)) {
        if (child) {
            row->AddItem(child, position);
            child->Release();
            child = nullptr;
        }
        ++position;
    }
}

IPalmoItemClient* CLayerBarSetting::RowContainer(int row) const {
    IPalmoItemClient* container = ChildAt(GetRoot(), row);
    if (container) container->Release();  // the root keeps it
    return container;
}

// With two rows of items, the root's first two children are containers, one per row, and nothing
// is focused or highlighted here. Otherwise the whole root goes into row 0, without a back entry.
void CLayerBarSetting::PopulateSubBars() {
    if (!GetRoot()) return;
    if (GetLevelType() == kBarTypeItems && m_nBarMode == kBarModeTwoRows) {
        for (int i = 0; i < 2; ++i) FillRow(m_pRows[i], RowContainer(i));
        return;
    }
    CLayerBarSettingIV* row = m_pRows[0];
    if (!row) return;
    FillRow(row, GetRoot());
    row->FocusIconAt(0, FALSE, TRUE);
    MoveHighlight(m_nEntryIndex, 0, true);
}

// Callers have checked that the row exists. The back entry goes in first, which is why the level's
// own entries sit one further along and m_nEntryIndex was raised by 1.
void CLayerBarSetting::ShowLevelInRow(int rowIndex) {
    CLayerBarSettingIV* row = m_pRows[rowIndex];
    row->ClearItems();
    if (GetBackEntryFlag()) row->AddItem(NewBackEntry(), 0);
    FillRow(row, GetRoot());
    row->FocusIconAt(0, FALSE, TRUE);
    MoveHighlight(m_nEntryIndex, rowIndex, true);
}

void CLayerBarSetting::EnterLevel(const BAR_DESCRIPTOR& d, int row) {
    if (!GetRow(row) || m_nBarMode == kBarModeTwoRows) return;
    PushLevel(d, 1);
    ShowLevelInRow(row);
}

void CLayerBarSetting::NavigateBack(int row) {
    if (!GetRow(row) || m_nBarMode == kBarModeTwoRows || m_levels.size() < 2) return;
    if (m_levels.back().root) m_levels.back().root->Release();
    m_levels.pop_back();
    const BarLevel& level = m_levels.back();
    m_nEntryIndex = level.entryIndex + (level.backEntry ? 1 : 0);
    ShowLevelInRow(row);
}

void CLayerBarSetting::UpdateTitle() {
    if (GetRoot() && kCurrentChoice < static_cast<int>(m_tabs.size()))
        m_tabs[kCurrentChoice]->SetText(GetRoot()->GetCaption());
    LookChanged();
}

// Changes one entry only: to move the highlight, the caller first switches off the old one through
// m_nHighlightEntry and m_nHighlightRow. Switching off also records the entry, so those fields
// alone do not say that a highlight is showing.
void CLayerBarSetting::MoveHighlight(int entry, int row, bool on) {
    CLayerBarSettingIV* target = GetRow(row);
    if (!target) return;
    const BarScheme& scheme = GetBarScheme(m_nColourScheme);
    if (on) target->SetEntryHighlight(entry, scheme.highlightImages[0], scheme.highlightImages[1]);
    else target->SetEntryHighlight(entry, 0, 0);
    m_nHighlightRow = row;
    m_nHighlightEntry = entry;
}

void CLayerBarSetting::GoBackAndTell(int row) {
    NavigateBack(row);
    // Posted, not sent, so the owner's handler does not run inside this call; it is posted even
    // when NavigateBack had no level to leave.
    if (HWND parent = OwnerHwnd())
        ::PostMessageW(parent, WM_INT_BAR_LEVEL_CHANGED, reinterpret_cast<WPARAM>(GetRoot()), 0);
    UpdateTitle();
}

bool CLayerBarSetting::AskSinkForNextLevel(int entry, BAR_DESCRIPTOR* next) {
    // The outputs start null, so a sink that leaves them alone means no next level. They are
    // locals, not members, so the answer can still be read after the bar is gone.
    int inOut = -1;
    void* descriptor = nullptr;
    void* block = nullptr;
    m_pSink->OnItemSelected(m_nBarId, kCurrentChoice, entry, &inOut, &descriptor, &block);
    // The sink may have deleted the bar: nothing of it is touched here.
    return TakeSinkDescriptor(descriptor, block, next);
}

// Handles a choice: a back entry pops a level; in two-row mode the sink is only told; otherwise
// the level's kind decides whether to report, go back, or ask the sink for a next level to enter.
// A sink call may delete the bar, so busy.Alive() must be tested after one before any member is
// used.
void CLayerBarSetting::OnRowFocusChanged(int rowIndex) {
    CLayerBarSettingIV* row = GetRow(rowIndex);
    if (!row || !m_pSink) return;
    BusyScope busy(this);
    int index = -1;
    // Going back clears the row and replaces m_pBackEntry, which may be this very item, so a
    // reference is held until the handler returns.
    ItemRef entry(row->QueryFocusedItem(&index));
    if (!entry.get()) return;
    if (IsBarBackItem(entry.get())) {
        GoBackAndTell(rowIndex);
        return;
    }
    m_nEntryIndex = index;
    // The back entry takes index 0 in the row, so row index 3 is entry 2 of the level.
    const int entryInLevel = GetBackEntryFlag() ? index - 1 : index;
    const int kind = GetLevelKind();
    const bool twoRows = m_nBarMode == kBarModeTwoRows;
    if (kind == kBarKindReport || kind == kBarKindReportAndBack || kind == kBarKindMoveHighlight || twoRows)
        MoveHighlight(m_nHighlightEntry, m_nHighlightRow, false);
    MoveHighlight(index, rowIndex, true);
    if (twoRows) {
        if (CLayerBarSettingIV* other = GetRow(1 - rowIndex)) other->FocusIconAt(-1, FALSE, TRUE);
        m_pSink->OnItemSelected(m_nBarId, rowIndex, entryInLevel, nullptr, nullptr, nullptr);
        return;
    }
    switch (kind) {
    case kBarKindReport:
        // The address is passed on, so the data sits in a member that outlives this handler's
        // frame.
        m_selection = {m_pSink, m_nBarId, kCurrentChoice, m_nEntryIndex};
        PostChoice(reinterpret_cast<LPARAM>(&m_selection));
        return;
    case kBarKindKeep:
        MoveHighlight(index, rowIndex, false);
        break;
    case kBarKindReportAndBack:
        m_pSink->OnItemSelected(m_nBarId, kCurrentChoice, m_nEntryIndex, nullptr, nullptr, nullptr);
        if (!busy.Alive()) return;
        GoBackAndTell(rowIndex);
        break;
    default:
        break;
    }
    BAR_DESCRIPTOR next = {};
    const bool answered = AskSinkForNextLevel(entryInLevel, &next);
    if (!busy.Alive() || !answered) return;
    // PushLevel takes the colour scheme from the descriptor, so the bar's current one is written
    // in to keep the sink's answer from changing it.
    next.colourScheme = m_nColourScheme;
    EnterLevel(next, rowIndex);
    UpdateTitle();
}
