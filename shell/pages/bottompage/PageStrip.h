// What the pages that sit at the bottom of the touch monitor (the touch pad and the
// remote control) share without a window: design rectangles scaled to the UI, and the
// actions of their drag strip and page tabs.
#pragma once

#include <windows.h>

// A design value times the UI scale, rounded to nearest (halves up, negatives too).
int ScaleDesignValue(double value, double scale);
RECT ScaleDesignRect(int left, int top, int right, int bottom, double scale);

class IPageStripActions {
public:
    // Moving the page by its drag strip; touches in layer coordinates.
    virtual void BeginDrag(POINT touch) = 0;
    virtual void DragTo(POINT touch) = 0;
    virtual void EndDrag() = 0;
    // Asks the main dialog for another page (a WM_INT_LAUNCH_MENU menu id).
    virtual void OpenPage(int menuId) = 0;
    virtual void Redraw() = 0;

protected:
    ~IPageStripActions() = default;
};
