/*
 * Turns an index or a child pointer into a place in a container's list. The lookups share one
 * walk: start at the head position and let GetNextChild step until the place matches or the
 * position becomes null. GetNextChild hands out a counted child, so a pointer that is not returned
 * has to be released on the way.
 */
#include "items/ItemChildren.h"

IPalmoItemClient* ChildAt(IPalmoItemClient* container, int index) {
    if (!container || index < 0) return nullptr;
    POSITION pos = container->GetHeadChildPosition();
    for (int i = 0; pos; ++i) {
        IPalmoItemClient* child = nullptr;
        if (!container->GetNextChild(&pos, &child)) break;
        if (i == index) return child;
        // Gives back the reference of a skipped child; for index 2 the children at 0 and 1 pass
        // here.
        if (child) child->Release();
    }
    return nullptr;
}

int ChildIndex(IPalmoItemClient* container, IPalmoItemClient* child) {
    POSITION pos = container ? container->GetHeadChildPosition() : nullptr;
    for (int i = 0; pos; ++i) {
        IPalmoItemClient* current = nullptr;
        if (!container->GetNextChild(&pos, &current)) break;
        if (current) current->Release();
        // Compares pointer values only, so the release just above does not matter.
        if (current == child) return i;
    }
    return -1;
}

POSITION ChildPosition(IPalmoItemClient* container, IPalmoItemClient* child) {
    POSITION pos = container ? container->GetHeadChildPosition() : nullptr;
    while (pos) {
        // GetNextChild moves pos on, so the current place is kept first.
        const POSITION at = pos;
        IPalmoItemClient* current = nullptr;
        if (!container->GetNextChild(&pos, &current)) break;
        if (current) current->Release();
        if (current == child) return at;
    }
    return nullptr;
}

POSITION ChildPositionAt(IPalmoItemClient* container, int index) {
    POSITION pos = container && index >= 0 ? container->GetHeadChildPosition() : nullptr;
    for (int i = 0; pos; ++i) {
        if (i == index) return pos;
        if (!container->GetNextChild(&pos, nullptr)) break;
    }
    return nullptr;
}

bool ActivateItem(IPalmoItemClient* entry) {
    if (!entry) return false;
    IUnknown* released = nullptr;
    int result = 0;
    const bool acted = entry->OnActivate(&released, &result);
    if (released) released->Release();
    return acted;
}
