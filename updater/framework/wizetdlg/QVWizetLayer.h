// CQVWizetLayer: one skinned control's place in its dialog's picture. The control
// stays a real child window (it gets the mouse); the dialog draws it through the
// layer with the layer's scaled rectangle and alpha.
#pragma once

#include <windows.h>

#include "classlib/Gdi.h"
#include "classlib/Window.h"

namespace wizet {

// What a skinned control offers its dialog: drawing itself into the dialog's
// picture, and taking a new zoom (fonts and pictures at the new scale).
class IWizetLayerDrawable {
public:
    virtual void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) = 0;
    virtual void SetZoom(int percent) = 0;

protected:
    ~IWizetLayerDrawable() = default;
};

// Layer kinds: 0..2 buttons, pictures and the banner; 3..4 labels; 5 progress bars.
// A layer of a higher kind is never drawn.
constexpr UINT kLayerKindButton = 1;
constexpr UINT kLayerKindLabel = 3;
constexpr UINT kLayerKindProgress = 5;
constexpr UINT kLayerKindLast = 5;

class CQVWizetLayer {
public:
    // Fills the record, then applies the zoom (which moves the owner). The owner's
    // drawing comes from its IWizetLayerDrawable side; an owner without one is kept
    // but draws nothing.
    CQVWizetLayer* Init(CWnd* owner, int visible, UINT kind, int x, int y, int width, int height, int zoom,
                        BYTE alpha);
    // A new design rectangle, at the record's zoom.
    void SetRect(int x, int y, int width, int height);
    // Scaled rectangle = design rectangle x zoom / 100, rounded; the owner window is
    // moved there and repainted.
    void SetZoom(int zoom);

    bool IsDrawn() const { return m_nVisible != 0 && m_nKind <= kLayerKindLast && m_pDrawable; }
    IWizetLayerDrawable* Drawable() const { return m_pDrawable; }

    CWnd* m_pOwner = nullptr;  // not owned
    int m_nVisible = 0;
    UINT m_nKind = 0;
    int m_x = 0, m_y = 0, m_nWidth = 0, m_nHeight = 0;  // design, at zoom 100
    int m_xScaled = 0, m_yScaled = 0, m_nWidthScaled = 0, m_nHeightScaled = 0;
    int m_nZoom = 100;
    BYTE m_nAlpha = 255;
    BYTE m_nCurAlpha = 255;

private:
    IWizetLayerDrawable* m_pDrawable = nullptr;
};

}  // namespace wizet
