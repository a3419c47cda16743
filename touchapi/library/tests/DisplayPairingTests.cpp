// The pairing rules: a device's connection entry in the USB tree, the adapter text it
// takes from there, and its display among the display control library's.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "DisplayPairing.h"

namespace {

// The defaults let a test name just the values it is about. The touch product id is fixed at the
// one in kPath.
CConnectionEntry Entry(const wchar_t* touchText, const wchar_t* adapterText, USHORT adapterProductId = 0x4050,
                       const wchar_t* siblingText = L"") {
    CConnectionEntry entry;
    entry.key = reinterpret_cast<HTREEITEM>(1);
    entry.touchText = touchText;
    entry.adapterText = adapterText;
    entry.adapterProductId = adapterProductId;
    entry.touchProductId = 0x1080;
    entry.siblingText = siblingText;
    return entry;
}

// The structure starts zeroed and at most 259 characters are copied, so a longer text still ends
// in a zero.
PMR_VARU_DEVICE Display(int id, const wchar_t* deviceString, const wchar_t* hidPath = L"") {
    PMR_VARU_DEVICE display{};
    display.nivoId = id;
    wcsncpy(display.name, deviceString, 259);
    wcsncpy(display.hidPath, hidPath, 259);
    return display;
}

// 0 stands for no display, so the displays made in these tests need ids other than 0.
int IdOf(const pairing::DisplayChoice& choice) { return choice.display ? choice.display->nivoId : 0; }

// The path is in upper case while the matching entry's text is in lower case, so the search has to
// ignore case.
const CString kPath = L"\\\\?\\HID#VID_2F66&PID_1080&MI_01#7&AAAA&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

}  // namespace

TEST(DisplayPairing, ADeviceFindsTheFirstEntryWhoseTouchTextIsInItsPath) {
    // The first entry has another product id. The second and third both occur in the path, and the
    // earlier one wins although the third would match as well.
    const std::vector<CConnectionEntry> entries = {
        Entry(L"hid#vid_2f66&pid_30c0", L"A"),
        Entry(L"hid#vid_2f66&pid_1080&mi_01#7&aaaa", L"B"),
        Entry(L"HID#VID_2F66&PID_1080", L"C"),
    };
    const CConnectionEntry* found = pairing::FindConnectionEntry(entries, kPath);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->adapterText, L"B");
    EXPECT_EQ(pairing::FindConnectionEntry(entries, L"\\\\?\\hid#vid_2f66&pid_2c80#x#{guid}"), nullptr);
    // An entry without touch text (the fallback's is the device's path) pairs nothing.
    EXPECT_EQ(pairing::FindConnectionEntry({Entry(L"", L"A")}, kPath), nullptr);
}

// The serial is turned to lower case. Without a hash, or with nothing after the last one, the
// whole text is taken in lower case instead, so an entry with a text never yields an empty one.
TEST(DisplayPairing, TheAdapterTextIsTheSerialAfterTheLastHash) {
    const struct {
        const wchar_t* entryText;
        const wchar_t* adapterText;
    } cases[] = {
        {L"USB#VID_17E9&PID_4050#SerialA", L"seriala"},
        {L"USB\\VID_17E9&PID_4050\\SERIAL", L"usb\\vid_17e9&pid_4050\\serial"},
        {L"USB#VID_17E9#", L"usb#vid_17e9#"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairing::AdapterTextOf(Entry(L"x", c.entryText)), c.adapterText) << c.entryText;
}

// The second 0x401E is dropped as a duplicate, and 0, which means no product id, is left out.
TEST(DisplayPairing, AdapterProductIdsAreDistinctAndInEntryOrder) {
    EXPECT_EQ(pairing::AdapterProductIds({Entry(L"a", L"a", 0x401E), Entry(L"b", L"b", 0x4050),
                                          Entry(L"c", L"c", 0x401E), Entry(L"d", L"d", 0)}),
              (std::vector<USHORT>{0x401E, 0x4050}));
}

// The adapter text is sought in the display's name, then the entry's sibling text in its HID path.
// The product id comes last and counts only with exactly one display and one connection entry,
// since with more of either it could not tell which belong together.
TEST(DisplayPairing, ADisplayIsFoundByAdapterTextThenSiblingThenProductId) {
    const PMR_VARU_DEVICE serialA = Display(3, L"Palmora 4050-SERIALA", L"\\\\?\\hid#vid_17e9&pid_4050#monitor1#{g}");
    // When this display is found by product id, 0x401E is sought as "401e" in the name, and what
    // follows the next dash, in lower case, becomes the adapter text: "serialb".
    const PMR_VARU_DEVICE serialB = Display(5, L"Palmora 401e-SerialB", L"\\\\?\\hid#vid_17e9&pid_401e#monitor2#{g}");
    const std::vector<const PMR_VARU_DEVICE*> both = {&serialA, &serialB};
    const std::vector<const PMR_VARU_DEVICE*> onlyB = {&serialB};
    const std::vector<const PMR_VARU_DEVICE*> none;
    const CConnectionEntry plain = Entry(L"t", L"x");
    // The sibling's capitals must match "monitor2" in the second display's path.
    const CConnectionEntry withSibling = Entry(L"t", L"x", 0x4050, L"MONITOR2");
    // The first four rows pass two entries, which shuts out the product id rule and leaves the
    // text rules to decide alone. The displays are held by reference, so the lists above must
    // outlive the rows.
    struct Case {
        const char* name;
        const std::vector<const PMR_VARU_DEVICE*>& displays;
        const wchar_t* adapterText;
        const CConnectionEntry* entry;
        USHORT productId;
        size_t entries;
        int id;
        const wchar_t* adapterTextAfter;
    } const cases[] = {
        {"by adapter text, ignoring case", both, L"serialb", &plain, 0x4050, 2, 5, L"serialb"},
        {"the first of two that match", both, L"palmora", &plain, 0x4050, 2, 3, L"palmora"},
        {"by the sibling in the monitor's HID path", both, L"other", &withSibling, 0x4050, 2, 5, L"other"},
        {"no sibling to go by", both, L"other", &plain, 0x4050, 2, 0, L"other"},
        {"a single display with the product id", onlyB, L"", &plain, 0x401E, 1, 5, L"serialb"},
        {"the product id in lower-case hex", onlyB, L"", nullptr, 0x401E, 1, 5, L"serialb"},
        {"the product id of another adapter", onlyB, L"", &plain, 0x4050, 1, 0, L""},
        {"more than one connection entry", onlyB, L"", &plain, 0x401E, 2, 0, L""},
        {"more than one display", both, L"", &plain, 0x401E, 1, 0, L""},
        {"no product id", onlyB, L"", &plain, 0, 1, 0, L""},
        {"no display at all", none, L"serialb", &plain, 0x401E, 1, 0, L"serialb"},
    };
    for (const Case& c : cases) {
        const pairing::DisplayChoice choice =
            pairing::ChooseDisplay(c.displays, c.adapterText, c.entry, c.productId, c.entries);
        EXPECT_EQ(IdOf(choice), c.id) << c.name;
        // The adapter text passed in comes back unchanged unless the product id rule replaced it,
        // also when no display was found.
        EXPECT_EQ(choice.adapterText, c.adapterTextAfter) << c.name;
    }
}

TEST(DisplayPairing, ADisplayFoundByProductIdWithoutADashKeepsTheAdapterText) {
    // The id 0x0367 is sought without its leading zero, as "367", and so matches this name.
    const PMR_VARU_DEVICE display = Display(4, L"Palmora 367 monitor");
    // The product id rule needs no connection entry, so a null one is allowed.
    const pairing::DisplayChoice choice = pairing::ChooseDisplay({&display}, L"", nullptr, 0x0367, 1);
    EXPECT_EQ(IdOf(choice), 4);
    EXPECT_EQ(choice.adapterText, L"");
    // The dash must follow the id: one before it does not count.
    const PMR_VARU_DEVICE early = Display(6, L"Pal-mora 4050 x");
    // The only dash stands before "4050", so there is no serial to take and "kept" comes back.
    EXPECT_EQ(pairing::ChooseDisplay({&early}, L"kept", nullptr, 0x4050, 1).adapterText, L"kept");
}
