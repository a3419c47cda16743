/*
 * Pairs a touch device with its display by searching for pieces of text in device paths and
 * display strings. A device path first leads to a connection entry, the entry gives the adapter
 * text, and ChooseDisplay uses both to pick a display. Nothing is stored here: the returned
 * pointers refer to the caller's entries and displays and are valid only as long as those are.
 */
#include "DisplayPairing.h"

#include <algorithm>

#include "VaruDisplay.h"

using varudisplay::ContainsNoCase;

namespace pairing {

namespace {

CString Lower(CString text) {
    text.MakeLower();
    return text;
}

// The adapter text a single display gives away when it is found by the product id
// alone: what follows the first '-' after the id in its device string.
CString AdapterTextAfterProductId(const CString& deviceString, const CString& productIdText, const CString& fallback) {
    const CString lower = Lower(deviceString);
    const int at = lower.Find(productIdText);
    // The search starts behind the id, so a '-' before it does not count. For "x-12ab-port3" and
    // id 12ab the result is "port3".
    const int dash = lower.Find(L'-', at + productIdText.GetLength());
    return dash < 0 ? fallback : lower.Mid(dash + 1);
}

}  // namespace

const CConnectionEntry* FindConnectionEntry(const std::vector<CConnectionEntry>& entries, const CString& devicePath) {
    for (const CConnectionEntry& entry : entries)
        if (ContainsNoCase(devicePath, entry.touchText)) return &entry;
    return nullptr;
}

CString AdapterTextOf(const CConnectionEntry& entry) {
    const int last = entry.adapterText.ReverseFind(L'#');
    // A '#' at the very end would leave an empty text, so the whole text is kept then: "usb#5&12"
    // gives "5&12", but "abc#" stays "abc#".
    const bool cut = last >= 0 && last + 1 < entry.adapterText.GetLength();
    return Lower(cut ? entry.adapterText.Mid(last + 1) : entry.adapterText);
}

std::vector<USHORT> AdapterProductIds(const std::vector<CConnectionEntry>& entries) {
    std::vector<USHORT> ids;
    for (const CConnectionEntry& entry : entries)
        if (entry.adapterProductId != 0 && std::find(ids.begin(), ids.end(), entry.adapterProductId) == ids.end())
            ids.push_back(entry.adapterProductId);
    return ids;
}

DisplayChoice ChooseDisplay(const std::vector<const PMR_VARU_DEVICE*>& displays, const CString& adapterText,
                            const CConnectionEntry* entry, USHORT adapterProductId, size_t connectionEntryCount) {
    DisplayChoice choice;
    // Stays the device's own text unless the product id rule below replaces it, also when no
    // display is found.
    choice.adapterText = adapterText;
    for (const PMR_VARU_DEVICE* display : displays) {
        if (ContainsNoCase(varudisplay::DeviceString(*display), adapterText)) {
            choice.display = display;
            return choice;
        }
    }
    if (entry && !entry->siblingText.IsEmpty()) {
        for (const PMR_VARU_DEVICE* display : displays) {
            if (ContainsNoCase(varudisplay::HidPath(*display), entry->siblingText)) {
                choice.display = display;
                return choice;
            }
        }
    }
    // A product id is shared by all adapters of one model, so it can only settle the match when
    // there is a single entry and a single display to confuse.
    if (adapterProductId != 0 && connectionEntryCount == 1 && displays.size() == 1) {
        CString productIdText;
        // Lower-case digits without leading zeros, which fits the lower-cased search in
        // AdapterTextAfterProductId.
        productIdText.Format(L"%x", adapterProductId);
        const CString deviceString = varudisplay::DeviceString(*displays.front());
        if (ContainsNoCase(deviceString, productIdText)) {
            choice.display = displays.front();
            choice.adapterText = AdapterTextAfterProductId(deviceString, productIdText, adapterText);
        }
    }
    return choice;
}

}  // namespace pairing
