/*
 * Runs the life of a detail page: it opens a child window for an item, holds references to the
 * item and its ancestors, and joins the server's compositing host when there is one. Close drops
 * the window, host link and item but keeps the server, so one object can be opened again. Redraw
 * requests and window moves reach the host only while one is attached and the view is not
 * hostless.
 */
#include "detail/DetailViewBase.h"

#include "itemserver/TextColor.h"

namespace {

constexpr WCHAR kViewClass[] = L"PalmoDetailView";

// The static initialiser runs once, on the first call, so a failed registration is remembered and
// later calls return null as well.
LPCWSTR ViewClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kViewClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? kViewClass : nullptr;
}

}  // namespace

CDetailViewBase::CDetailViewBase(IPalmoItemServer* server) : m_pServer(server) {
    if (m_pServer) m_pServer->AddRef();
}

// Also covers a view that was never closed. After Close, m_pItem and m_hWnd are already null, so
// nothing is released twice.
CDetailViewBase::~CDetailViewBase() {
    ClearAncestors();
    if (m_pItem) m_pItem->Release();
    m_pItem = nullptr;
    if (m_pServer) m_pServer->Release();
    if (m_hWnd) DestroyWindow();
}

HRESULT STDMETHODCALLTYPE CDetailViewBase::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IPalmoItemDetail)) return GetInterface(static_cast<IPalmoItemDetail*>(this), out);
    if (IsEqualIID(iid, IID_IGuiObject)) return GetInterface(static_cast<IGuiObject*>(this), out);
    return CQvUnknown::NonDelegatingQueryInterface(iid, out);
}

void CDetailViewBase::ClearAncestors() {
    while (!m_ancestors.IsEmpty()) m_ancestors.RemoveHead()->Release();
}

HWND STDMETHODCALLTYPE CDetailViewBase::Open(HWND parent, int width, int height, IPalmoItemClient* item) {
    // Counted before the old item and ancestors are released: the new item may be one of them, and
    // the view's reference may be its last.
    if (item) item->AddRef();
    // The item's parent, grandparent and so on, each counted; a new Open starts afresh.
    ClearAncestors();
    IPalmoItemClient* current = item;
    bool deep = true;
    // For leaf > middle > root opened on leaf, the list becomes middle, root. Only the first
    // GetParent call passes true for deep.
    while (current) {
        IPalmoItemClient* parent = nullptr;
        if (!current->GetParent(&parent, deep) || !parent) break;
        m_ancestors.AddTail(parent);  // GetParent's reference
        current = parent;
        deep = false;
    }
    if (m_pItem) m_pItem->Release();
    m_pItem = item;

    // A window left from an earlier Open is reused as it is; parent, width and height matter only
    // when one is created.
    if (!m_hWnd) {
        LPCWSTR viewClass = ViewClass();
        if (!viewClass || !CreateEx(0, viewClass, L"", WS_CHILD, 0, 0, width, height, parent, nullptr)) return nullptr;
    }
    if (!m_bHostless && !m_pHost && m_pServer) {
        void* host = nullptr;
        m_pServer->GetCompositingHost(static_cast<IPalmoItemDetail*>(this), &host);
        m_pHost = static_cast<IGuiObjectHost*>(host);
        if (m_pHost) {
            m_pHost->AddObject(this, 0, 0, width, height, 0, 0, nullptr, 0, 0, FALSE, 0);
            m_pHost->InvalidateObject(this);
        }
    }
    m_bActive = 0;
    return m_hWnd;
}

void STDMETHODCALLTYPE CDetailViewBase::Close(int) {
    if (m_pHost) {
        // The host's pointer is not counted, so it must forget the view before the window and item
        // go.
        m_pHost->RemoveObject(this);
        m_pHost = nullptr;
    }
    if (m_hWnd) DestroyWindow();
    if (m_pItem) m_pItem->Release();
    m_pItem = nullptr;
    m_bHostless = 0;
}

bool STDMETHODCALLTYPE CDetailViewBase::GetItem(IPalmoItemClient** out) {
    if (!out || !m_pItem) return false;
    m_pItem->AddRef();
    *out = m_pItem;
    return true;
}

void STDMETHODCALLTYPE CDetailViewBase::SetItem(IPalmoItemClient* item) {
    // Taking the new reference first keeps the item alive when the same one is set again.
    if (item) item->AddRef();
    if (m_pItem) m_pItem->Release();
    m_pItem = item;
}

COLORREF STDMETHODCALLTYPE CDetailViewBase::GetTextColor(COLORREF background) {
    return TextColorForBackground(background);
}

void CDetailViewBase::RequestRedraw() {
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
    if (m_pHost && !m_bHostless) m_pHost->InvalidateObject(this);
}

LRESULT CDetailViewBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The view ends when its owner closes it (Close); a close from outside would leave
    // the owner with a page that is gone.
    if (message == WM_CLOSE) return 0;
    // The base handles the move first; the host then follows it.
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGED && m_pHost && !m_bHostless) {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // A pure resize or z-order change carries SWP_NOMOVE, and its x and y must not be used.
        if (pos && !(pos->flags & SWP_NOMOVE)) m_pHost->MoveObject(this, pos->x, pos->y);
    }
    return result;
}
