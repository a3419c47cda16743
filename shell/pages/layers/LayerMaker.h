// How the main dialog opens and closes its layers (bars, pages, screen numbers):
// the same sequence for every one, so that no layer ever takes mouse input itself
// (touches reach it only through the dialog) and every layer sits above the
// programs on the touch monitor.
#pragma once

#include <windows.h>

class CQVWizetDlg;
class CLayerBaseSetting;
class CWnd;

// Creates a constructed setting layer's window from the layer template with the
// dialog as parent, gives it its layer rectangle again, shows it without activating
// it (bars start hidden: shown false), disables it, makes it top-most and draws it.
// False when the window could not be made; the caller then deletes the layer.
bool OpenLayer(CLayerBaseSetting* layer, CWnd* dialog, const RECT& layerRect, bool shown = true);

// OpenLayer into the dialog's member; a layer whose window could not be made is
// deleted and the member left as it was.
template <class Layer>
bool OpenLayerInto(Layer*& member, Layer* layer, CWnd* dialog, const RECT& layerRect, bool shown = true) {
    if (!OpenLayer(layer, dialog, layerRect, shown)) {
        delete layer;
        return false;
    }
    member = layer;
    return true;
}

// The tail of the same sequence for a layer whose window exists already.
void PresentLayer(CQVWizetDlg* layer, bool shown);

// Destroys the layer's window when it has one, deletes the layer and clears the pointer.
template <class Layer>
void CloseLayer(Layer*& layer) {
    if (!layer) return;
    Layer* closing = layer;
    layer = nullptr;  // handlers that run while the window goes see it gone
    if (closing->m_hWnd) closing->DestroyWindow();
    delete closing;
}

// Hides a layer without touching activation or the z-order.
void HideLayer(CWnd* layer);

// A layer counts as shown when its window is visible.
bool IsLayerShown(const CWnd* layer);
// The layer's window rectangle in the dialog's client coordinates.
RECT LayerRectInDialog(const CWnd* layer, HWND dialog);
