// Resource ids of the manager: its dialogs, tray menu, icon and the controls and
// commands in them. Shared by the program's resource script and the code.
#pragma once

#define IDD_MANAGER_DIALOG 102
#define IDR_TRAY_MENU 129
#define IDD_ABOUT 130
#define IDD_OPTION_UPDATE 131
#define IDI_MANAGER 137
#define IDD_TROUBLESHOOT 140

// About dialog
#define IDC_ABOUT_VERSION 1000
#define IDC_ABOUT_VERSION_LABEL 1005
#define IDC_ABOUT_HOMEPAGE_LABEL 1006
#define IDC_ABOUT_EMAIL_LABEL 1007
#define IDC_ABOUT_HOMEPAGE 1008
#define IDC_ABOUT_EMAIL 1009
#define IDC_ABOUT_OK 1010
#define IDC_ABOUT_NOTICE 1013
#define IDC_ABOUT_THIRD_PARTY 1014

// Update-option dialog
#define IDC_UPDATE_NEVER 1001
#define IDC_UPDATE_NOTIFY 1002
#define IDC_UPDATE_AUTOMATIC 1003
#define IDC_UPDATE_CHECK_NOW 1004
#define IDC_UPDATE_GROUP 1008
#define IDC_UPDATE_OK 1009

// Troubleshooting dialog
#define IDC_TROUBLE_RESTORE 1005
#define IDC_TROUBLE_OK 1006
#define IDC_TROUBLE_TEXT 1011
#define IDC_TROUBLE_TRY_IT 1012

// Tray menu commands
#define ID_TRAY_EXIT 32773
#define ID_TRAY_UPDATE 32775
#define ID_TRAY_ABOUT 32777
#define ID_TRAY_TROUBLESHOOT 32791
#define ID_TRAY_TOUCH_LCD_MODE 32795
#define ID_TRAY_DRAW_MODE 32797
#define ID_TRAY_SCROLL_MODE 32798
#define ID_TRAY_RETURN_FOCUS_FIRST 32800
#define ID_TRAY_RETURN_FOCUS_LAST 32808
