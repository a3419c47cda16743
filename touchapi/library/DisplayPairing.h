// How a touch device finds its display: the rules that pair a device record with a
// connection entry of the USB tree (its display adapter) and with a display of the
// display control library. Pure functions over the entries and display records.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"
#include "displayctl/PalmoraVaru.h"
#include "usbtree/PalmoraHardware.h"

namespace pairing {

// The first connection entry whose touch text occurs in the device's HID path,
// ignoring case; null when none does.
const CConnectionEntry* FindConnectionEntry(const std::vector<CConnectionEntry>& entries, const CString& devicePath);

// The adapter text a device takes from its connection entry: the entry's adapter text
// after its last '#' (all of it when it has no '#' or ends with one), lower-cased.
CString AdapterTextOf(const CConnectionEntry& entry);

// The distinct non-zero adapter product ids of the entries, in entry order.
std::vector<USHORT> AdapterProductIds(const std::vector<CConnectionEntry>& entries);

struct DisplayChoice {
    const PMR_VARU_DEVICE* display = nullptr;  // null: the device has no display
    CString adapterText;                        // the device's adapter text from now on
};

// The display of a device with adapterText and its connection entry (may be null),
// tried in this order:
//  1. the first display whose device string contains the adapter text;
//  2. the first display whose monitor HID path contains the entry's sibling text;
//  3. with a single connection entry and a single display: that display when its
//     device string contains the adapter's product id in hexadecimal; the device's
//     adapter text then becomes what follows the first '-' after the product id.
// All texts compare ignoring case.
DisplayChoice ChooseDisplay(const std::vector<const PMR_VARU_DEVICE*>& displays, const CString& adapterText,
                            const CConnectionEntry* entry, USHORT adapterProductId, size_t connectionEntryCount);

}  // namespace pairing
