// CWndlessWheelCtrl: a round dial the user turns with a circular touch gesture to pick
// a value. The ring form fills a coloured arc clockwise from 12 o'clock; the dial form
// shows a background chosen by the selected caption, reveals a coloured picture through
// a pie that grows with the value and carries up to four captions around the dial.
// Inside the dial it shows digits, a clock, two scrolling item pictures or one fixed
// picture, by item kind. A tap on the hub is reported separately.
//
// Touches only record the point; the 30 ms tracking tick (StartInertia) works the value
// out on winmm's thread. Whatever has to talk to the host synchronously (the item
// queries, rebuilding what the dial shows) is handed to the user-interface thread
// through a message-only window, so the tick never waits for that thread and the
// thread may stop the timer at any moment without a deadlock.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Window.h"
#include "fontcache/FontCache.h"
#include "wheel/WheelGeometry.h"
#include "wheel/WheelMessages.h"
#include "wheel/WheelTurn.h"
#include "wheeldigits/WheelDigitDisplay.h"
#include "wheelpictures/WheelItemPictures.h"
#include "windowless/WindowlessControlFUI.h"

class CWndlessWheelCtrl : public CWindowlessControlFUI {
public:
    static const int kTimerId = 8258;

    // form: kWheelRingForm or kWheelDialForm; itemKind 1..15; notifyMessage 0 for none.
    CWndlessWheelCtrl(int form, int itemKind, BOOL alternateImageSet, UINT notifyMessage);
    ~CWndlessWheelCtrl() override;

    // Starts (or restarts) the tracking tick and forgets any touch in progress.
    void StartInertia();
    // sweep: turns of the dial for the whole range per divisor; step: the value moves in
    // whole steps; a divisor of 0 keeps the last one.
    void SetRange(double sweep, int step, int minimum, int divisor, int maximum);
    // The value, and the knob at the angle in degrees (270 is 12 o'clock).
    void SetValue(double degrees, int value);
    void SetSelectedIndex(int index);
    void SetCaptions(int count, const CStringArray& captions);
    // Drops every cached item picture; colour of the thickness discs from now on.
    void ClearItems(COLORREF colour);
    // Brings what the dial shows up to the value; force renews it all.
    void SetItems(BOOL force);
    // Another item kind: the digit display is made again for it and the wheel laid out.
    void SetItemKind(int kind);
    // A touch in host-window coordinates; TRUE when the wheel takes it.
    BOOL OnTouch(int x, int y, BOOL release);

    void UpdateLayout() override;
    using CWindowlessControlFUI::Draw;
    void Draw(CDC* pDC, const RECT* clip, const POINT* origin) override;

    int GetValue() const;
    double GetKnobAngle() const;
    int GetDragState() const;
    int GetSelectedIndex() const { return m_nSelected; }
    int GetCaptionCount() const { return m_nCaptionCount; }
    POINT GetTouchCentre() const;
    const WheelLayout& GetLayout() const { return m_layout; }
    float GetCompressFactor(int i) const { return m_compress[i & 3]; }
    const RECT& GetCaptionRect() const { return m_captionRect; }
    const CWheelItemPictures& GetPictures() const { return m_pictures; }
    const CWheelDigitDisplay& GetDigits() const { return m_digits; }
    int GetForm() const { return m_nForm; }

    // Written by hosts: a host that changes the kind lays the wheel out again.
    int m_nItemKind;
    int m_nEdgeMode = 0;     // placeholder at the minimum (1) or the maximum (2)
    int m_nFixedImage = 0;   // the picture of the fixed-image kind

protected:
    void OnMmTimer(int id) override;

private:
    class CRelayWnd : public CWnd {
    public:
        explicit CRelayWnd(CWndlessWheelCtrl* owner) : m_owner(owner) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CWndlessWheelCtrl* m_owner;
    };
    // Posted to the relay window by the tick: the value changed to lParam.
    static const UINT kRelayValueChanged = WM_APP + 1;

    void Notify();
    void PostHost(int code, LPARAM lParam);
    WPARAM NotifyWParam(int code) const { return (static_cast<WPARAM>(code) << 16) | (GetId() & 0xFFFF); }
    // On the user-interface thread, after the tick moved the value.
    void OnValueChangedByTouch(int value);
    void MakePens();
    void DeletePens();
    void LayoutCaptions();
    CGdipImgHelper* Image(int id);
    POINT Origin(const POINT* origin) const;
    void DrawRing(Gdiplus::Graphics& g, POINT o, float fill);
    void DrawPie(Gdiplus::Graphics& g, POINT o, float fill);
    void DrawCaptions(CDC* pDC);
    void DrawInside(CDC* pDC, POINT o, int value, int minimum, int maximum);
    WheelPictureHost PictureHost();

    const int m_nForm;
    const BOOL m_bAlternateImages;
    const UINT m_nNotifyMessage;
    int m_nTimerId = 0;

    // The turn, the touch centre and the radii are shared with the tick.
    mutable CCriticalSection m_stateLock;
    CWheelTurn m_turn;
    POINT m_touchCentre = {0, 0};
    int m_hubRadiusSq = 0;
    int m_outerRadiusSq = 0;

    WheelLayout m_layout = {};
    std::unique_ptr<Gdiplus::Pen> m_pens[6];
    CFontCache* m_pFontCache = nullptr;
    CString m_captions[4];
    int m_nCaptionCount = 1;
    int m_nSelected = 0;
    RECT m_captionRect = {0, 0, 0, 0};
    float m_compress[4] = {1, 1, 1, 1};
    float m_captionMatrix[4][6] = {};
    CWheelItemPictures m_pictures;
    CWheelDigitDisplay m_digits;
    CRelayWnd m_relay;
};
