// CWheelDigitDisplay: the rolling digits inside a wheel of a numeric item kind (1 to 7,
// 13, 14): a number flip the wheel owns as a child, on a row of cell backgrounds the
// wheel draws, with a decimal point for some kinds, a clock with two colons, and a
// placeholder at one end of the range.
//
// The wheel calls everything here on its user-interface thread: the flip's digits
// animate on window timers of that thread.
#pragma once

#include <windows.h>

#include <memory>

#include "imagecache/ImageCache.h"
#include "imagecontrols/WndlessNumFlipCtrl.h"
#include "wheeldigits/WheelDigitLayout.h"
#include "windowless/WindowlessControlFUI.h"
#include "windowless/WindowlessControlFocusManager.h"

class CWheelDigitDisplay {
public:
    static const int kNumberFlipId = 1000;

    CWheelDigitDisplay() = default;
    ~CWheelDigitDisplay() { DeleteNumberFlip(); }
    CWheelDigitDisplay(const CWheelDigitDisplay&) = delete;
    CWheelDigitDisplay& operator=(const CWheelDigitDisplay&) = delete;

    // Lays the digits out for the kind in the wheel and makes (or keeps) the number
    // flip; a flip made for another number of digits is made again.
    void Layout(CWindowlessControlFUI* wheel, IGuiObjectHost* guiHost, void* hostContext, int hostLayer, int kind,
                int form, BOOL alternateImages);
    // Shows the value: the placeholder at the edge the edge mode names (kinds 1 to 6),
    // a clock (kind 7), a signed number (13) or a number with its unit (14).
    void Update(int kind, int value, int minimum, int maximum, int edgeMode, BOOL postRedraw, BOOL force);
    // Cells, the flip (unless a compositor draws it) and the separator or colons.
    void Draw(CDC* dc, POINT o, int kind, int value, int minimum, int maximum, int edgeMode, BOOL guiHostAttached,
              CImageCache* images, double imageScaleX, double imageScaleY, BOOL alternateImages);
    // The flip goes (a host changing the item kind lays the wheel out again after).
    void DeleteNumberFlip();

    CWndlessNumFlipCtrl* GetNumberFlip() const { return m_flip.get(); }
    const WheelDigitLayout& GetLayout() const { return m_layout; }
    // Whether the value stands at the edge the edge mode marks with the placeholder.
    static bool AtEdge(int value, int minimum, int maximum, int edgeMode) {
        return (edgeMode == 1 && value == minimum) || (edgeMode == 2 && value == maximum);
    }

private:
    WheelDigitLayout m_layout;
    std::unique_ptr<CWndlessNumFlipCtrl> m_flip;
    CWindowlessControlFocusManager m_focusManager;  // keeps the digits off the host's manager
};
