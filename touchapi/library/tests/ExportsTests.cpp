// The exports of PalmoraTouchApi.dll, on the real device link library and the real
// HID enumeration of a machine without the maker's devices: results without a
// library object, null buffers, and a library that finds nothing to handle.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/Window.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

// The exports differ in their signatures, so each is wrapped in a call without arguments that one
// loop can run; the name tells in a failure message which one it was.
struct Export {
    const char* name;
    std::function<int()> call;
};

// Every export but PMR_Touch_Init and PMR_Touch_Uninit, called with valid arguments.
std::vector<Export> ExportsNeedingTheObject() {
    // The out-buffers are static because the returned calls run after this function has ended,
    // when ordinary locals would be gone. The calls may overwrite each other's values, which does
    // no harm because only the result codes are compared.
    static int a, b, c, d;
    static PMR_TOUCH_DEVICE_INFO info;
    static CDWordArray x, y, z;
    // Unlike the static buffers, the id is an ordinary local, so the calls that need it capture it
    // by value with [=].
    const WORD id = 0xF000;
    return {
        {"GetNumDevice", [] { return PMR_Touch_GetNumDevice(&a); }},
        {"GetDeviceInfo", [] { return PMR_Touch_GetDeviceInfo(0, &info); }},
        {"StartHandle", [] { return PMR_Touch_StartHandle(); }},
        {"StopHandle", [] { return PMR_Touch_StopHandle(); }},
        {"RequestPrepareUnload", [] { return PMR_Touch_RequestPrepareUnload(); }},
        {"GetCurTouchInfo", [=] { return PMR_Touch__GetCurTouchInfo(id, &a, &b, &c, &d); }},
        {"GetCurrentMotionsTrack", [=] { return PMR_Touch__GetCurrentMotionsTrack(id, &x, &y, &z); }},
        {"ReleaseCurrentMotionsTrack", [=] { return PMR_Touch__ReleaseCurrentMotionsTrack(id, &x, &y, &z); }},
        {"SelectDevice", [=] { return PMR_Touch__SelectDevice(id); }},
        {"RequestScreenFlipState", [=] { return PMR__RequestScreenFlipState(id); }},
        {"RequestScreenFlip", [=] { return PMR__RequestScreenFlip(id); }},
        {"GetScreenRotate", [=] { return PMR__GetScreenRotate(id, &a); }},
        {"SetScreenRotate", [=] { return PMR__SetScreenRotate(id, 1); }},
        {"GetTurnOnState", [=] { return PMR__GetTurnOnState(id, &a); }},
        {"SetTurnOnState", [=] { return PMR__SetTurnOnState(id, 1); }},
        {"GetDisplayMode", [=] { return PMR__GetDisplayMode(id, &a); }},
        {"SetDisplayMode", [=] { return PMR__SetDisplayMode(id, 1); }},
        {"SetAsPrimary", [=] { return PMR__SetAsPrimary(id); }},
        {"GetBrRange", [=] { return PMR__GetBrRange(id, &a, &b, &c); }},
        {"GetBr", [=] { return PMR__GetBr(id, &a); }},
        {"SetBr", [=] { return PMR__SetBr(id, 50); }},
        {"RequestBrandelPosition", [=] { return PMR__RequestBrandelPosition(id); }},
        {"RequestBatteryChargeLevel", [=] { return PMR__RequestBatteryChargeLevel(id); }},
        {"RequestBatteryChargeStatus", [=] { return PMR__RequestBatteryChargeStatus(id); }},
        {"RequestUsbConnectionType", [=] { return PMR__RequestUsbConnectionType(id); }},
        {"RequestEarphoneStatus", [=] { return PMR__RequestEarphoneStatus(id); }},
        {"RequestBacklightStatus", [=] { return PMR__RequestBacklightStatus(id); }},
        {"SetBacklightStatus", [=] { return PMR__SetBacklightStatus(id, TRUE); }},
    };
}

}  // namespace

// Uninit comes first so that the loop starts without a library object, whatever ran earlier in the
// process; it also shows that Uninit succeeds when there is nothing to remove. The arguments in
// the table are valid, so PMR_NOT_INITIALISED can't be confused with a complaint about a null
// pointer.
TEST(TouchApiExports, WithoutTheLibraryObjectEveryExportAnswersNotInitialised) {
    EXPECT_EQ(PMR_Touch_Uninit(), PMR_OK);
    for (const Export& e : ExportsNeedingTheObject()) EXPECT_EQ(e.call(), PMR_NOT_INITIALISED) << e.name;
    // A null buffer is refused before the object is looked for.
    EXPECT_EQ(PMR_Touch_GetDeviceInfo(0, nullptr), PMR_NULL_POINTER);
}

// Runs one whole life of the library, from Init to Uninit, against a link without devices. The
// order matters: the calls between the two need the library object, and the last line needs it
// gone.
TEST(TouchApiExports, ALibraryWithoutDevicesHasNothingToHandle) {
    CWnd client;
    // Init is given this window, so a failure here ends the test before anything is initialised.
    ASSERT_TRUE(client.CreateMessageOnly());
    ASSERT_EQ(PMR_Touch_Init(client, WM_APP + 1), PMR_OK);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int count = -1;
    EXPECT_EQ(PMR_Touch_GetNumDevice(&count), PMR_OK);
    EXPECT_EQ(count, 0);
    PMR_TOUCH_DEVICE_INFO info{};
    // With no devices even index 0 is out of range, and it fails just as -1 does. The same index
    // with a null buffer gives PMR_NULL_POINTER instead, so the buffer is checked before the
    // index.
    EXPECT_EQ(PMR_Touch_GetDeviceInfo(0, &info), PMR_FAILED);
    EXPECT_EQ(PMR_Touch_GetDeviceInfo(-1, &info), PMR_FAILED);
    EXPECT_EQ(PMR_Touch_GetDeviceInfo(0, nullptr), PMR_NULL_POINTER);
    // No hardware opened by the device link library.
    EXPECT_EQ(PMR_Touch_StartHandle(), PMR_FAILED);
    // Four null out-pointers give PMR_FAILED here, not the PMR_NULL_POINTER that the getters in
    // the table below return.
    EXPECT_EQ(PMR_Touch__GetCurTouchInfo(0, nullptr, nullptr, nullptr, nullptr), PMR_FAILED);
    EXPECT_EQ(PMR__RequestBatteryChargeLevel(0xF000), PMR_FAILED);
    // This request reports success without a device, while the battery request above fails for the
    // same id.
    EXPECT_EQ(PMR__RequestBrandelPosition(0xF000), PMR_OK);

    // Null out-pointers.
    struct NullCase {
        const char* name;
        std::function<int()> call;
    } const nulls[] = {
        {"GetNumDevice", [] { return PMR_Touch_GetNumDevice(nullptr); }},
        {"GetScreenRotate", [] { return PMR__GetScreenRotate(0, nullptr); }},
        {"GetTurnOnState", [] { return PMR__GetTurnOnState(0, nullptr); }},
        {"GetDisplayMode", [] { return PMR__GetDisplayMode(0, nullptr); }},
        {"GetBrRange", [] { int a = 0; return PMR__GetBrRange(0, &a, &a, nullptr); }},
        {"GetBr", [] { return PMR__GetBr(0, nullptr); }},
    };
    // Runs while the library is initialised, so the null pointer is what decides the result. For
    // GetBrRange one null among three pointers is enough.
    for (const NullCase& n : nulls) EXPECT_EQ(n.call(), PMR_NULL_POINTER) << n.name;

    // Accepted although StartHandle failed and no handling is running.
    EXPECT_EQ(PMR_Touch_RequestPrepareUnload(), PMR_OK);
    // The first Uninit removes the object and the second finds none, yet both succeed. The query
    // after them then answers PMR_NOT_INITIALISED instead of a count of 0.
    EXPECT_EQ(PMR_Touch_Uninit(), PMR_OK);
    EXPECT_EQ(PMR_Touch_Uninit(), PMR_OK);
    EXPECT_EQ(PMR_Touch_GetNumDevice(&count), PMR_NOT_INITIALISED);
}
