// touchclient: a console client of the touch library PalmoraTouchApi. It lists the
// touch devices with the display each is paired with, starts touch handling and
// prints every client code it receives: each touch start, move and end with its
// coordinates and motion state, device list changes, replies. It ends on Ctrl+C, when
// its window is closed, or after /seconds:N, the way a client must: prepare-unload,
// wait for the safe-to-unload code when a refresh still runs, then uninitialise.
//
//   touchclient.exe [/seconds:N]
//
// Once touch handling runs, its message-only window is titled "Palmora touch client
// (ready)": the main job waits for that before it touches the monitor.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "ConsoleLines.h"
#include "classlib/Window.h"
#include "cmdline/CmdLineParser.h"
#include "touchapi/PalmoraTouchApi.h"

namespace {

constexpr UINT kClientMessage = WM_APP + 1;
constexpr UINT_PTR kStopTimer = 1;
const wchar_t kTitle[] = L"Palmora touch client";
const wchar_t kReadyTitle[] = L"Palmora touch client (ready)";

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SayWithPrefix("client", format, args);
    va_end(args);
}

const char* MotionName(int state) {
    switch (state) {
    case PMR_MOTION_UP: return "up";
    case PMR_MOTION_DOWN: return "down";
    case PMR_MOTION_LEFT: return "left";
    case PMR_MOTION_RIGHT: return "right";
    case PMR_MOTION_TOUCH: return "touch";
    case PMR_MOTION_HOLD: return "hold";
    default: return "none";
    }
}

const char* ReplyName(UINT code) {
    switch (code) {
    case PMRNOTI_FLIP_STATE_DETECTED: return "flip state";
    case PMRNOTI_BRANDEL_POSITION: return "docking position";
    case PMRNOTI_BATTERY_CHARGE_STATUS: return "battery status";
    case PMRNOTI_BATTERY_CHARGE_LEVEL: return "battery level";
    case PMRNOTI_USB_CONNECTION_TYPE: return "connection type";
    case PMRNOTI_EARPHONE_STATUS: return "earphone";
    case PMRNOTI_LINK_EVENT_0: return "link event 0";
    case PMRNOTI_LINK_EVENT_7: return "link event 7";
    case PMRNOTI_KEY_DOWN: return "key down";
    case PMRNOTI_KEY_UP: return "key up";
    case PMRNOTI_BACKLIGHT_STATUS: return "backlight";
    default: return nullptr;
    }
}

class CTouchClient final : public CWnd {
public:
    int Run(DWORD seconds);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    // Prints the devices; false when there are none.
    bool ListDevices();
    void StartHandling();
    void OnClientCode(UINT code, LPARAM lParam);
    void OnTouch(UINT code, const PMR_TOUCH_EVENT& event);
    // Other codes, each on a line; the same code with the same value again and again
    // (a device that is gone is reported at every poll) is counted, not repeated.
    void SayCode(UINT code, LPARAM lParam);
    void SayRepeats();
    void Quit();
    void Finish(int exitCode);

    bool m_quitting = false;
    int m_starts = 0, m_moves = 0, m_ends = 0;
    UINT m_lastCode = 0;
    LPARAM m_lastLParam = 0;
    int m_repeats = 0;
};

CTouchClient* g_client = nullptr;

BOOL WINAPI OnConsoleBreak(DWORD) {
    // Runs on a thread of its own: the window's thread does the quitting.
    if (g_client) g_client->PostMessage(WM_CLOSE);
    return TRUE;
}

int CTouchClient::Run(DWORD seconds) {
    if (!CreateMessageOnly(kTitle)) return 2;
    g_client = this;
    SetConsoleCtrlHandler(&OnConsoleBreak, TRUE);
    const int result = PMR_Touch_Init(m_hWnd, kClientMessage);
    if (result != PMR_OK) {
        Say("PMR_Touch_Init failed (%d)", result);
        return 1;
    }
    if (ListDevices()) StartHandling();
    if (seconds) SetTimer(kStopTimer, seconds * 1000);
    SetWindowText(kReadyTitle);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g_client = nullptr;
    SayRepeats();
    Say("%d touches: %d starts, %d moves, %d ends", m_starts, m_starts, m_moves, m_ends);
    return static_cast<int>(msg.wParam);
}

bool CTouchClient::ListDevices() {
    int count = 0;
    PMR_Touch_GetNumDevice(&count);
    Say("%d touch device%s", count, count == 1 ? "" : "s");
    for (int i = 0; i < count; ++i) {
        PMR_TOUCH_DEVICE_INFO info{};
        if (PMR_Touch_GetDeviceInfo(i, &info) != PMR_OK) continue;
        const RECT& r = info.monitorRect;
        Say("  device 0x%04X: type %d, firmware %u.%u.%u, %ls", info.deviceId, info.deviceType, info.firmwareMajor,
            info.firmwareMinor, info.firmwareBuild, info.hidInstance);
        if (info.displayName[0]) {
            Say("    display adapter %ls, monitor %ls at %ld,%ld-%ld,%ld (%ldx%ld)", info.adapterText, info.displayName,
                r.left, r.top, r.right, r.bottom, r.right - r.left, r.bottom - r.top);
        } else {
            Say("    not paired with a display");
        }
        int rotation = 0, on = 0, mode = 0;
        PMR__GetScreenRotate(info.deviceId, &rotation);
        PMR__GetTurnOnState(info.deviceId, &on);
        PMR__GetDisplayMode(info.deviceId, &mode);
        Say("    display rotation %d, turned on %d, mode %d", rotation, on, mode);
    }
    return count > 0;
}

void CTouchClient::StartHandling() {
    const int result = PMR_Touch_StartHandle();
    if (result == PMR_OK)
        Say("touch handling started");
    else
        Say("touch handling not started (%d)", result);
}

LRESULT CTouchClient::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kClientMessage) {
        OnClientCode(static_cast<UINT>(wParam), lParam);
        return 0;
    }
    if (message == WM_CLOSE) {
        Quit();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTouchClient::OnTimer(UINT_PTR id) {
    if (id != kStopTimer) return CWnd::OnTimer(id);
    KillTimer(kStopTimer);
    Quit();
}

void CTouchClient::SayCode(UINT code, LPARAM lParam) {
    if (code == m_lastCode && lParam == m_lastLParam) {
        ++m_repeats;
        return;
    }
    SayRepeats();
    m_lastCode = code;
    m_lastLParam = lParam;
    const WORD id = PmrClientLParamId(lParam), value = PmrClientLParamValue(lParam);
    if (const char* name = ReplyName(code))
        Say("%s of device 0x%04X: %u", name, id, value);
    else
        Say("code %u, 0x%08lX", code, static_cast<unsigned long>(lParam));
}

void CTouchClient::SayRepeats() {
    if (m_repeats) Say("  (the same %d more time%s)", m_repeats, m_repeats == 1 ? "" : "s");
    m_repeats = 0;
    m_lastCode = 0;
}

void CTouchClient::OnClientCode(UINT code, LPARAM lParam) {
    if (!ReplyName(code)) SayRepeats();
    switch (code) {
    case PMRNOTI_TOUCH_START:
    case PMRNOTI_TOUCH_MOVE:
    case PMRNOTI_TOUCH_END:
        OnTouch(code, *reinterpret_cast<const PMR_TOUCH_EVENT*>(lParam));
        return;
    case PMRNOTI_DEVICELIST_CHANGED:
        Say("device list changed");
        if (ListDevices() && !m_quitting) StartHandling();
        return;
    case PMRNOTI_SAFE_TO_UNLOAD_API:
        if (m_quitting) Finish(0);
        return;
    case PMRNOTI_DISPLAY_INFO_CHANGED:
        Say("display of device 0x%04X changed", static_cast<unsigned>(lParam & 0xFFFF));
        ListDevices();
        return;
    case PMRNOTI_DISPLAY_PROP_HANDLED:
        Say("display property changed (device 0x%04X)", static_cast<unsigned>(lParam & 0xFFFF));
        return;
    case PMRNOTI_REFRESH_FAILED:
        Say("refresh could not pair every device with a display");
        if (ListDevices() && !m_quitting) StartHandling();
        return;
    default:
        SayCode(code, lParam);
        return;
    }
}

void CTouchClient::OnTouch(UINT code, const PMR_TOUCH_EVENT& event) {
    // The event and its motion record live only during this call.
    const PMR_MOTION_RECORD& motion = *event.motion;
    const char* what = code == PMRNOTI_TOUCH_START ? "start" : code == PMRNOTI_TOUCH_MOVE ? "move " : "end  ";
    (code == PMRNOTI_TOUCH_START ? m_starts : code == PMRNOTI_TOUCH_MOVE ? m_moves : m_ends)++;
    Say("touch %s device 0x%04X  x %4d  y %4d  %-5s  dx %4d dy %4d  pressure %d", what, event.deviceId, event.x,
        event.y, MotionName(motion.state), motion.dx, motion.dy, motion.pressure);
}

void CTouchClient::Quit() {
    if (m_quitting) return;
    m_quitting = true;
    SayRepeats();
    Say("quitting");
    // A refresh still running below us must end before the library may go.
    if (PMR_Touch_RequestPrepareUnload() == PMR_OK)
        Finish(0);
    else
        Say("waiting until the touch library may be unloaded");
}

void CTouchClient::Finish(int exitCode) {
    PMR_Touch_Uninit();
    PostQuitMessage(exitCode);
}

// The arguments after the program name.
LPCWSTR Arguments(LPCWSTR line) {
    bool quoted = false;
    for (; *line; ++line) {
        if (*line == L'"') quoted = !quoted;
        else if (*line == L' ' && !quoted) break;
    }
    while (*line == L' ') ++line;
    return line;
}

}  // namespace

int wmain() {
    CCmdLineParser parser(Arguments(GetCommandLineW()));
    const wchar_t* seconds = parser.GetVal(L"seconds");
    CTouchClient client;
    return client.Run(seconds ? static_cast<DWORD>(_wtoi(seconds)) : 0);
}
