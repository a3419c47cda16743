// A fake touch library for tests of the main program: it lists one touch device on
// \\.\DISPLAY2, records every call in a shared block and, on the test's command,
// sends the client codes and touches the real library would. Its requests are
// answered as the real library and monitor answer them: the flip state from the
// screen's rotation, the backlight state as the monitor's reply.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "FakeTouchBlock.h"
#include "touchapi/PalmoraTouchApi.h"

// Exported calls and a message-only window share one client window, its message number and one
// mapped block. Init stores the client, opens the block and creates the window, so it has to come
// before anything that posts or sends to the client. Settings the test writes into the block steer
// the answers, and recorded calls go back through it. Without a block, calls still return, mostly
// with fixed defaults, and record nothing.
#define FAKE_EXPORT PMR_TOUCH_API

namespace {

HWND g_client = nullptr;
UINT g_clientMessage = 0;
HWND g_window = nullptr;
HANDLE g_mapping = nullptr;
FAKE_TOUCH_BLOCK* g_block = nullptr;

// Opens the mapping once; later calls return at once. A mapping the test has already created under
// this name is opened with its contents, otherwise a zero-filled one is made. On failure g_block
// stays null, which is why its users check it.
void OpenBlock() {
    if (g_block) return;
    wchar_t suffix[128] = {};
    GetEnvironmentVariableW(kFakeTouchBlockVariable, suffix, 128);
    const std::wstring name = std::wstring(kFakeTouchBlockPrefix) + suffix;
    g_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FAKE_TOUCH_BLOCK), name.c_str());
    if (g_mapping) g_block = static_cast<FAKE_TOUCH_BLOCK*>(MapViewOfFile(g_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
}

// The device id goes in the high word and the value in the low one: device 5 with value 1 gives
// 0x00050001. Being posted, the answer reaches the client only when it next takes messages, not
// inside the request.
void PostToClient(UINT code, WORD value) {
    if (g_client) PostMessageW(g_client, g_clientMessage, code, static_cast<LPARAM>((static_cast<uint32_t>(kFakeDeviceId) << 16) | value));
}

int Rotation() { return g_block && g_block->rotation ? g_block->rotation : 1; }

// The interlocked increment gives each call its own slot. From the 257th call on only the count
// grows, so readers must cap it at kFakeMaxCalls. Returns 0 so that an export can record and
// report success in one statement.
int Record(const char* name, int argument = 0) {
    OpenBlock();
    if (!g_block) return 0;
    const LONG slot = InterlockedIncrement(&g_block->callCount) - 1;
    if (slot < kFakeMaxCalls) {
        strncpy(g_block->calls[slot].name, name, sizeof(g_block->calls[slot].name) - 1);
        g_block->calls[slot].argument = argument;
    }
    return 0;
}

// Dispatches the thread's messages, as the real library does while it waits, as long
// as the condition holds; a quit seen there is left for the client's own loop.
template <typename Condition>
void DispatchWhile(Condition condition) {
    // The condition is checked only between full drains of the queue, so a message that changes it
    // does not stop the drain it arrived in.
    while (condition()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Leaves at once after reposting: another turn would take the same quit out again
                // and never finish.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            DispatchMessageW(&message);
        }
        // The 20 ms limit lets a condition changed from the test's process be noticed although no
        // message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

LRESULT CALLBACK FakeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FAKE_POST_CODE && g_client) {
        PostMessageW(g_client, g_clientMessage, wParam,
                     static_cast<LPARAM>((static_cast<uint32_t>(kFakeDeviceId) << 16) | (lParam & 0xFFFF)));
        return 0;
    }
    if (message == WM_FAKE_SEND_TOUCH && g_client) {
        static PMR_MOTION_RECORD motion;
        motion = {};
        // Undoes the packing x | y << 16: a touch at 100,3896 arrives as 3896 * 65536 + 100 and
        // splits back into those two numbers.
        motion.x = static_cast<int32_t>(wParam & 0xFFFF);
        motion.y = static_cast<int32_t>((wParam >> 16) & 0xFFFF);
        motion.state = lParam == 2 ? PMR_MOTION_TOUCH : PMR_MOTION_HOLD;
        PMR_TOUCH_EVENT event = {kFakeDeviceId, 0, motion.x, motion.y, &motion};
        // Sent, not posted: the client handles the touch before this returns, so "TouchReturned"
        // after "Uninit" would mean the library was let go under its own frame.
        SendMessageW(g_client, g_clientMessage, static_cast<WPARAM>(lParam), reinterpret_cast<LPARAM>(&event));
        Record("TouchReturned", static_cast<int>(lParam));
        return 0;
    }
    if (message == WM_FAKE_REFRESH) {
        Record("RefreshRuns");
        // Lasts until the test changes prepareUnloadResult or a quit is seen. If the process ends
        // inside the wait, "RefreshEnds" is never recorded.
        DispatchWhile([] { return g_block && g_block->prepareUnloadResult == 1; });
        Record("RefreshEnds");
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The real library waits for the displays inside Init while the client's messages
// are dispatched; a quit seen there is left for the client's own loop.
void LetMessagesThrough(DWORD milliseconds) {
    if (milliseconds == 0) return;
    Record("InitWaits");
    // The unsigned difference stays right when the tick count wraps round to zero.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                // Recorded on the quit path too, since tests compare its place with that of
                // "Uninit".
                Record("InitReturns");
                return;
            }
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    Record("InitReturns");
}

}  // namespace

FAKE_EXPORT int PMR_Touch_Init(HWND client, UINT message) {
    g_client = client;
    g_clientMessage = message;
    OpenBlock();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &FakeWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PalmoraFakeTouchApiClass";
    RegisterClassW(&wc);
    g_window = CreateWindowExW(0, wc.lpszClassName, kFakeTouchWindowTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
    Record("Init");
    // Comes last, so that client, block and command window are all in place for whatever is
    // dispatched during the wait.
    LetMessagesThrough(g_block ? g_block->initWaitMs : 0);
    return 0;
}
FAKE_EXPORT int PMR_Touch_Uninit() {
    if (g_window) DestroyWindow(g_window);
    g_window = nullptr;
    // From here on PostToClient drops its codes; the block stays mapped, so this call can still be
    // recorded.
    g_client = nullptr;
    return Record("Uninit");
}
FAKE_EXPORT int PMR_Touch_GetNumDevice(int* count) {
    OpenBlock();
    *count = g_block ? g_block->deviceCount : 1;
    return 0;
}
FAKE_EXPORT int PMR_Touch_GetDeviceInfo(int index, PMR_TOUCH_DEVICE_INFO* info) {
    if (!g_block || index < 0 || index >= g_block->deviceCount || !info) return 1;
    const LONG call = InterlockedIncrement(&g_block->deviceInfoCalls);
    // With deviceInfoAnswers at 1, the first valid query succeeds and the second fails. Setting it
    // back to 0 makes queries succeed again, whatever the count has reached.
    if (g_block->deviceInfoAnswers > 0 && call > g_block->deviceInfoAnswers) return 1;
    info->deviceId = kFakeDeviceId;
    info->deviceType = 101;
    wcscpy(info->adapterText, L"fakeadapter");
    wcscpy(info->hidInstance, L"hid#vid_2f66&pid_3480#fake#{x}");
    wcscpy(info->displayName, L"\\\\.\\DISPLAY2");
    info->firmwareMajor = 1;
    info->firmwareMinor = 2;
    info->firmwareBuild = 3;
    return 0;
}
FAKE_EXPORT int PMR_Touch_StartHandle() { return Record("StartHandle"); }
FAKE_EXPORT int PMR_Touch_StopHandle() { return Record("StopHandle"); }
FAKE_EXPORT int PMR_Touch_RequestPrepareUnload() {
    Record("RequestPrepareUnload");
    return g_block ? g_block->prepareUnloadResult : 0;
}
FAKE_EXPORT int PMR_Touch__GetCurTouchInfo(WORD, int* longPress, int* moved, int* swipe, int* few) {
    // The exchange clears the flag as it reads it, so one query takes the quit and a query nested
    // in the wait does not start another.
    if (g_block && g_client && InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_block->quitInGestureQuery), 0)) {
        // The program's own quit request, handled in a wait nested inside the touch.
        Record("GestureQueryWaits");
        PostMessageW(g_client, WM_APP + 1005, 0, 0);
        bool dispatched = false;
        // True the first time and false after: one drain, which takes the quit request just
        // posted, then one wait of up to 20 ms.
        DispatchWhile([&dispatched] { return !std::exchange(dispatched, true); });
        Record("GestureQueryReturns");
    }
    if (longPress) *longPress = 0;
    if (moved) *moved = 0;
    if (swipe) *swipe = 0;
    if (few) *few = 1;
    return 0;
}
FAKE_EXPORT int PMR_Touch__SelectDevice(WORD id) { return Record("SelectDevice", id); }
FAKE_EXPORT int PMR__RequestScreenFlipState(WORD id) {
    // Posted before the call is recorded, so a test that sees the call knows the answer is already
    // queued ahead of its own later posts.
    PostToClient(PMRNOTI_FLIP_STATE_DETECTED, Rotation() == 3 ? 1 : 0);
    return Record("RequestScreenFlipState", id);
}
FAKE_EXPORT int PMR__RequestScreenFlip(WORD id) {
    // Rotation 1 becomes 3 and 3 becomes 1; the report below reads the new value.
    if (g_block) g_block->rotation = Rotation() == 1 ? 3 : 1;
    PostToClient(PMRNOTI_FLIP_STATE_DETECTED, Rotation() == 3 ? 1 : 0);
    return Record("RequestScreenFlip", id);
}
FAKE_EXPORT int PMR__GetScreenRotate(WORD, int* rotation) {
    *rotation = Rotation();
    return 0;
}
FAKE_EXPORT int PMR__GetBrRange(WORD, int* minimum, int* maximum, int* step) {
    *minimum = 0;
    *maximum = 100;
    *step = 1;
    return 0;
}
FAKE_EXPORT int PMR__GetBr(WORD, int* value) {
    *value = g_block ? g_block->brightness : 100;
    return 0;
}
// Only records: GetBr keeps answering the brightness the test set.
FAKE_EXPORT int PMR__SetBr(WORD, int value) { return Record("SetBr", value); }
FAKE_EXPORT int PMR__RequestBrandelPosition(WORD id) { return Record("RequestBrandelPosition", id); }
FAKE_EXPORT int PMR__RequestBatteryChargeLevel(WORD id) { return Record("RequestBatteryChargeLevel", id); }
FAKE_EXPORT int PMR__RequestBatteryChargeStatus(WORD id) { return Record("RequestBatteryChargeStatus", id); }
FAKE_EXPORT int PMR__RequestBacklightStatus(WORD id) {
    // Queued first, so the client sees 0 and then the monitor's real state.
    if (g_block && g_block->backlightOffAheadOfAnswer) PostToClient(PMRNOTI_BACKLIGHT_STATUS, 0);
    PostToClient(PMRNOTI_BACKLIGHT_STATUS, g_block && g_block->backlightOff ? 0 : 1);
    return Record("RequestBacklightStatus", id);
}
FAKE_EXPORT int PMR__SetBacklightStatus(WORD, BOOL on) {
    // Stored inverted, while the record keeps the argument: switching off stores 1 and records
    // "SetBacklightStatus" with 0. The client gets no code until it requests the status.
    if (g_block) g_block->backlightOff = on ? 0 : 1;
    return Record("SetBacklightStatus", on);
}
