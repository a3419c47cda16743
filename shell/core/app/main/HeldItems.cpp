/*
 * Turns item pointers into message values and back, comparing a received value only as an address
 * until it matches a held one. Each hold adds its own entry and reference, so an item held twice
 * can be taken twice.
 */
#include "HeldItems.h"

#include <algorithm>

LPARAM CHeldItems::Hold(IPalmoItemClient* item) {
    if (!item) return 0;
    item->AddRef();
    m_items.push_back(item);
    return reinterpret_cast<LPARAM>(item);
}

IPalmoItemClient* CHeldItems::Take(LPARAM value) {
    if (!value) return nullptr;
    const auto it = std::find(m_items.begin(), m_items.end(), reinterpret_cast<IPalmoItemClient*>(value));
    if (it == m_items.end()) return nullptr;
    IPalmoItemClient* item = *it;
    m_items.erase(it);
    return item;
}

bool CHeldItems::Holds(LPARAM value) const {
    return value && std::find(m_items.begin(), m_items.end(), reinterpret_cast<IPalmoItemClient*>(value)) != m_items.end();
}

void CHeldItems::ReleaseAll() {
    std::vector<IPalmoItemClient*> items;
    // The list is emptied before the first Release, so a call back into this object during one
    // finds no item already let go.
    items.swap(m_items);
    for (IPalmoItemClient* item : items) item->Release();
}
