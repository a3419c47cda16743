/*
 * Implements the shared behaviour of items and the child list that containers add to it. A leaf
 * answers child walks with nothing, while a container steps through its list and hands out counted
 * pointers. The server, the detail view and the listed children are counted; parent, owner and
 * showing control are plain pointers, so they must outlive their use here. Attaching a view stores
 * the control that later notifications go to.
 */
#include "items/PalmoItemBase.h"

#include "imagecache/ImageCache.h"
#include "itemserver/TextColor.h"

namespace {

// Stores p in *out with a reference added; false when either is null.
bool GiveOut(IPalmoItemClient* p, IPalmoItemClient** out) {
    // On false *out is left untouched, so callers preset their pointer.
    if (!out || !p) return false;
    p->AddRef();
    *out = p;
    return true;
}

}  // namespace

// The one name fills both name and title, and the one parent fills both parent and owner; SetName
// and SetParent can later move them apart.
CPalmoItemBase::CPalmoItemBase(const PalmoItemInit& init)
    : m_pParent(init.parent),
      m_pOwner(init.parent),
      m_pDetailView(init.detailView),
      m_pServer(init.server),
      m_nImageId(init.imageId),
      m_strName(init.name),
      m_strTitle(init.name),
      m_nDefaultIndex(init.index),
      m_nIndex(init.index),
      m_bStyle(init.styleFlag),
      m_pParentContainer(init.parentContainer ? init.parentContainer : init.parent) {
    if (m_pDetailView) m_pDetailView->AddRef();
    if (m_pServer) m_pServer->AddRef();
}

CPalmoItemBase::~CPalmoItemBase() {
    if (m_pDetailView) m_pDetailView->Release();
    if (m_pServer) m_pServer->Release();
}

HRESULT STDMETHODCALLTYPE CPalmoItemBase::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IPalmoItemClient)) return GetInterface(static_cast<IPalmoItemClient*>(this), out);
    return CQvUnknown::NonDelegatingQueryInterface(iid, out);
}

// Clears the result even though there is nothing to walk, so a caller never reads a stale pointer.
bool STDMETHODCALLTYPE CPalmoItemBase::GetNextChild(POSITION*, IPalmoItemClient** out) {
    if (out) *out = nullptr;
    return false;
}

bool STDMETHODCALLTYPE CPalmoItemBase::GetPrevChild(POSITION*, IPalmoItemClient** out) {
    if (out) *out = nullptr;
    return false;
}

bool STDMETHODCALLTYPE CPalmoItemBase::GetParent(IPalmoItemClient** out, bool) {
    return GiveOut(m_pParent, out);
}

void STDMETHODCALLTYPE CPalmoItemBase::SetParent(IPalmoItemClient* parent) {
    // Null keeps the old parent; the owner is not changed here, so it stays the parent given at
    // construction.
    if (parent) m_pParent = parent;
}

bool STDMETHODCALLTYPE CPalmoItemBase::GetOwnerItem(IPalmoItemClient** out) {
    return GiveOut(m_pOwner, out);
}

int STDMETHODCALLTYPE CPalmoItemBase::SetName(LPCWSTR name) {
    if (!name || !*name) return 0;
    // The name is fixed by the first text that is not empty, while the title follows each call:
    // "first" then "second" leaves name "first" and title "second".
    if (m_strName.IsEmpty()) m_strName = name;
    m_strTitle = name;
    return 1;
}

int STDMETHODCALLTYPE CPalmoItemBase::SetIndex(int index) {
    // A negative index is ignored but still returned, so the return value does not prove a change.
    if (index >= 0) m_nIndex = index;
    return index;
}

int STDMETHODCALLTYPE CPalmoItemBase::DrawImage(HDC dc, int width, int height, int variant) {
    // Returns -1 once the server has drawn; otherwise the image id tells the caller which picture
    // is still to be drawn. A missing server, DC or size skips the server call.
    if (m_pServer && dc && width && height && m_pServer->DrawImage(m_nImageId, dc, width, height, variant))
        return -1;
    return m_nImageId;
}

bool STDMETHODCALLTYPE CPalmoItemBase::OnActivate(IUnknown** released, int* result) {
    if (released) *released = nullptr;
    if (result) *result = 0;
    return false;
}

bool STDMETHODCALLTYPE CPalmoItemBase::GetDetailView(IPalmoItemDetail** out) {
    if (!out || !m_pDetailView) return false;
    m_pDetailView->AddRef();
    *out = m_pDetailView;
    return true;
}

void STDMETHODCALLTYPE CPalmoItemBase::SetDetailView(IPalmoItemDetail* view) {
    // Counts the new view before the old one is released, so setting the same view again cannot
    // drop its last reference.
    if (view) view->AddRef();
    if (m_pDetailView) m_pDetailView->Release();
    m_pDetailView = view;
}

bool STDMETHODCALLTYPE CPalmoItemBase::AttachView(IPalmoItemInfoHandler* control) {
    // Stored before the notification, because NotifyControl reports to m_pControl and does nothing
    // while it is null.
    m_pControl = control;
    NotifyControl(TRUE, TRUE);
    return true;
}

LPCWSTR STDMETHODCALLTYPE CPalmoItemBase::GetImagePath(BYTE* keepAspect, int) {
    if (keepAspect) *keepAspect = 0;
    return nullptr;
}

void STDMETHODCALLTYPE CPalmoItemBase::GetLayoutHints(int* a, int* b, int* c, BYTE* d) {
    if (a) *a = 1;
    if (b) *b = 0;
    if (c) *c = 0;
    if (d) *d = 0;
}

void STDMETHODCALLTYPE CPalmoItemBase::GetValueRange(int* minimum, int* maximum, int* step) {
    if (minimum) *minimum = 0;
    if (maximum) *maximum = 0;
    if (step) *step = -1;
}

COLORREF STDMETHODCALLTYPE CPalmoItemBase::GetTextColor(COLORREF background) {
    return TextColorForBackground(background);
}

void CPalmoItemBase::NotifyControl(BOOL hasImageFile, BOOL pictureInIconRect) {
    if (m_pControl) m_pControl->OnItemInfo(this, hasImageFile, pictureInIconRect);
}

CPalmoItemContainBase::CPalmoItemContainBase(const PalmoItemInit& init)
    : CPalmoItemBase(init), m_pImageCache(CImageCache::Instance()) {}

CPalmoItemContainBase::~CPalmoItemContainBase() {
    ClearChildren();
}

bool STDMETHODCALLTYPE CPalmoItemContainBase::GetNextChild(POSITION* pos, IPalmoItemClient** out) {
    // A null position marks the end; *out is not written then, unlike in the leaf version.
    if (!pos || !*pos) return false;
    // GetNext returns the child at *pos and moves *pos to the following one, which is null after
    // the last.
    IPalmoItemClient* child = m_children.GetNext(*pos);
    if (out) GiveOut(child, out);
    return true;
}

bool STDMETHODCALLTYPE CPalmoItemContainBase::GetPrevChild(POSITION* pos, IPalmoItemClient** out) {
    if (!pos || !*pos) return false;
    IPalmoItemClient* child = m_children.GetPrev(*pos);
    if (out) GiveOut(child, out);
    return true;
}

int STDMETHODCALLTYPE CPalmoItemContainBase::SetIndex(int index) {
    // The base call sets the container's own index. The children get the same value, not a running
    // number, and each applies its own rule for negative values.
    CPalmoItemBase::SetIndex(index);
    for (POSITION pos = m_children.GetHeadPosition(); pos;) m_children.GetNext(pos)->SetIndex(index);
    return index;
}

void STDMETHODCALLTYPE CPalmoItemContainBase::ReplaceChild(POSITION pos, IPalmoItemClient* child) {
    if (!pos) return;
    IPalmoItemClient* old = m_children.GetAt(pos);
    // The same child again would only add and drop one reference, so the list is left alone.
    if (old == child) return;
    if (child) child->AddRef();
    // The new child is counted and in place before the old one is released, so code run by that
    // release finds a valid list.
    m_children.SetAt(pos, child);
    if (old) old->Release();
}

POSITION CPalmoItemContainBase::AddChild(IPalmoItemClient* child) {
    return InsertChildAfter(nullptr, child);
}

POSITION CPalmoItemContainBase::InsertChildBefore(POSITION pos, IPalmoItemClient* child) {
    if (!child) return nullptr;
    child->AddRef();
    // Without a position the child goes to the head, the mirror of InsertChildAfter, which then
    // appends at the tail.
    return pos ? m_children.InsertBefore(pos, child) : m_children.AddHead(child);
}

POSITION CPalmoItemContainBase::InsertChildAfter(POSITION pos, IPalmoItemClient* child) {
    if (!child) return nullptr;
    child->AddRef();
    return pos ? m_children.InsertAfter(pos, child) : m_children.AddTail(child);
}

HRESULT CPalmoItemContainBase::RemoveChild(POSITION pos) {
    if (!pos) return E_FAIL;
    IPalmoItemClient* child = m_children.GetAt(pos);
    // Unlinked before the release, so the list no longer holds the pointer if the child is
    // deleted.
    m_children.RemoveAt(pos);
    if (child) child->Release();
    return S_OK;
}

void CPalmoItemContainBase::ClearChildren() {
    // Unlink first: a child's release may reach back into this list.
    while (!m_children.IsEmpty()) {
        IPalmoItemClient* child = m_children.RemoveHead();
        if (child) child->Release();
    }
}
