// CLayerWheelSetting2: a page built around the toolkit's wheel, with a speed slider
// and a tab button, that edits the value a WHEEL_DESCRIPTOR describes. The main
// dialog opens it as a gauge (type 20, 0..100): the battery level for the battery
// entry, kept up to date through SetRange, or 0 for the other gauge entry. A gauge's
// controls take no touches; the release of any touch asks the owner to close it.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "comobj/SettingEvents.h"
#include "layers/LayerBaseSetting.h"
#include "wheelsetting/WheelDescriptor.h"
#include "wheelsetting/WheelSettingLayout.h"
#include "windowless/WindowlessControlFocusManager.h"

class CWndlessWheelCtrl;
class CWndlessSlideCtrl;
class CWndlessSmallBtnCtrl;

// The message the page's controls post when their look changed.
constexpr UINT WM_WHEEL_PAGE_CHANGED = 0x948C;

class CLayerWheelSetting2 : public CLayerBaseSetting {
public:
    static constexpr int kWheelId = 0x1105;
    static constexpr int kSliderId = 0x1106;
    static constexpr int kFirstTabId = 0x1109;
    static constexpr int kTabImageId = 10654;
    static constexpr UINT_PTR kRedrawTimer = 100;
    static constexpr UINT_PTR kKeyRepeatTimer = 101;
    static constexpr UINT_PTR kSpareTimer = 102;
    // The speed the page uses, as it keeps no speed setting of its own.
    static constexpr double kDefaultSpeed = 4.5;
    // The knob angle of a value given by the page (12 o'clock).
    static constexpr double kValueAngle = 270.0;

    // captions: copied when it holds exactly one text.
    CLayerWheelSetting2(const RECT& layerRect, IValueSettingChangeEvent* sink, const WHEEL_DESCRIPTOR& descriptor,
                        const CStringArray* captions, CWnd* parent, int pageId);
    ~CLayerWheelSetting2() override;

    // Range 0..maximum in steps of 1 and the value clamped into it.
    void SetRange(int maximum, int value);
    // The value clamped into the current range.
    void SetValue(int value);

    BOOL OnInitDialog() override;
    void DrawContent(CDC* pDC) override;
    BOOL DestroyWindow() override;
    void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) override;
    void EnableKeyInput(int on) override;
    int OnKeyInput(int key, int state) override;

    int GetValue() const { return m_descriptor.value; }
    int GetMinimum() const { return m_nMinimum; }
    int GetMaximum() const { return m_nMaximum; }
    int GetTabIndex() const { return m_nTabIndex; }
    int GetPageId() const { return m_nPageId; }
    double GetSpeed() const { return m_dSpeed; }
    const WHEEL_DESCRIPTOR& GetDescriptor() const { return m_descriptor; }
    const WheelSettingLayout& GetLayout() const { return m_layout; }
    CWndlessWheelCtrl* GetWheel() const { return m_pWheel.get(); }
    CWndlessSlideCtrl* GetSlider() const { return m_pSlider.get(); }
    CWndlessSmallBtnCtrl* GetTab(int i) const { return m_pTabs[i & 3].get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    void ApplyDescriptor(const WHEEL_DESCRIPTOR& descriptor, int tabIndex);
    void RefreshControls();
    void CreateControls();
    void DestroyControls();
    bool IsGauge() const { return m_nType == kWheelTypeGauge; }
    bool HasHost() const { return m_pGuiHost != nullptr; }
    void RequestClose();
    void OnWheelNotify(int code, LPARAM lParam);
    void OnWheelTapped();
    void OnTabClicked(int tab);
    // What a sink answered: its descriptor read, then both blocks freed.
    static bool ReadSinkDescriptor(void* descriptor, WHEEL_DESCRIPTOR* out);
    static void FreeSinkBlocks(void* descriptor, void* block);

    IValueSettingChangeEvent* m_pSink;
    int m_nPageId;
    int m_nTabIndex = -1;
    int m_nTabCount = 1;
    CStringArray m_captions;
    WHEEL_DESCRIPTOR m_descriptor = {};
    int m_nType = 0;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
    int m_nStep = 1;
    double m_dSpeed = kDefaultSpeed;
    int m_nItemKind = 0;
    WHEEL_CHOICE m_choice = {};
    bool m_bRedrawNeeded = false;
    WheelSettingLayout m_layout = {};

    CWindowlessControlFocusManager m_focus;
    std::unique_ptr<CWndlessWheelCtrl> m_pWheel;
    std::unique_ptr<CWndlessSlideCtrl> m_pSlider;
    std::unique_ptr<CWndlessSmallBtnCtrl> m_pTabs[4];
};
