/*
 * Turns the library's tree into pairs of adapter and touch controller. Create must come first, as
 * it makes the tree control that the library fills. Refresh then has the library update the tree
 * and walks it, and each adapter or touch node found writes its part into the entry of its nearest
 * hub. Since the two halves arrive at different steps of the walk, incomplete entries are removed
 * only at the end. AddFallbackEntry adds to the same list without using the tree.
 */
#include "usbtree/PalmoraHardware.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "devicelink/KelvoRcIds.h"
#include "usbtree/DeviceTypes.h"
#include "usbtree/WireletTypes.h"

namespace {

// Node texts are instance paths; anything longer than this is not one.
constexpr size_t kMaxNodeText = 4096;

HTREEITEM Relative(HWND tree, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The record belongs to the library, so callers copy what they keep. Null means no item, a failed
// request or an item without data.
const WireletNode* NodeOf(HWND tree, HTREEITEM item) {
    if (!item) return nullptr;
    TVITEMW tvi = {};
    tvi.mask = TVIF_HANDLE | TVIF_PARAM;
    tvi.hItem = item;
    if (!::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi))) return nullptr;
    return reinterpret_cast<const WireletNode*>(tvi.lParam);
}

// A missing text gives an empty string, which later makes the entry incomplete. Longer texts are
// cut at the limit, so a missing terminator cannot make the search run on.
CString TextOf(const WireletNode* node) {
    if (!node || !node->text) return CString();
    return CString(node->text, static_cast<int>(wcsnlen(node->text, kMaxNodeText)));
}

struct UsbIds {
    USHORT vendorId = 0;
    USHORT productId = 0;
};

// Without connection information both ids stay 0, which IsComplete treats as missing.
UsbIds IdsOf(const WireletNode* node) {
    UsbIds ids;
    if (node && node->connection) {
        ids.vendorId = node->connection->vendorId;
        ids.productId = node->connection->productId;
    }
    return ids;
}

// The next item in depth-first pre-order below root; null after the last one.
HTREEITEM NextInPreOrder(HWND tree, HTREEITEM item, HTREEITEM root) {
    if (HTREEITEM child = Relative(tree, item, TVGN_CHILD)) return child;
    // With no child left, climbs until some ancestor has a next sibling. Stopping at root keeps
    // the walk from moving on to the siblings of root.
    for (HTREEITEM at = item; at && at != root; at = Relative(tree, at, TVGN_PARENT)) {
        if (HTREEITEM sibling = Relative(tree, at, TVGN_NEXT)) return sibling;
    }
    return nullptr;
}

// The nearest ancestor that is a hub (by class or by role); null when none is.
HTREEITEM CommonParent(HWND tree, HTREEITEM item) {
    // Starts at the parent, so a hub is not its own common parent. The nearest hub wins: devices
    // below two nested hubs get different keys and are not paired.
    for (HTREEITEM at = Relative(tree, item, TVGN_PARENT); at; at = Relative(tree, at, TVGN_PARENT)) {
        const WireletNode* node = NodeOf(tree, at);
        if (node && (node->nodeClass == kWireletClassHub || node->role == kWireletRoleHubParent)) return at;
    }
    return nullptr;
}

// siblingText is optional and not tested. Fallback entries have no key and no adapter text and
// would fail here, but they are added after the walk that applies this test.
bool IsComplete(const CConnectionEntry& e) {
    return e.key && e.adapterProductId && e.touchProductId && !e.adapterText.IsEmpty() && !e.touchText.IsEmpty();
}

// Adapter product id by touch device type when there is no USB tree to ask; the
// touch product id only marks the entry as usable.
struct FallbackRule {
    int deviceType;
    USHORT touchProductId;
    USHORT adapterProductId;
};
constexpr FallbackRule kFallbackRules[] = {
    {101, 0x3480, 0x401C}, {102, 0x2C80, 0x401E}, {103, 0x30C0, 0x4021}, {104, 0x2CC0, 0x4020},
    {107, 0x4880, 0x0367}, {108, 0x4C00, 0x4050}, {109, 0x0C80, 0x4050}, {110, 0x0C80, 0x4050},
};

}  // namespace

// The order matters: the library is told to finish while its tree still exists, the tree goes
// next, then the loader, and last the window that is the tree's parent.
CPalmoraHardware::~CPalmoraHardware() {
    m_entries.clear();
    if (m_loader) m_loader->Uninit();
    if (m_tree) ::DestroyWindow(m_tree);
    m_tree = nullptr;
    m_loader.reset();
    DestroyWindow();
}

// Only a failure of the message window gives FALSE. Without a tree or a loader the object still
// works, but Refresh finds no entries.
BOOL CPalmoraHardware::Create() {
    if (!CreateMessageOnly(L"CPalmoraHardware")) return FALSE;
    // Registers the tree view class, which must exist before the control is created.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 0, 0, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeControlId)), AfxGetInstanceHandle(),
                               nullptr);
    m_loader.reset(new (std::nothrow) CWireletDyn);
    if (m_loader) m_loader->Init(0, 1, m_tree);
    return TRUE;
}

int CPalmoraHardware::Refresh() {
    if (!m_loader) {
        m_loader.reset(new (std::nothrow) CWireletDyn);
        if (!m_loader) return 0;
        m_loader->Init(0, 0, m_tree);
    }
    m_loader->Refresh();
    // This also drops fallback entries, so AddFallbackEntry has to be called after Refresh.
    m_entries.clear();
    WalkTree();
    return GetEntryCount();
}

// Finds or adds the entry of one hub. The reference holds only until the next call, because adding
// an entry can move the others.
CConnectionEntry& CPalmoraHardware::EntryFor(HTREEITEM key) {
    for (CConnectionEntry& e : m_entries) {
        if (e.key == key) return e;
    }
    m_entries.emplace_back();
    m_entries.back().key = key;
    return m_entries.back();
}

// Two adapters under the same hub share one entry, and the later one in walk order overwrites the
// product id of the earlier; the same goes for touch controllers.
void CPalmoraHardware::WalkTree() {
    if (!m_tree) return;
    const HTREEITEM root = Relative(m_tree, nullptr, TVGN_ROOT);
    if (!root) return;
    for (HTREEITEM item = Relative(m_tree, root, TVGN_CHILD); item; item = NextInPreOrder(m_tree, item, root)) {
        const WireletNode* node = NodeOf(m_tree, item);
        if (!node) continue;
        const HTREEITEM parent = Relative(m_tree, item, TVGN_PARENT);
        const WireletNode* parentNode = NodeOf(m_tree, parent);
        UsbIds ids = IdsOf(node);
        // When the parent has no connection information, the node's own ids are kept.
        if (node->role == kWireletRoleParentIds && parentNode && parentNode->connection) ids = IdsOf(parentNode);

        if (node->nodeClass == kWireletClassDisplayAdapter) {
            const HTREEITEM key = CommonParent(m_tree, item);
            if (!key) continue;
            CConnectionEntry& entry = EntryFor(key);
            entry.adapterProductId = ids.productId;
            // Nodes of other roles set the product id but no text, so their entry is dropped
            // unless another node under the same hub supplies one.
            if (node->role == kWireletRoleOwnText) {
                entry.adapterText = TextOf(node);
            } else if (node->role == kWireletRoleParentIds) {
                const WireletNode* sibling = NodeOf(m_tree, Relative(m_tree, item, TVGN_NEXT));
                entry.siblingText = (sibling && sibling->nodeClass == kWireletClassDevice) ? TextOf(sibling) : CString();
                entry.adapterText = TextOf(parentNode);
            }
        } else if (node->nodeClass == kWireletClassDevice && ids.vendorId == KELVORC_MAKER_VENDOR_ID &&
                   touchdev::IsTouchProductId(ids.productId)) {
            const HTREEITEM key = CommonParent(m_tree, item);
            if (!key) continue;
            CConnectionEntry& entry = EntryFor(key);
            entry.touchProductId = ids.productId;
            // The touch text comes from the node itself in both roles, unlike the adapter text,
            // even when the ids were taken from the parent.
            if (node->role == kWireletRoleOwnText || node->role == kWireletRoleParentIds) entry.touchText = TextOf(node);
        }
    }
    // A hub with an adapter but no touch controller still has touchProductId 0 here and is
    // removed.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const CConnectionEntry& e) { return !IsComplete(e); }),
                    m_entries.end());
}

// Type 108 gives an entry with touch id 0x4C00 and adapter id 0x4050, while type 105 has no rule
// and adds nothing. Repeated calls add repeated entries.
bool CPalmoraHardware::AddFallbackEntry(int deviceType, const CString& touchPath) {
    for (const FallbackRule& rule : kFallbackRules) {
        if (rule.deviceType != deviceType) continue;
        CConnectionEntry entry;
        entry.touchText = touchPath;
        entry.touchProductId = rule.touchProductId;
        entry.adapterProductId = rule.adapterProductId;
        m_entries.push_back(entry);
        return true;
    }
    return false;
}
