// The 30 exports of PalmoraTouchApi. Each one finds the library object (4 without
// one) and hands its arguments to it.
#include <memory>

#include "KelvoLink.h"
#include "PMRVaruApiDyn.h"
#include "TouchLibrary.h"
#include "touchapi/PalmoraTouchApi.h"

using linkpackets::HardwareRequest;

namespace {

// Supplies the real link, watcher and display library. The link and watcher are made at once,
// while the display library is passed as a factory, so it is created only when that factory is
// called.
TouchManagerParts MakeLibraryParts() {
    TouchManagerParts parts;
    parts.link = std::make_unique<CKelvoLink>();
    parts.watcher = std::make_unique<CConnectionWatcher>();
    parts.bindDisplayLibrary = [] { return std::make_unique<CPMRVaruApiDyn>(); };
    return parts;
}

// Runs f on the library object; PMR_NOT_INITIALISED without one.
template <typename F>
int WithObject(F&& f) {
    // Looked up anew on every call, and held only as a plain pointer, so the object has to outlive
    // the run of f. Because f runs before this returns, the exports' lambdas can capture their
    // arguments by reference.
    CTouchManager* object = touchlibrary::Object();
    return object ? f(*object) : PMR_NOT_INITIALISED;
}

// Shared path of the hardware requests that differ only in their request code; on carries a value
// for SetBacklight alone and stays false for the others.
int Request(WORD id, HardwareRequest request, bool on = false) {
    return WithObject([&](CTouchManager& m) { return m.SendHardwareRequest(id, request, on); });
}

}  // namespace

// MakeLibraryParts is passed as a function, not called here, so the parts come into being only if
// Init calls it.
PMR_TOUCH_API int PMR_Touch_Init(HWND clientWindow, UINT clientMessage) {
    return touchlibrary::Init(clientWindow, clientMessage, MakeLibraryParts);
}

// Goes straight to touchlibrary, as Init does, because it acts on the object's lifetime rather
// than on a live object.
PMR_TOUCH_API int PMR_Touch_Uninit() { return touchlibrary::Uninit(); }

PMR_TOUCH_API int PMR_Touch_GetNumDevice(int* count) {
    return WithObject([&](CTouchManager& m) { return m.GetNumDevice(count); });
}

// Takes a position in the list, not a device id; the deviceId it fills in is what the other
// exports take as id. Ids change with every refresh, so a client has to read them again after one.
PMR_TOUCH_API int PMR_Touch_GetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info) {
    // The buffer is tested before the object.
    if (!info) return PMR_NULL_POINTER;
    // This is the one pointer tested at this level; the other exports hand theirs to the manager
    // as they are.
    return WithObject([&](CTouchManager& m) { return m.GetDeviceInfo(index, info); });
}

PMR_TOUCH_API int PMR_Touch_StartHandle() {
    return WithObject([](CTouchManager& m) { return m.StartHandle(); });
}

PMR_TOUCH_API int PMR_Touch_StopHandle() {
    return WithObject([](CTouchManager& m) { return m.StopHandle(); });
}

PMR_TOUCH_API int PMR_Touch_RequestPrepareUnload() {
    return WithObject([](CTouchManager& m) { return m.RequestPrepareUnload(); });
}

// One call fills four separate results, each through its own pointer.
PMR_TOUCH_API int PMR_Touch__GetCurTouchInfo(WORD id, int* longPress, int* moved, int* swipeDirection,
                                             int* fewEvents) {
    return WithObject(
        [&](CTouchManager& m) { return m.GetCurTouchInfo(id, longPress, moved, swipeDirection, fewEvents); });
}

// CDWordArray is a class, so client and library must agree on its layout, unlike with the plain
// int pointers of the other exports.
PMR_TOUCH_API int PMR_Touch__GetCurrentMotionsTrack(WORD id, CDWordArray* directions, CDWordArray* distances,
                                                    CDWordArray* counts) {
    return WithObject(
        [&](CTouchManager& m) { return m.GetCurrentMotionsTrack(id, directions, distances, counts); });
}

// Takes the same arrays in the same order as PMR_Touch__GetCurrentMotionsTrack, but reaches a
// different manager method, so the two are not interchangeable.
PMR_TOUCH_API int PMR_Touch__ReleaseCurrentMotionsTrack(WORD id, CDWordArray* directions,
                                                        CDWordArray* distances, CDWordArray* counts) {
    return WithObject(
        [&](CTouchManager& m) { return m.ReleaseCurrentMotionsTrack(id, directions, distances, counts); });
}

PMR_TOUCH_API int PMR_Touch__SelectDevice(WORD id) {
    return WithObject([&](CTouchManager& m) { return m.SelectDevice(id); });
}

// There is no out parameter for the state; PMRNOTI_FLIP_STATE_DETECTED is the client code for it.
PMR_TOUCH_API int PMR__RequestScreenFlipState(WORD id) {
    return WithObject([&](CTouchManager& m) { return m.RequestScreenFlipState(id); });
}

PMR_TOUCH_API int PMR__RequestScreenFlip(WORD id) {
    return WithObject([&](CTouchManager& m) { return m.RequestScreenFlip(id); });
}

PMR_TOUCH_API int PMR__GetScreenRotate(WORD id, int* rotation) {
    return WithObject([&](CTouchManager& m) { return m.GetScreenRotate(id, rotation); });
}

PMR_TOUCH_API int PMR__SetScreenRotate(WORD id, int rotation) {
    return WithObject([&](CTouchManager& m) { return m.SetScreenRotate(id, rotation); });
}

PMR_TOUCH_API int PMR__GetTurnOnState(WORD id, int* state) {
    return WithObject([&](CTouchManager& m) { return m.GetTurnOnState(id, state); });
}

// The int goes on unchanged, while PMR__SetBacklightStatus reduces its argument to true or false
// first.
PMR_TOUCH_API int PMR__SetTurnOnState(WORD id, int on) {
    return WithObject([&](CTouchManager& m) { return m.SetTurnOnState(id, on); });
}

PMR_TOUCH_API int PMR__GetDisplayMode(WORD id, int* mode) {
    return WithObject([&](CTouchManager& m) { return m.GetDisplayMode(id, mode); });
}

PMR_TOUCH_API int PMR__SetDisplayMode(WORD id, int mode) {
    return WithObject([&](CTouchManager& m) { return m.SetDisplayMode(id, mode); });
}

PMR_TOUCH_API int PMR__SetAsPrimary(WORD id) {
    return WithObject([&](CTouchManager& m) { return m.SetAsPrimary(id); });
}

PMR_TOUCH_API int PMR__GetBrRange(WORD id, int* minimum, int* maximum, int* step) {
    return WithObject([&](CTouchManager& m) { return m.GetBrRange(id, minimum, maximum, step); });
}

PMR_TOUCH_API int PMR__GetBr(WORD id, int* value) {
    return WithObject([&](CTouchManager& m) { return m.GetBr(id, value); });
}

// The value is not compared here with the limits PMR__GetBrRange reports.
PMR_TOUCH_API int PMR__SetBr(WORD id, int value) {
    return WithObject([&](CTouchManager& m) { return m.SetBr(id, value); });
}

// The return value is only a result code; a position travels in PMRNOTI_BRANDEL_POSITION, with the
// device id in the high word of lParam and the value in the low word.
PMR_TOUCH_API int PMR__RequestBrandelPosition(WORD id) { return Request(id, HardwareRequest::BrandelPosition); }

PMR_TOUCH_API int PMR__RequestBatteryChargeLevel(WORD id) {
    return Request(id, HardwareRequest::BatteryChargeLevel);
}

PMR_TOUCH_API int PMR__RequestBatteryChargeStatus(WORD id) {
    return Request(id, HardwareRequest::BatteryChargeStatus);
}

PMR_TOUCH_API int PMR__RequestUsbConnectionType(WORD id) {
    return Request(id, HardwareRequest::UsbConnectionType);
}

PMR_TOUCH_API int PMR__RequestEarphoneStatus(WORD id) { return Request(id, HardwareRequest::EarphoneStatus); }

PMR_TOUCH_API int PMR__RequestBacklightStatus(WORD id) { return Request(id, HardwareRequest::BacklightStatus); }

// BOOL is an int, so any non-zero value, such as 2 or -1, counts as on.
PMR_TOUCH_API int PMR__SetBacklightStatus(WORD id, BOOL on) {
    return Request(id, HardwareRequest::SetBacklight, on != 0);
}
