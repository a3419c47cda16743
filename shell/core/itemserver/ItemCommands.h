// Commands that items, detail views and pages give the main dialog through
// IPalmoItemServer::SendCommand (or post to it), the pages' messages to their
// owner, and the menu ids of WM_INT_LAUNCH_MENU.
#pragma once

#include <windows.h>

// wParam a menu id (below), lParam the sending item.
constexpr UINT WM_INT_LAUNCH_MENU = WM_APP + 1002;
// The text-input page asks to close the open sub-menu; 0, 0.
constexpr UINT WM_INT_CLOSE_SUB_MENU = WM_APP + 1003;
// wParam 1: the chosen TV screen's rectangle (the touch monitor's when there is
// none); 0: the touch monitor's. Written into the RECT at lParam.
constexpr UINT WM_INT_REQ_SCREEN_RECT = WM_APP + 1004;
// The one way to end the main program; 0, 0.
constexpr UINT WM_INT_QUIT = WM_APP + 1005;
// Formats the companion frame program's command line into the CString at lParam;
// SendCommand answers non-zero when it did (the program may be started), 0 when
// nothing was written. Every other command answers 1.
constexpr UINT WM_INT_REQ_LUMBRA_CMDLINE = WM_APP + 1006;
// wParam the item's parent, lParam the item to remove from the bar that shows it.
constexpr UINT WM_INT_REMOVE_MENU_ITEM = WM_APP + 1007;
// Sent: the task window in wParam was moved to the TV screen.
constexpr UINT WM_INT_TASK_MOVED_TO_TV = WM_APP + 1008;
// wParam: the int that receives the mouse mode (3 or 4).
constexpr UINT WM_INT_GET_MOUSE_MODE = WM_APP + 1009;
// wParam: the new mouse mode, 3 or 4.
constexpr UINT WM_INT_SET_MOUSE_MODE = WM_APP + 1010;
// Close the open detail view and hide its page; wParam a heap text or 0, lParam the item or 0.
constexpr UINT WM_INT_HIDE = WM_APP + 1011;
// wParam a virtual key to press.
constexpr UINT WM_INT_SEND_KEY = WM_APP + 1012;
// wParam the remote-control page's window and lParam 1 when it shows; 0, 0 when it goes.
constexpr UINT WM_INT_SET_RC_WINDOW = WM_APP + 1013;
// wParam a status code, lParam null or five 32-bit values for the companion program.
constexpr UINT WM_INT_SET_STATUS = WM_APP + 1014;
// Posted when the float bar's close animation ends: back to the main-menu bar, then hide.
constexpr UINT WM_INT_HIDE_AND_RESET_MENU = WM_APP + 1015;
// wParam the TV-screen record that becomes the chosen one.
constexpr UINT WM_INT_SET_TV_SCREEN = WM_APP + 1020;
// wParam the language index 0..9.
constexpr UINT WM_INT_SET_LANGUAGE = WM_APP + 1021;
// wParam the quick-launch auto-run value 0, 1 or 2.
constexpr UINT WM_INT_SET_QUICK_LAUNCH_AUTORUN = WM_APP + 1022;
// wParam the focus-return time in ms (0: off).
constexpr UINT WM_INT_SET_FOCUS_RETURN = WM_APP + 1023;
// wParam the brightness level 0..100.
constexpr UINT WM_INT_SET_BRIGHTNESS = WM_APP + 1024;
// wParam the index of the chosen font in the settings' font list.
constexpr UINT WM_INT_SET_FONT = WM_APP + 1025;

// A page's message to its owner: wParam its kind (below), lParam 0 (close request)
// or the page's selection record.
constexpr UINT WM_INT_BAR_CHOICE = WM_APP + 5270;
// The text-input page switches page: wParam 0 text input, 1 touch pad, 2 remote control.
constexpr UINT WM_INT_SWITCH_PAGE = WM_APP + 5271;
// wParam a root item that becomes the current settings root.
constexpr UINT WM_INT_BAR_LEVEL_CHANGED = WM_APP + 5275;
// The main dialog's names for the same three messages.
constexpr UINT WM_INT_LAYER_EVENT = WM_INT_BAR_CHOICE;
constexpr UINT WM_INT_LAYER_SWITCH = WM_INT_SWITCH_PAGE;
constexpr UINT WM_INT_LAYER_ITEM = WM_INT_BAR_LEVEL_CHANGED;

// Kinds of WM_INT_BAR_CHOICE.
enum : int {
    kBarChoiceWheelPage = 1,
    kBarChoiceTextInputPage = 3,
    kBarChoiceBar = 6,
    kBarChoiceInfoPanel = 7,
};

// Menu ids of WM_INT_LAUNCH_MENU (and the main dialog's menu states).
enum : int {
    kMenuHidden = 1000,
    kMenuFloatBar = 1001,
    kMenuMainBar = 1002,
    kMenuSameAsFloatBar = 1003,
    kMenuRunningTasks = 1004,
    kMenuTasksOnTv = 1005,
    kMenuWindowList = 1006,
    kMenuTextInput = 1007,
    kMenuTouchPad = 1008,
    kMenuRemoteControl = 1009,
    kMenuSettingCenter = 1010,
    kMenuPower = 1011,
    kMenuToggleMouseMode = 1100,
    kMenuCalibration = 1101,
    kMenuBatteryGauge = 1105,
    kMenuGauge = 1106,
    kMenuInfoPanel = 1107,
};

// Mouse modes of the main program's mouse emulation.
enum : int {
    kMouseModeTouch = 3,
    kMouseModeTouchAndMouse = 4,
    kMouseModePad = 5,
};
