// CWndlessListCtrlItem: a windowless control bound to one item of the item model. It
// talks to the item through IPalmoItemClient, is told by the item (IPalmoItemInfoHandler)
// when the item's picture changed, and has a picture from a file loaded and scaled on
// a background thread (CPictureLoadJob): one loader at a time for the whole program,
// so the page stays responsive. A loader that does not stop at once when asked is
// cut loose and finishes alone. One reference count governs the object; its drawable
// face and its handler face forward to it, and a Release to zero deletes it.
#pragma once

#include <windows.h>

#include <memory>

#include "comobj/QvUnknown.h"
#include "imghelper/GdipImgHelper.h"
#include "itemserver/PalmoItemClient.h"
#include "windowless/WindowlessControlFUI.h"

// Sent (not posted) to the notify window: wParam = the control, lParam 0.
constexpr UINT WM_ITEMCTRL_CHANGED = WM_APP + 8403;

class CPictureLoadJob;

class CWndlessListCtrlItem : public CWindowlessControlFUI, public CQvUnknown, public IPalmoItemInfoHandler {
public:
    explicit CWndlessListCtrlItem(HWND notifyWindow);
    ~CWndlessListCtrlItem() override;

    // The one count of the object, for every face.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Binds the item (reference added; the old one released) after stopping a
    // running loader; TRUE.
    BOOL SetItem(IPalmoItemClient* item, int index);
    IPalmoItemClient* GetItem() const { return m_pItem; }
    int GetItemIndex() const { return m_nItemIndex; }

    // IPalmoItemInfoHandler: the item's picture changed.
    void STDMETHODCALLTYPE OnItemInfo(IPalmoItemClient* item, BOOL hasImageFile, BOOL pictureInIconRect) override;

    virtual void OnItemChanged() {}
    virtual void NotifyHost(int) {}
    virtual void GetContentSize(int* width, int* height, BOOL) {
        if (width) *width = 0;
        if (height) *height = 0;
    }
    // The control's rectangle; FALSE for a null pointer.
    virtual BOOL GetItemRect(RECT* out) {
        if (!out) return FALSE;
        *out = Rect();
        return TRUE;
    }

    BOOL IsLoaderRunning() const;
    // The program-wide gate the loaders take one at a time (an auto-reset event).
    static HANDLE LoaderGate();
    // A loader of this control finished both pictures (called on the loader's thread).
    void OnPicturesLoaded();
    // The picture of the file at exactly (keep aspect: within) width x height, from
    // the image cache or loaded, scaled and stored there; null when it cannot be had.
    static CGdipImgHelper* ScaledPicture(CImageCache* cache, LPCWSTR path, int width, int height, BOOL keepAspect);

    BOOL m_bCurrent = FALSE;
    BOOL m_bHighlight = FALSE;
    BOOL m_bHighlightSuppressed = FALSE;
    UINT m_nNotifyMessage = WM_ITEMCTRL_CHANGED;  // 0: none

protected:
    void StartLoader();
    void StopLoader();
    // Fetches the picture at w x h when it is dirty (from the file, or drawn by the item).
    void FetchPicture(int width, int height);
    // Sends WM_ITEMCTRL_CHANGED when there is no compositor, else invalidates.
    void SendChanged();

    IPalmoItemClient* m_pItem = nullptr;
    int m_nItemIndex = 0;
    BOOL m_bHasImageFile = FALSE;
    BOOL m_bPictureInIconRect = FALSE;
    volatile LONG m_bPictureDirty = FALSE;
    BYTE m_nKeepAspect = 0;
    std::unique_ptr<CGdipImgHelper> m_pPicture;
    HWND m_hNotifyWnd;

private:
    HANDLE m_hLoader = nullptr;
    CPictureLoadJob* m_pLoadJob = nullptr;
};
