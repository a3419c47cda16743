// CHeldItems: the items whose pointers travel in the main dialog's own posted
// messages. A window message can come from any process, so the dialog never trusts
// a pointer it finds in one: an item that asks for a menu is held here (reference
// added) before its message goes out, and the handler takes it back by value. A
// value that no held item has gives null.
#pragma once

#include <windows.h>

#include <vector>

#include "itemserver/PalmoItemClient.h"

class CHeldItems {
public:
    CHeldItems() = default;
    CHeldItems(const CHeldItems&) = delete;
    CHeldItems& operator=(const CHeldItems&) = delete;
    ~CHeldItems() { ReleaseAll(); }

    // Holds the item once more (null is not held) and gives the value its message carries.
    LPARAM Hold(IPalmoItemClient* item);
    // The item held under value, with the held reference handed over to the caller;
    // null when none is.
    IPalmoItemClient* Take(LPARAM value);
    // True when an item is held under value.
    bool Holds(LPARAM value) const;
    void ReleaseAll();

private:
    std::vector<IPalmoItemClient*> m_items;
};
