/*
 * Holds fixed tables for keys and button slots and answers lookups from them. The two key tables
 * are searched from the front by one shared template, and the caller picks the result for a
 * missing key; the slot names are indexed directly after a range check.
 */
#include "IrKeyTables.h"

namespace {

struct KeyValue {
    int key;
    int value;
};

const KeyValue kDeviceKeyCodes[] = {
    {57, 0xFE}, {18, 0x52}, {19, 0x51}, {23, 0x2A}, {56, 0x27}, {20, 0x50}, {21, 0x4F}, {22, 0x28}, {45, 0x65},
    {47, 0x1E}, {48, 0x1F}, {49, 0x20}, {50, 0x21}, {51, 0x22}, {52, 0x23}, {53, 0x24}, {54, 0x25}, {55, 0x26},
};

// The slots cover 0 to 65 with each used once, so a further key needs a new slot and a higher
// kIrRegistrationSlots.
const KeyValue kRegistrationSlots[] = {
    {2, 35},   {3, 33},   {4, 44},   {5, 38},   {6, 31},   {7, 41},   {8, 25},   {9, 22},   {10, 62},  {11, 63},
    {12, 30},  {13, 32},  {14, 40},  {15, 39},  {16, 18},  {17, 17},  {18, 50},  {19, 19},  {20, 27},  {21, 42},
    {22, 23},  {23, 15},  {24, 24},  {25, 43},  {26, 13},  {27, 46},  {28, 48},  {31, 29},  {32, 61},  {33, 34},
    {34, 49},  {36, 47},  {37, 65},  {38, 26},  {39, 20},  {40, 21},  {41, 45},  {42, 14},  {43, 12},  {44, 64},
    {45, 28},  {47, 3},   {48, 4},   {49, 5},   {50, 6},   {51, 7},   {52, 8},   {53, 9},   {54, 10},  {55, 11},
    {56, 2},   {57, 37},  {58, 16},  {60, 36},  {81, 1},   {82, 0},   {100, 51}, {101, 52}, {102, 53}, {103, 54},
    {104, 55}, {105, 56}, {106, 57}, {107, 58}, {108, 59}, {109, 60},
};
// This checks the number of rows; it does not notice a key or slot entered twice.
static_assert(sizeof(kRegistrationSlots) / sizeof(kRegistrationSlots[0]) == kIrRegistrationSlots,
              "one key per registration slot");

// The position in the array is the slot number, so inserting a name shifts those after it.
const wchar_t* const kButtonSlotNames[kRemoteButtonSlots] = {
    L"Power",  L"Vol+",   L"Vol-",  L"Mute",    L"Up",     L"Down",     L"Left",      L"Right",
    L"Enter",  L"Backspace", L"Home", L"Menu",  L"Music",  L"Movie",    L"Picture",   L"CD/DVD",
    L"TV",     L"Play",   L"Pause", L"Stop",    L"Rewind", L"F.Forward", L"Previous", L"Next",
    L"Record", L"CH+",    L"CH-",   L"0",       L"1",      L"2",        L"3",         L"4",
    L"5",      L"6",      L"7",     L"8",       L"9",
};

template <size_t N>
int Lookup(const KeyValue (&table)[N], int key, int missing) {
    for (const KeyValue& entry : table)
        if (entry.key == key) return entry.value;
    return missing;
}

}  // namespace

// 0 can stand for a missing key because no row holds it as a value.
uint8_t IrDeviceKeyCode(int key) { return static_cast<uint8_t>(Lookup(kDeviceKeyCodes, key, 0)); }

// Slot 0 is taken, by key 82, so a missing key needs -1.
int IrRegistrationSlot(int key) { return Lookup(kRegistrationSlots, key, -1); }

const wchar_t* RemoteButtonSlotName(int slot) {
    return slot >= 0 && slot < kRemoteButtonSlots ? kButtonSlotNames[slot] : nullptr;
}
