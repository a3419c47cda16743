// IPalmoItemDetail: a full-page view an item opens instead of a bar (the touch
// calibration is one). The main dialog registers views with its item server, opens
// them for an item, feeds them touches while they are up and closes them.
//
// The operations keep their fixed slot order; the reserved ones keep the defaults
// given here in every view of this program.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "itemserver/PalmoItemIds.h"

class IPalmoItemClient;

class IPalmoItemDetail : public IUnknown {
public:
    // Creates the view's window as a child of parent at (0, 0, width, height) for
    // the item; null on failure.
    virtual HWND STDMETHODCALLTYPE Open(HWND parent, int width, int height, IPalmoItemClient* item) = 0;
    // Destroys the window and releases the item.
    virtual void STDMETHODCALLTYPE Close(int flag) = 0;
    virtual bool STDMETHODCALLTYPE GetItem(IPalmoItemClient** out) = 0;
    virtual void STDMETHODCALLTYPE SetItem(IPalmoItemClient* item) = 0;
    virtual bool STDMETHODCALLTYPE IsModal(int reserved) = 0;
    virtual HWND STDMETHODCALLTYPE GetHwnd() = 0;
    virtual bool STDMETHODCALLTYPE IsBusy() = 0;
    // A touch while the view is open: phase 0 down, 1 move, 2 up.
    virtual void STDMETHODCALLTYPE OnTouch(int x, int y, int phase, int a, int b, int c, double d, double e) = 0;
    virtual bool STDMETHODCALLTYPE Reserved11(int* out) { if (out) *out = 0; return false; }
    virtual void STDMETHODCALLTYPE Reserved12(INT_PTR) {}
    virtual void STDMETHODCALLTYPE Reserved13() {}
    virtual void STDMETHODCALLTYPE Activate() = 0;
    virtual void STDMETHODCALLTYPE Reserved15() {}
    virtual void STDMETHODCALLTYPE Reserved16() {}
    virtual void STDMETHODCALLTYPE Deactivate() = 0;
    // From now on the view does not talk to a compositing host.
    virtual void STDMETHODCALLTYPE DetachHost() = 0;
    virtual bool STDMETHODCALLTYPE Reserved19() { return true; }
    virtual bool STDMETHODCALLTYPE Reserved20() { return true; }
    virtual bool STDMETHODCALLTYPE Reserved21() { return false; }
    virtual bool STDMETHODCALLTYPE Reserved22(INT_PTR, INT_PTR) { return false; }
    virtual bool STDMETHODCALLTYPE Reserved23() { return false; }
    virtual bool STDMETHODCALLTYPE Reserved24(INT_PTR) { return false; }
    virtual bool STDMETHODCALLTYPE Reserved25(int, int* out, int) { if (out) *out = 0; return false; }
    virtual bool STDMETHODCALLTYPE Reserved26(INT_PTR, INT_PTR) { return false; }
    virtual void STDMETHODCALLTYPE Reserved27(INT_PTR) {}
    virtual int STDMETHODCALLTYPE Reserved28() { return 0; }
    virtual void STDMETHODCALLTYPE Reserved29(INT_PTR, INT_PTR) {}
    virtual void STDMETHODCALLTYPE Reserved30() {}
    virtual void STDMETHODCALLTYPE Reserved31(INT_PTR) {}
    virtual void STDMETHODCALLTYPE Reserved32() {}
    virtual void STDMETHODCALLTYPE Reserved33() {}
    virtual void STDMETHODCALLTYPE Reserved34(INT_PTR) {}
    // White on dark backgrounds, black on light ones.
    virtual COLORREF STDMETHODCALLTYPE GetTextColor(COLORREF background) = 0;
    virtual void STDMETHODCALLTYPE Reserved36() {}
    virtual void STDMETHODCALLTYPE Reserved37() {}
    virtual bool STDMETHODCALLTYPE Reserved38() { return false; }
    virtual int STDMETHODCALLTYPE Reserved39() { return 0; }
    virtual bool STDMETHODCALLTYPE Reserved40(INT_PTR, INT_PTR, INT_PTR) { return false; }
    virtual void STDMETHODCALLTYPE SetActive(BYTE active) = 0;
    virtual void STDMETHODCALLTYPE Reserved42(INT_PTR) {}
    virtual void STDMETHODCALLTYPE SetUserData(int data) = 0;
    virtual void STDMETHODCALLTYPE Reserved44(INT_PTR) {}
    virtual int STDMETHODCALLTYPE Reserved45(INT_PTR, INT_PTR) { return 0; }
};
