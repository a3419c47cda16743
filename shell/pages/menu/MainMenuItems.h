// The main menu the floating main-menu bar shows (CPalmoItemMainMenu, its nine
// top-level entries) and the settings entry (CPalmoItemTdSetting) with its settings
// and their choices. Choosing sends one command to the main dialog.
#pragma once

#include <windows.h>

#include "items/BarUiItem.h"
#include "items/PalmoItemBase.h"

class CTdSetting;

// Setting types of CPalmoItemTdSetting.
enum SettingType : int {
    kSettingRoot = 0,
    kSettingCalibration = 1,
    kSettingMouseMode = 2,
    kSettingDisplay = 3,
    kSettingLanguage = 4,
    kSettingWireless = 5,
    kSettingInformation = 6,
    kSettingQuickLaunchAutoRun = 7,
    kSettingFocusReturn = 8,
    kSettingBrightness = 9,
    kSettingFont = 10,
};

class CPalmoItemMainMenu : public CPalmoItemContainBase {
public:
    // Builds the entries at once; settings from the process-wide store when none is given.
    explicit CPalmoItemMainMenu(IPalmoItemServer* server, CTdSetting* settings = nullptr);

    int STDMETHODCALLTYPE PopulateChildren(int rebuild) override;
    bool STDMETHODCALLTYPE IsActionEntry() override { return false; }
    LPCWSTR STDMETHODCALLTYPE GetCaption() override;

private:
    CTdSetting* m_pSettings;
};

class CPalmoItemTdSetting : public CPalmoItemBarUi {
public:
    CPalmoItemTdSetting(int itemId, int level, LPCWSTR caption, int imageId, int index, int settingType,
                        IPalmoItemServer* server, CTdSetting* settings = nullptr);

    int STDMETHODCALLTYPE PopulateChildren(int rebuild) override;
    bool STDMETHODCALLTYPE IsRootEntry() override { return m_nLevel == 0; }
    bool STDMETHODCALLTYPE IsActionEntry() override;
    LPCWSTR STDMETHODCALLTYPE GetCaption() override;
    int STDMETHODCALLTYPE DrawImage(HDC dc, int width, int height, int variant) override;
    bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler* control) override;
    void STDMETHODCALLTYPE DetachView() override {}
    bool STDMETHODCALLTYPE DrawItemImage(HDC dc, int width, int height) override;
    bool STDMETHODCALLTYPE OnActivate(IUnknown** released, int* result) override;
    void STDMETHODCALLTYPE DrawOverlay(HDC dc, int size, int reserved) override;
    bool STDMETHODCALLTYPE HasOverlay() override;

    int GetSettingType() const { return m_nSettingType; }

    // Position of a focus-return time in the choice list (0 for times not offered).
    static int FocusReturnPosition(int ms);
    // Position of a brightness level in the 0/25/50/75/100 list.
    static int BrightnessPosition(int percent);
    // The installed font families, "aharoni" left out.
    static void ListFontFamilies(CStringArray* names);
    // The battery gauge's pieces for a size and a percent.
    struct GaugeLayout {
        int margin, length, filled, segment;
    };
    static GaugeLayout Gauge(int size, int percent);

private:
    int MouseMode();
    CPalmoItemTdSetting* AddChoice(LPCWSTR caption, int imageId, INT_PTR value, BYTE state = 0);
    void BuildSettings();
    void BuildChoices();
    bool IsBatteryChoice() const { return m_nSettingType == kSettingWireless && m_nLevel == 1; }
    void SendChoice(UINT message, WPARAM wParam);

    int m_nSettingType;
    CTdSetting* m_pSettings;
    // A display choice's screen, by name: the screen list is rebuilt (and its records
    // freed) at every display change, while a choice may stay open across one.
    CString m_strDisplayName;
};
