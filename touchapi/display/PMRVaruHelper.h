// CPMRVaruHelper: the touch library's binding to the display control library. It
// initialises the library with the product ids of the display adapters found beside
// the touch controllers, keeps the library's display list, and passes the library's
// notifications on to its owner (the library object's window).
//
// A hidden message-only window ("CPMRVaruHelper"): the display control library's
// pump thread posts its notifications there, and the binding re-posts them to the
// owner, so that everything is handled on the touch library's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "VaruApi.h"
#include "classlib/Window.h"
#include "displayctl/PalmoraVaru.h"

class CPMRVaruHelper final : public CWnd {
public:
    // The display control library's notify message to the binding's window.
    static constexpr UINT WM_PMR_VARU_MSG = 0x8933;
    // wParam of the owner message: the list must be read again (lParam = the binding's
    // window, so that an older binding's word is not taken for this one's); a
    // display's property changed (lParam = its display id).
    enum : WPARAM { enVaruHelperListChanged = 101, enVaruHelperRawPropChanged = 102 };
    // Set in each product id handed to the display control library.
    static constexpr DWORD kProductIdFlag = 0x1000000;

    // api null: no display control library (every operation then does nothing).
    CPMRVaruHelper(std::unique_ptr<IVaruApi> api, HWND owner, UINT ownerMessage);
    // Gives the display records back, uninitialises the library, lets it go.
    ~CPMRVaruHelper() override;

    // Makes the window and initialises the library for the adapters with these
    // product ids. False when the window could not be made (nothing is initialised).
    bool Create(const std::vector<USHORT>& productIds);

    // The library is there.
    bool IsAvailable() const { return m_api && m_api->IsAvailable(); }
    // The library was initialised, so it announces its displays to this binding.
    bool AnnouncesDisplays() const { return m_initialised; }

    // Reads the display list again; returns the number of displays.
    int ReadList();
    int LastCount() const { return m_lastCount; }
    // The displays of the last read, in the library's order.
    std::vector<const PMR_VARU_DEVICE*> Displays() const;
    // The first display whose device string contains text, ignoring case; an empty
    // text finds nothing.
    const PMR_VARU_DEVICE* FindByAdapterText(const CString& text) const;
    const PMR_VARU_DEVICE* FindById(int displayId) const;

    // Turns the display found by adapterText upside down (rotation 1 <-> 3; any
    // other rotation becomes 1). Nothing without such a display.
    void ToggleFlip(const CString& adapterText);

    // The library's operations; null when there is no library.
    IVaruApi* Api() const { return IsAvailable() ? m_api.get() : nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReleaseList();

    std::unique_ptr<IVaruApi> m_api;
    HWND m_owner;
    UINT m_ownerMessage;
    CPtrList m_list;  // records owned by the display control library
    int m_lastCount = 0;
    bool m_initialised = false;
};
