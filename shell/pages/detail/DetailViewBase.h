// CDetailViewBase: a full-page child window of the main dialog that an item opens
// instead of a bar (the touch calibration is one). It is a counted COM-style object
// with two faces: IPalmoItemDetail (what the main dialog and items call) and
// IGuiObject (how a compositing host would draw it). Both faces share one count; the
// last Release deletes the object and its window.
#pragma once

#include <windows.h>

#include "classlib/Collections.h"
#include "classlib/Window.h"
#include "comobj/QvUnknown.h"
#include "itemserver/PalmoItemClient.h"
#include "itemserver/PalmoItemDetail.h"
#include "itemserver/PalmoItemServer.h"
#include "layereddlg/GuiObject.h"

class CDetailViewBase : public CWnd, public CQvUnknown, public IPalmoItemDetail, public IGuiObject {
public:
    // The server is counted by the view.
    explicit CDetailViewBase(IPalmoItemServer* server);
    ~CDetailViewBase() override;

    QV_DECLARE_IUNKNOWN
    // IPalmoItemDetail, IGuiObject and IUnknown.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // IPalmoItemDetail
    HWND STDMETHODCALLTYPE Open(HWND parent, int width, int height, IPalmoItemClient* item) override;
    void STDMETHODCALLTYPE Close(int flag) override;
    bool STDMETHODCALLTYPE GetItem(IPalmoItemClient** out) override;
    void STDMETHODCALLTYPE SetItem(IPalmoItemClient* item) override;
    bool STDMETHODCALLTYPE IsModal(int) override { return false; }
    HWND STDMETHODCALLTYPE GetHwnd() override { return m_hWnd; }
    bool STDMETHODCALLTYPE IsBusy() override { return false; }
    void STDMETHODCALLTYPE OnTouch(int, int, int, int, int, int, double, double) override {}
    void STDMETHODCALLTYPE Activate() override { m_bActive = 1; }
    void STDMETHODCALLTYPE Deactivate() override { m_bActive = 0; }
    void STDMETHODCALLTYPE DetachHost() override { m_bHostless = 1; }
    COLORREF STDMETHODCALLTYPE GetTextColor(COLORREF background) override;
    void STDMETHODCALLTYPE SetActive(BYTE active) override { m_bActive = active; }
    void STDMETHODCALLTYPE SetUserData(int data) override { m_nUserData = data; }

    // IGuiObject: the base draws nothing.
    BOOL STDMETHODCALLTYPE Draw(IGuiDrawTarget*) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved4(WPARAM, LPARAM) override { return 0; }

    // Repaints the window and, with a host, asks the host to draw the view again.
    void RequestRedraw();

    BYTE IsActive() const { return m_bActive; }
    int GetAncestorCount() const { return static_cast<int>(m_ancestors.GetCount()); }
    IPalmoItemServer* GetServer() const { return m_pServer; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ClearAncestors();

    IPalmoItemServer* m_pServer;
    IPalmoItemClient* m_pItem = nullptr;
    CList<IPalmoItemClient*, IPalmoItemClient*> m_ancestors;
    IGuiObjectHost* m_pHost = nullptr;  // not counted
    int m_bHostless = 0;
    BYTE m_bActive = 0;
    int m_nUserData = 0;
};
