// Wirelet.dll stand-in: the three entries the touch library binds, filling the tree
// control it was given with node records for a topology read from the environment.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "WireletStandin.h"
#include "usbtree/WireletTypes.h"

namespace {

// One tree item's node record with the memory it points to.
struct NodeStorage {
    // Its connection and text pointers lead into this same NodeStorage, so the struct must not
    // move once Keep has set them.
    WireletNode node = {};
    WireletConnectionInfo connection = {};
    std::wstring text;
};

// The result of one topology line. The node's pointers stay null here until Keep copies the
// storage to its final place.
struct ParsedLine {
    int depth = 0;
    // False for a line whose first token is "-": its item is inserted with a null lParam.
    bool hasNode = true;
    bool hasVendor = false;
    bool hasProduct = false;
    NodeStorage storage;
};

HWND g_tree = nullptr;
// Held by pointer so that growing the vector leaves the records in place; tree items carry their
// addresses.
std::vector<std::unique_ptr<NodeStorage>> g_nodes;
WireletStandinCalls g_calls = {};

std::wstring ReadTopology() {
    // The shared block wins over the environment variable, even when its text is empty.
    if (const wirelet_standin::TopologyBlock* block = wirelet_standin::SharedTopologyBlock()) {
        // Read once, so that the range check and the copy use the same value. A length that is
        // zero, negative or at least kTopologyBlockChars gives an empty topology.
        const LONG length = block->length;
        return std::wstring(block->text, length > 0 && static_cast<DWORD>(length) < wirelet_standin::kTopologyBlockChars
                                             ? static_cast<size_t>(length)
                                             : 0);
    }
    // The measuring call counts the terminator, the copying call does not: "abc" gives 4, then 3.
    // If the variable grew in between, copied is not below length and the text becomes empty.
    const DWORD length = GetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_VARIABLE, nullptr, 0);
    if (length == 0) return std::wstring();
    std::wstring text(length, L'\0');
    const DWORD copied = GetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_VARIABLE, &text[0], length);
    text.resize(copied < length ? copied : 0);
    return text;
}

// Splits a line into space-separated key=value tokens and ignores unknown keys. For example, "
// class=9 vid=1a2b text=Front port" gives depth 2, class 9, vendor 0x1a2b and the text "Front
// port".
ParsedLine ParseLine(const std::wstring& line) {
    ParsedLine parsed;
    size_t at = 0;
    while (at < line.size() && line[at] == L' ') ++at;
    // Two spaces make one level, and an odd space is rounded away: three still give depth 1.
    parsed.depth = static_cast<int>(at / 2);
    bool first = true;
    while (at < line.size()) {
        const size_t end = line.find(L' ', at);
        const std::wstring token = line.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        const size_t eq = token.find(L'=');
        if (eq == std::wstring::npos) {
            if (first && token == L"-") parsed.hasNode = false;
        } else {
            const std::wstring key = token.substr(0, eq);
            if (key == L"text") {
                // Takes the rest of the line, spaces included, so text must be the last key.
                parsed.storage.text = line.substr(at + eq + 1);
                break;
            }
            // Points into the whole line, not the token; the number parsers stop at the next
            // space.
            const wchar_t* value = line.c_str() + at + eq + 1;
            if (key == L"class") {
                parsed.storage.node.nodeClass = static_cast<int32_t>(wcstol(value, nullptr, 10));
            } else if (key == L"role") {
                parsed.storage.node.role = static_cast<int32_t>(wcstol(value, nullptr, 10));
            } else if (key == L"vid") {
                parsed.storage.connection.vendorId = static_cast<uint16_t>(wcstoul(value, nullptr, 16));
                parsed.hasVendor = true;
            } else if (key == L"pid") {
                parsed.storage.connection.productId = static_cast<uint16_t>(wcstoul(value, nullptr, 16));
                parsed.hasProduct = true;
            }
        }
        first = false;
        if (end == std::wstring::npos) break;
        at = end + 1;
    }
    return parsed;
}

// The control copies the label, so it need only last for this call. The node address is stored as
// it is, so the record must outlive the item.
HTREEITEM InsertItem(HTREEITEM parent, const wchar_t* label, const WireletNode* node) {
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(label);
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    ++g_calls.itemCount;
    return reinterpret_cast<HTREEITEM>(SendMessageW(g_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Keeps a node record alive until the next Refresh or Uninit and gives its address.
const WireletNode* Keep(ParsedLine& line) {
    auto storage = std::make_unique<NodeStorage>(line.storage);
    // Set on the heap copy, because pointers into line.storage would dangle once the parsed line
    // is gone. Without both vid and pid the node has no connection.
    storage->node.connection = (line.hasVendor && line.hasProduct) ? &storage->connection : nullptr;
    storage->node.text = storage->text.empty() ? nullptr : storage->text.c_str();
    g_nodes.push_back(std::move(storage));
    return &g_nodes.back()->node;
}

void ClearTree() {
    // Items go before the records, so no item is left holding a freed address. The window check
    // covers a tree its owner has already destroyed.
    if (g_tree && IsWindow(g_tree)) SendMessageW(g_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    g_nodes.clear();
    g_calls.itemCount = 0;
}

void FillTree() {
    ParsedLine computer;
    computer.storage.text = L"Computer";
    const HTREEITEM root = InsertItem(nullptr, L"Computer", Keep(computer));
    // The last item inserted at each depth: the parent of the next deeper line.
    std::vector<HTREEITEM> lastAtDepth{root};
    const std::wstring topology = ReadTopology();
    size_t at = 0;
    while (at < topology.size()) {
        size_t end = topology.find(L'\n', at);
        if (end == std::wstring::npos) end = topology.size();
        std::wstring line = topology.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.find_first_not_of(L' ') == std::wstring::npos) continue;
        ParsedLine parsed = ParseLine(line);
        // Shifted by one because the Computer item holds depth 0; an unindented line becomes its
        // child.
        const size_t depth = static_cast<size_t>(parsed.depth) + 1;
        if (depth > lastAtDepth.size()) continue;  // skips a level: not a tree
        const WireletNode* node = parsed.hasNode ? Keep(parsed) : nullptr;
        // The label is the raw line with its indentation, not the text= value.
        const HTREEITEM item = InsertItem(lastAtDepth[depth - 1], line.c_str(), node);
        // Drops deeper entries from the previous branch. With {root, A, B}, a new unindented C
        // leaves {root, C}, so the next indented line goes under C.
        lastAtDepth.resize(depth);
        lastAtDepth.push_back(item);
    }
}

}  // namespace

// Just remembers the tree; items appear with the first Refresh.
extern "C" __declspec(dllexport) void __cdecl Init(int first, int second, HWND tree) {
    ++g_calls.initCount;
    g_calls.lastInitFirst = first;
    g_calls.lastInitSecond = second;
    g_calls.lastInitTree = tree;
    g_tree = tree;
}

// Rebuilds everything, so node addresses from before the call are no longer valid. With no live
// tree window the call is still counted, but nothing is filled.
extern "C" __declspec(dllexport) void __cdecl Refresh() {
    ++g_calls.refreshCount;
    ClearTree();
    if (g_tree && IsWindow(g_tree)) FillTree();
}

// The call counters survive this, so they can still be read afterwards; itemCount drops to 0.
extern "C" __declspec(dllexport) void __cdecl Uninit() {
    ++g_calls.uninitCount;
    ClearTree();
    g_tree = nullptr;
}

extern "C" __declspec(dllexport) void __cdecl WireletStandin_GetCalls(WireletStandinCalls* out) {
    if (out) *out = g_calls;
}
