// Walks over a container item's children by place: the child at an index, the index
// or list position of a child, and running an entry.
#pragma once

#include "itemserver/PalmoItemClient.h"

// The child at a zero-based index, reference added; null when the container is null
// or has fewer children.
IPalmoItemClient* ChildAt(IPalmoItemClient* container, int index);
// The index of the child in the container's list, found by identity; -1 when absent.
int ChildIndex(IPalmoItemClient* container, IPalmoItemClient* child);
// The list position of the child, found by identity; null when absent.
POSITION ChildPosition(IPalmoItemClient* container, IPalmoItemClient* child);
// The list position of the child at a zero-based index; null past the end.
POSITION ChildPositionAt(IPalmoItemClient* container, int index);
// Runs an entry; true when it acted.
bool ActivateItem(IPalmoItemClient* entry);
