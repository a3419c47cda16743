/*
 * Carries out the library's operations on a nivo by finding its monitor through AddOn and running
 * a small function on it. With a null add-on, or a display that is not a PMR_Varu, that function
 * is skipped and the caller gets 0 or FALSE. Power, mode and primary are all expressed as the
 * adapter's activity type, while brightness and rotation requests go to the monitor object.
 * Records made for a device list belong to that list until DeleteDeviceList frees them.
 */
#include "VaruOperations.h"

#include <algorithm>

namespace dl::addon::ops {

namespace {

// Activity types of the add-on interface: display modes 1 and 2 are the activity
// types 3 and 2; 0 and 1 mean the display is not on.
const int kActivityOff = 1;
const int kActivityMode2 = 2;
const int kActivityMode1 = 3;
const int kActivityOn = 4;
const int kActivityPrimary = 6;

// Runs fn on the connected monitor; false when there is none.
template <typename Fn>
bool WithMonitor(AddOn* addOn, int nivoId, Fn fn) {
    if (!addOn) return false;
    bool found = false;
    addOn->WithVaru(nivoId, [&](Varu& varu) {
        // Other kinds of Varu are passed over, and found stays false for them.
        if (auto* monitor = dynamic_cast<PMR_Varu*>(&varu)) {
            found = true;
            fn(*monitor);
        }
    });
    return found;
}

int ActivityType(AddOn* addOn, int nivoId) {
    int activity = 0;
    // The monitor serves only as a check here, since the query goes to the adapter by id. Without
    // one the result stays 0, which GetTurnOn and GetMode also answer with 0.
    WithMonitor(addOn, nivoId, [&](PMR_Varu&) { addOn->Api().dlGetActivityType(nivoId, kNivoCallTag, &activity); });
    return activity;
}

int SetActivityType(AddOn* addOn, int nivoId, int activity, int option) {
    int result = 0;
    WithMonitor(addOn, nivoId, [&](PMR_Varu&) {
        result = addOn->Api().dlSetActivityType(nivoId, kNivoCallTag, activity, option);
    });
    return result;
}

// The caller takes ownership of the returned record.
PMR_VARU_DEVICE* NewRecord(PMR_Varu& monitor, const AddOnApi& api) {
    auto* record = new PMR_VARU_DEVICE();
    CopyAnsiToField(monitor.Name(), record->name, std::size(record->name));
    record->nivoId = monitor.NivoId();
    DL_ADAPTER_ID adapter = {sizeof adapter};
    api.dlGetDisplayAdapterID(monitor.NivoId(), kNivoCallTag, &adapter);
    CopyAnsiToField(BoundedText(adapter.text, sizeof adapter.text), record->adapterText,
                    std::size(record->adapterText));
    // The brightness flag is added only when the monitor has a feature value item.
    record->flags = kVaruFlags | (monitor.HasBrightness() ? kVaruFlagBrightness : 0);
    CopyAnsiToField(monitor.HidPath(), record->hidPath, std::size(record->hidPath));
    return record;
}

}  // namespace

void CopyAnsiToField(const std::string& text, WCHAR* field, size_t capacity) {
    // Clearing the whole field first ends the text with a null and leaves no old characters behind
    // it, even when the conversion fails.
    std::fill(field, field + capacity, L'\0');
    if (text.empty() || capacity == 0) return;
    const int length = static_cast<int>(text.size());
    // This first call only measures. The length is passed explicitly, so needed counts no
    // terminator.
    const int needed = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return;
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, &wide[0], needed);
    // One place is kept for the null: capacity 4 turns "abcdef" into "abc".
    std::copy_n(wide.begin(), std::min(wide.size(), capacity - 1), field);
}

int GetDeviceList(AddOn* addOn, CPtrList* list) {
    if (!addOn || !list) return 0;
    // Records are appended, so entries already in the list stay.
    addOn->ForEachVaru([&](Varu& varu) {
        if (auto* monitor = dynamic_cast<PMR_Varu*>(&varu)) list->AddTail(NewRecord(*monitor, addOn->Api()));
    });
    return 0;
}

// The list must hold only records from GetDeviceList, as each pointer is cast and deleted as that
// type. A null addOn leaves the list untouched.
void DeleteDeviceList(AddOn* addOn, CPtrList* list) {
    if (!addOn || !list) return;
    while (!list->IsEmpty()) delete static_cast<PMR_VARU_DEVICE*>(list->RemoveHead());
}

int GetRotation(AddOn* addOn, int nivoId) {
    int rotation = 0;
    WithMonitor(addOn, nivoId, [&](PMR_Varu&) { addOn->Api().dlGetRotation(nivoId, kNivoCallTag, &rotation); });
    return rotation;
}

int SetRotation(AddOn* addOn, int nivoId, int rotation) {
    // Goes through the monitor rather than straight to the adapter, so the request is remembered
    // and applied again after a mode change.
    WithMonitor(addOn, nivoId, [&](PMR_Varu& monitor) { monitor.SetRotation(rotation); });
    return 0;
}

int GetTurnOn(AddOn* addOn, int nivoId) {
    const int activity = ActivityType(addOn, nivoId);
    // Activities 2, 3, 4 and 6, for example, all count as on.
    return activity != 0 && activity != kActivityOff ? 1 : 0;
}

int SetTurnOn(AddOn* addOn, int nivoId, BOOL on) {
    return SetActivityType(addOn, nivoId, on ? kActivityOn : kActivityOff, 0);
}

int GetMode(AddOn* addOn, int nivoId) {
    // Activity 3 gives mode 1 and activity 2 gives mode 2; a display that is on with activity 4
    // gives 0.
    switch (ActivityType(addOn, nivoId)) {
    case kActivityMode1: return 1;
    case kActivityMode2: return 2;
    default: return 0;
    }
}

int SetMode(AddOn* addOn, int nivoId, int mode) {
    // The two modes differ in the option passed as well as in the activity. Any other mode returns
    // 0 without calling the adapter.
    if (mode == 1) return SetActivityType(addOn, nivoId, kActivityMode1, 1);
    if (mode == 2) return SetActivityType(addOn, nivoId, kActivityMode2, 0);
    return 0;
}

int SetAsPrimary(AddOn* addOn, int nivoId) { return SetActivityType(addOn, nivoId, kActivityPrimary, 0); }

BOOLEAN GetBrightnessRange(AddOn* addOn, int nivoId, int* min, int* max, int* step) {
    bool answer = false;
    // All three pointers are required; on FALSE none of the targets has been written.
    if (min && max && step)
        WithMonitor(addOn, nivoId, [&](PMR_Varu& monitor) { answer = monitor.GetBrightnessRange(*min, *max, *step); });
    return answer ? TRUE : FALSE;
}

BOOLEAN GetBrightness(AddOn* addOn, int nivoId, int* value) {
    bool answer = false;
    if (value) WithMonitor(addOn, nivoId, [&](PMR_Varu& monitor) { answer = monitor.GetBrightness(*value); });
    return answer ? TRUE : FALSE;
}

BOOLEAN SetBrightness(AddOn* addOn, int nivoId, int value) {
    bool answer = false;
    // TRUE means the value was accepted, including one already set; FALSE covers a missing
    // monitor, no brightness item and a value outside the range.
    WithMonitor(addOn, nivoId, [&](PMR_Varu& monitor) { answer = monitor.SetBrightness(value); });
    return answer ? TRUE : FALSE;
}

int AdjustBrightness(AddOn* addOn, int nivoId, int delta) {
    WithMonitor(addOn, nivoId, [&](PMR_Varu& monitor) { monitor.AdjustBrightness(delta); });
    return 0;
}

}  // namespace dl::addon::ops
