// CWindowlessControlFUI: the windowless control every concrete control derives from.
// It adds the scale factors, the process-wide image cache and theme colours, and the
// drawable-object face through which a compositor (none exists in the program) could
// present it; without a compositor everything acts on the host window as in the base.
#pragma once

#include <windows.h>

#include "classlib/Rounding.h"
#include "imagecache/ImageCache.h"
#include "layereddlg/GuiObject.h"
#include "themecolors/ThemeColors.h"
#include "windowless/WindowlessControl.h"

class CWindowlessControlFUI : public CWindowlessControl, public CGuiObjectImpl {
public:
    // Takes the process-wide image cache and theme colours.
    CWindowlessControlFUI();
    ~CWindowlessControlFUI() override;

    // Recomputes every scaled rectangle and drops size-dependent caches.
    virtual void UpdateLayout() {}
    // The compositor's answer when attached, else IsVisible.
    virtual BOOL IsShown();

    // Stores the factors and lays the control out again.
    void SetScale(double layoutScale, double imageScaleX, double imageScaleY);
    // A design-unit length at the layout scale, halves up.
    int Scaled(double designUnits) const { return RoundHalfUp(designUnits * m_dLayoutScale); }
    // The colour of the current theme at the index; white without theme colours.
    COLORREF GetThemeColor(int index) const;

    void AttachGuiHost(IGuiObjectHost* host, void* context, int layer, BYTE flags);
    void RegisterWithHost();

    // With a compositor these go to it.
    BOOL ShowControl(int nCmdShow) override;
    void Invalidate(BOOL bOnlyIfVisible = TRUE) override;
    void InvalidateRect(const RECT* rect, BOOL bOnlyIfVisible = TRUE) override;
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(int width, int height) override;
    void OnMove(int left, int top, int dx, int dy) override;

    // IGuiObject: draws the control into the target's DC at (0, 0), clipped to its size.
    using CWindowlessControl::Draw;
    BOOL STDMETHODCALLTYPE Draw(IGuiDrawTarget* target) override;

    CImageCache* m_pImageCache = nullptr;
    CThemeColors* m_pThemeColors = nullptr;
    double m_dImageScaleX = 1.0;
    double m_dImageScaleY = 1.0;
    double m_dLayoutScale = 1.0;

protected:
    IGuiObjectHost* m_pGuiHost = nullptr;
    void* m_pHostContext = nullptr;
    int m_nHostLayer = 0;
    BYTE m_nHostFlags = 0;
    BYTE m_nHostReserved = 0;  // passed beside the flags, always 0
    BOOL m_bRegistered = FALSE;

private:
    void AddToHost(BOOL update);
};
