/*
 * Plays the display control library from a FakeVaruState that the test owns and edits. Getters
 * answer from the matching FakeDisplay, setters append a line to calls, and Notify posts to the
 * window stored by Init, so a test must pump messages before anything arrives. GetDeviceList
 * allocates records and DeleteDeviceList frees them, with recordsOut holding the balance.
 */
#include "FakeVaruApi.h"

#include <algorithm>
#include <cwchar>

namespace {

template <size_t N>
void CopyField(WCHAR (&field)[N], const std::wstring& text) {
    // Cuts the text to leave room for the terminator: in a field of 4, "abcdef" becomes "abc".
    const size_t length = std::min(text.size(), N - 1);
    wmemcpy(field, text.c_str(), length);
    field[length] = L'\0';
}

}  // namespace

FakeDisplay* FakeVaruState::Find(int id) {
    for (FakeDisplay& display : displays)
        if (id != 0 && display.id == id) return &display;
    return nullptr;
}

void FakeVaruState::Notify(WPARAM code, LPARAM lParam) const { PostMessageW(window, message, code, lParam); }

CFakeVaruApi::CFakeVaruApi(FakeVaruState& state) : m_state(state) { ++m_state.liveApis; }

CFakeVaruApi::~CFakeVaruApi() { --m_state.liveApis; }

void CFakeVaruApi::Record(const wchar_t* name, int id, int value) {
    wchar_t line[64];
    swprintf(line, 64, L"%ls %d %d", name, id, value);
    m_state.calls.push_back(line);
}

void CFakeVaruApi::Init(HWND window, UINT message, const DWORD* productIds, int count) {
    // The ids are copied because the caller's array need not outlive this call.
    m_state.inits.emplace_back(productIds, productIds + count);
    // Window and message are stored before the announcements below, because Notify posts to them.
    m_state.window = window;
    m_state.message = message;
    if (m_state.announceOnInit)
        for (size_t i = 0; i < m_state.displays.size(); ++i) m_state.Notify(_Noti_Need_Refresh_List);
}

void CFakeVaruApi::Uninit() { ++m_state.uninits; }

void CFakeVaruApi::GetDeviceList(CPtrList& list) {
    // The list stays untouched, so a binding that reads it counts 0 displays.
    if (!m_state.available) return;
    for (const FakeDisplay& display : m_state.displays) {
        // The braces zero the whole record, so fields not set below read as 0.
        auto* record = new PMR_VARU_DEVICE{};
        CopyField(record->name, display.deviceString);
        record->nivoId = display.id;
        CopyField(record->adapterText, display.windowsName);
        record->flags = kVaruFlags;
        CopyField(record->hidPath, display.hidPath);
        list.AddTail(record);
        ++m_state.recordsOut;
    }
}

void CFakeVaruApi::DeleteDeviceList(CPtrList& list) {
    while (!list.IsEmpty()) {
        // The list holds untyped pointers; the cast restores the type allocated in GetDeviceList,
        // which delete needs.
        delete static_cast<PMR_VARU_DEVICE*>(list.RemoveHead());
        --m_state.recordsOut;
    }
}

int CFakeVaruApi::GetRotation(int displayId) {
    const FakeDisplay* display = m_state.Find(displayId);
    return display ? display->rotation : 0;
}

void CFakeVaruApi::SetRotation(int displayId, int rotation) {
    // Recorded before the lookup, so a call with an unknown id shows up in calls too.
    Record(L"SetRotation", displayId, rotation);
    if (FakeDisplay* display = m_state.Find(displayId)) display->rotation = rotation;
}

int CFakeVaruApi::GetTurnOn(int displayId) {
    const FakeDisplay* display = m_state.Find(displayId);
    return display ? display->turnOn : 0;
}

// Only recorded: GetTurnOn goes on answering the value the test set. SetMode works the same way.
void CFakeVaruApi::SetTurnOn(int displayId, BOOL on) { Record(L"SetTurnOn", displayId, on); }

int CFakeVaruApi::GetMode(int displayId) {
    const FakeDisplay* display = m_state.Find(displayId);
    return display ? display->mode : 0;
}

void CFakeVaruApi::SetMode(int displayId, int mode) { Record(L"SetMode", displayId, mode); }

void CFakeVaruApi::SetAsPrimary(int displayId) { Record(L"SetAsPrimary", displayId, 0); }

bool CFakeVaruApi::GetBrightnessRange(int displayId, int* minimum, int* maximum, int* step) {
    const FakeDisplay* display = m_state.Find(displayId);
    // On false the three outputs keep the caller's values.
    if (!display || !display->brightness) return false;
    *minimum = 0;
    *maximum = 100;
    *step = 5;
    return true;
}

bool CFakeVaruApi::GetBrightness(int displayId, int* value) {
    const FakeDisplay* display = m_state.Find(displayId);
    if (!display || !display->brightness) return false;
    *value = display->brightnessValue;
    return true;
}

bool CFakeVaruApi::SetBrightness(int displayId, int value) {
    Record(L"SetBrightness", displayId, value);
    FakeDisplay* display = m_state.Find(displayId);
    // A display without brightness support refuses the value, though the call is already recorded.
    if (!display || !display->brightness) return false;
    display->brightnessValue = value;
    return true;
}
