// CTdSetting: the main program's process-wide store of what the setting pages show
// and change: languages, fonts, brightness, battery level, quick-launch option,
// focus-return delay and the TV screens (the monitors that are no touch monitor and
// can take the program's output or the mouse pointer). The main dialog fills it and
// keeps the lasting values in the profiles; the store itself saves nothing.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/Collections.h"
#include "classlib/String.h"

// One monitor as the TV-screen list needs it.
struct TvMonitorInfo {
    CString deviceName;  // \\.\DISPLAY2
    RECT rect;           // virtual-screen coordinates
    bool primary;
};

// The display monitors Windows shows now, in EnumDisplayMonitors order.
std::vector<TvMonitorInfo> EnumerateTvMonitors();

class CTvScreen {
public:
    CString m_strDeviceName;
    RECT m_rect = {};
    BYTE m_bTouchMonitor = 0;  // a touch device's display
    BYTE m_bChosen = 0;        // the TV screen in use
    BYTE m_bPrimary = 0;
};

class CTdSetting {
public:
    CTdSetting() = default;
    virtual ~CTdSetting() = default;
    CTdSetting(const CTdSetting&) = delete;
    CTdSetting& operator=(const CTdSetting&) = delete;

    // The process-wide store, created on the first call and freed at exit.
    static CTdSetting* Instance();

    // Stores the monitor's brightness range; when maximum > minimum the percent
    // becomes the device value rounded to a step of 25 %.
    void SetBrightnessRange(int maximum, int minimum, int step, int value);
    // The device value of the current percent.
    int GetBrightnessDeviceValue() const;

    // Rebuilds the TV-screen list from the monitors; touchDisplayNames are the
    // display names of the touch devices. A null array changes nothing.
    void SetTvScreens(const CStringArray* touchDisplayNames);
    void SetTvScreens(const CStringArray* touchDisplayNames, const std::vector<TvMonitorInfo>& monitors);
    // Marks the non-touch screen of that name as chosen and clears the others; TRUE
    // when one matched. Touch-monitor records keep their flag.
    BOOL SelectTvScreen(LPCWSTR deviceName);
    // The chosen screen's rectangle; the empty rectangle when none is chosen.
    RECT GetTvScreenRect() const;
    int CountFreeTvScreens() const;

    CStringArray m_strLanguageNames;
    CStringArray m_strLanguageCountries;
    int m_nLanguageIndex = -1;
    CStringArray m_strFontNames;
    CString m_strFontName;
    BOOL m_bWirelessFeatureSupported = FALSE;
    int m_nBatteryPercent = 0;
    BOOL m_bBrightnessSupported = TRUE;
    int m_nBrightnessPercent = 100;
    int m_nBrightnessMin = 0;
    int m_nBrightnessMax = 1;
    int m_nBrightnessStep = 1;
    int m_nQuickLaunchAutoRun = 2;
    int m_nFocusReturnDelay = 0;  // ms
    CList<CTvScreen> m_TvScreens;
    BOOL m_bNoFreeTvScreen = FALSE;
};
