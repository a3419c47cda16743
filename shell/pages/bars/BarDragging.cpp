// Dragging an entry from one row of a two-row bar to the other: the floating copy of
// the tile follows the touch, the row under it opens a gap, and the drop moves the
// entry in the item tree.
#include "bars/LayerBarSetting.h"

#include "bars/BarBusyScope.h"
#include "bars/BarGeometry.h"
#include "bars/LayerBarSettingIV.h"
#include "items/ItemChildren.h"
#include "layers/LayerIconCtrl.h"
#include "listitem/WndlessIconCtrl.h"

namespace {

IPalmoItemEdit* EditFace(IPalmoItemClient* item) {
    IPalmoItemEdit* edit = nullptr;
    if (!item || FAILED(item->QueryInterface(IID_IPalmoItemEdit, reinterpret_cast<void**>(&edit)))) return nullptr;
    return edit;
}

}  // namespace

bool CLayerBarSetting::TakeOutOfModel(IPalmoItemClient* item) {
    IPalmoItemClient* candidates[3] = {nullptr, RowContainer(0), RowContainer(1)};
    IPalmoItemClient* owner = nullptr;
    if (item->GetOwnerItem(&owner) && owner) {
        candidates[0] = owner;
        owner->Release();  // the item's owner outlives this call
    }
    for (IPalmoItemClient* container : candidates) {
        const POSITION pos = ChildPosition(container, item);
        IPalmoItemEdit* edit = pos ? EditFace(container) : nullptr;
        if (!edit) continue;
        const HRESULT removed = edit->RemoveChildAt(pos);
        edit->Release();
        if (SUCCEEDED(removed)) return true;
    }
    return false;
}

LRESULT CLayerBarSetting::StartDrag(int rowIndex, bool below) {
    if (m_nBarMode != kBarModeTwoRows || m_pDragIcon) return 0;
    if (!(rowIndex == 0 && below) && !(rowIndex == 1 && !below)) return 0;
    CLayerBarSettingIV* row = GetRow(rowIndex);
    if (!row) return 0;
    BusyScope busy(this);
    // An entry moves only between rows whose lists can be edited, or it would be lost.
    for (int i = 0; i < 2; ++i) {
        IPalmoItemEdit* edit = EditFace(RowContainer(i));
        if (!edit) return 0;
        edit->Release();
    }
    CLayerIconCtrl* layer = row->MakeDragIcon(m_nTemplateId);
    if (!layer) return 0;
    IPalmoItemClient* item = layer->GetIconControl() ? layer->GetIconControl()->GetItem() : nullptr;
    if (item) item->AddRef();
    const int origin = item ? ChildIndex(RowContainer(rowIndex), item) : -1;
    if (!item || !TakeOutOfModel(item)) {
        if (item) item->Release();
        row->DeleteDragIcon(layer);
        return 0;
    }
    m_pDragIcon = layer;
    m_pDragItem = item;
    m_nDragOrigin = origin;
    m_nDragRow = m_nDropRow = rowIndex;
    MoveHighlight(m_nHighlightEntry, m_nHighlightRow, false);
    row->SetItemPendingRemoval(item);

    if (m_pGuiHost) m_pGuiHost->ShowObject(layer, TRUE);
    else layer->ShowWindow(SW_SHOWNA);
    layer->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT window = {};
    GetWindowRect(&window);
    const RECT row0 = BarRowRect(0, m_dScale), row1 = BarRowRect(1, m_dScale);
    const RECT bounds = {window.left + row0.left, window.top + row0.top, window.left + row1.right,
                         window.top + row1.bottom};
    m_dragHelper.Attach(&bounds, layer);
    m_dragHelper.BeginDrag(m_ptLastTouch.x - row0.left, m_ptLastTouch.y - row0.top);
    m_nTouchTarget = kTargetDragging;
    return kDragTaken;
}

void CLayerBarSetting::DragTouch(POINT at, int phase) {
    if (!m_pDragIcon) return;
    const RECT row0 = BarRowRect(0, m_dScale), row1 = BarRowRect(1, m_dScale);
    POINT inRow = at;
    const int drop = DropRowAt(at, row0, row1, &inRow);
    m_dragHelper.DragTo(nullptr, at.x - row0.left, at.y - row0.top);
    if (drop != m_nDropRow) {
        if (CLayerBarSettingIV* left = GetRow(m_nDropRow)) {
            left->CompleteSlide();
            if (!left->GetPendingRemoval()) left->ClosePlaceholder();
        }
        m_nDropRow = drop;
    }
    CLayerBarSettingIV* row = GetRow(drop);
    if (!row) return;
    if (phase == 2) Drop(drop, inRow);
    else row->MakeRoom(inRow.x, inRow.y, FALSE, nullptr);
}

void CLayerBarSetting::Drop(int rowIndex, POINT at) {
    CLayerBarSettingIV* row = GetRow(rowIndex);
    IPalmoItemClient* item = m_pDragItem;
    int index = -1;
    // Dropped back into its own row before that row let go of it: it stays there.
    const bool stays = row->CancelPendingRemoval(&index);
    if (!stays && !row->MakeRoom(at.x, at.y, TRUE, &index)) index = -1;
    if (index >= 0) {
        IPalmoItemClient* container = RowContainer(rowIndex);
        if (IPalmoItemEdit* edit = EditFace(container)) {
            // The tree may move the entry's program meanwhile, answering messages.
            m_bDropping = true;
            if (POSITION before = ChildPositionAt(container, index)) edit->InsertChildBefore(before, item);
            else edit->InsertChildAfter(ChildPositionAt(container, index - 1), item);
            m_bDropping = false;
            edit->Release();
        }
        row->BindIconAt(index, item, index);
        row->FocusIconAt(index, FALSE, TRUE);
        MoveHighlight(index, rowIndex, true);
    }
    // The entry now belongs to the row it was dropped on (or is gone when that row had
    // no room): nothing is left to put back.
    item->Release();
    m_pDragItem = nullptr;
    m_nTouchTarget = kTargetNone;
    EndDrag();
}

void CLayerBarSetting::PutDragItemBack() {
    // The row may still show the entry (its gap never closed): stop that slide.
    if (CLayerBarSettingIV* source = GetRow(m_nDragRow)) source->CancelPendingRemoval(nullptr);
    IPalmoItemClient* container = RowContainer(m_nDragRow);
    if (IPalmoItemEdit* edit = EditFace(container)) {
        if (POSITION before = ChildPositionAt(container, m_nDragOrigin))
            edit->InsertChildBefore(before, m_pDragItem);
        else
            edit->InsertChildAfter(nullptr, m_pDragItem);
        edit->Release();
    }
}

void CLayerBarSetting::EndDrag() {
    // A drag that ends without a drop (the bar closes under it) puts the entry back
    // where it was taken from, so it is not lost from the tree.
    if (m_pDragItem) PutDragItemBack();
    if (m_nTouchTarget == kTargetDragging) m_nTouchTarget = kTargetNone;
    if (m_pDragIcon) {
        if (CLayerBarSettingIV* source = GetRow(m_nDragRow)) {
            source->DeleteDragIcon(m_pDragIcon);
        } else {
            // The rows went first: the copy's tile is freed with its layer alone.
            if (CWndlessIconCtrl* icon = m_pDragIcon->GetIconControl()) {
                m_pDragIcon->SetIconControl(nullptr);
                icon->Release();
            }
            if (m_pDragIcon->IsWindow()) m_pDragIcon->DestroyWindow();
            delete m_pDragIcon;
        }
        m_pDragIcon = nullptr;
    }
    if (m_pDragItem) {
        m_pDragItem->Release();
        m_pDragItem = nullptr;
    }
}
