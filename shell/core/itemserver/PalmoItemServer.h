// IPalmoItemServer: what the main dialog (and the remote-control page, which
// forwards to it) offers items and detail views: its command dispatcher, the current
// language's texts, the UI scale, a few drawing services and a registry of detail
// views by identifier. Items never call the main dialog directly.
//
// The operations keep their fixed slot order. Most are reserved: no caller gives
// them an effect, and every server of this program keeps the do-nothing defaults of
// CPalmoItemServerBase for them.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "classlib/String.h"
#include "itemserver/PalmoItemIds.h"

class IPalmoItemDetail;

class IPalmoItemServer : public IUnknown {
public:
    // A detail view asks to be closed: the owner closes the open view and hides its
    // page. withItem: the sender goes along with the request.
    virtual BOOL STDMETHODCALLTYPE CloseDetailView(IUnknown* sender, LPCWSTR text, BOOL withItem, INT_PTR reserved1, INT_PTR reserved2) = 0;
    virtual void STDMETHODCALLTYPE Reserved4() = 0;
    virtual void STDMETHODCALLTYPE Reserved5(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved6(INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved7(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved8(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved9() = 0;
    virtual void STDMETHODCALLTYPE Reserved10() = 0;
    virtual void STDMETHODCALLTYPE Reserved11(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved12(INT_PTR, INT_PTR) = 0;
    // Keeps the view under its identifier (reference added); the first view
    // registered under an identifier stays.
    virtual void STDMETHODCALLTYPE RegisterDetailView(REFGUID viewId, IPalmoItemDetail* view) = 0;
    // The view registered under the identifier, reference added; FALSE and null when none.
    virtual BOOL STDMETHODCALLTYPE GetDetailView(REFGUID viewId, IPalmoItemDetail** view) = 0;
    virtual bool STDMETHODCALLTYPE Reserved15() = 0;
    // The host a detail view would be drawn into; no server of this program has one.
    virtual int STDMETHODCALLTYPE GetCompositingHost(IUnknown* view, void** host) = 0;
    virtual bool STDMETHODCALLTYPE Reserved17(INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved18(INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved19(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved20() = 0;
    virtual bool STDMETHODCALLTYPE Reserved21(INT_PTR, INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved22(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved23(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved24(INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved25() = 0;
    virtual int STDMETHODCALLTYPE Reserved26(INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved27() = 0;
    virtual int STDMETHODCALLTYPE Reserved28(INT_PTR) = 0;
    // Monitor height / 600, or / 1080 when large; 1.0 when unknown.
    virtual double STDMETHODCALLTYPE GetUiScale(bool large) = 0;
    virtual int STDMETHODCALLTYPE Reserved30() = 0;
    virtual void STDMETHODCALLTYPE Reserved31(INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved32(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved33(INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved34(INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    // Text of the current language; valid while the language set stays loaded.
    virtual LPCWSTR STDMETHODCALLTYPE GetLanguageString(int id) = 0;
    // Draws the image cache's picture of that id at width x height at the DC's origin.
    virtual bool STDMETHODCALLTYPE DrawImage(int imageId, HDC dc, int width, int height, int variant) = 0;
    // Draws the flag picture of a two-letter country code into (0, 0, width, height).
    virtual bool STDMETHODCALLTYPE DrawFlagImage(LPCWSTR countryCode, HDC dc, int width, int height) = 0;
    // Draws the text in white with a dark outline.
    virtual bool STDMETHODCALLTYPE DrawOutlineText(LPCWSTR text, HDC dc, int width, int height) = 0;
    virtual void STDMETHODCALLTYPE Reserved39(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved40(INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved41(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved42(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved43() = 0;
    virtual bool STDMETHODCALLTYPE Reserved44() = 0;
    virtual int STDMETHODCALLTYPE Reserved45() = 0;
    virtual int STDMETHODCALLTYPE Reserved46(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved47() = 0;
    virtual void STDMETHODCALLTYPE Reserved48(INT_PTR, INT_PTR) = 0;
    // LCID of the current language; 0 when unknown.
    virtual LCID STDMETHODCALLTYPE GetLanguageId() = 0;
    virtual void STDMETHODCALLTYPE Reserved50(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved51() = 0;
    virtual void STDMETHODCALLTYPE Reserved52(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved53(INT_PTR, INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved54() = 0;
    virtual void STDMETHODCALLTYPE Reserved55(INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved56() = 0;
    virtual void STDMETHODCALLTYPE Reserved57(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved58() = 0;
    virtual void STDMETHODCALLTYPE Reserved59(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved60(INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved61() = 0;
    virtual int STDMETHODCALLTYPE Reserved62() = 0;
    virtual bool STDMETHODCALLTYPE Reserved63(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved64(INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved65() = 0;
    virtual void STDMETHODCALLTYPE Reserved66(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved67(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved68(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved69(INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved70(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved71(INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved72(INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved73() = 0;
    virtual void STDMETHODCALLTYPE Reserved74(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved75(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual void STDMETHODCALLTYPE Reserved76(INT_PTR, INT_PTR) = 0;
    virtual bool STDMETHODCALLTYPE Reserved77() = 0;
    virtual int STDMETHODCALLTYPE Reserved78(INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved79(INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved80(INT_PTR, INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved81(INT_PTR, INT_PTR, INT_PTR) = 0;
    virtual int STDMETHODCALLTYPE Reserved82(INT_PTR, INT_PTR, INT_PTR) = 0;
    // Reserved: empties the caller's text.
    virtual void STDMETHODCALLTYPE GetReservedText(CString* text, INT_PTR a1, INT_PTR a2, INT_PTR a3) = 0;
    virtual int STDMETHODCALLTYPE Reserved84(INT_PTR, INT_PTR, INT_PTR) = 0;
    // Every action of an item or page: message in WM_APP+1002..+1025 (ItemCommands.h),
    // posted or sent to the owner or handled by it at once.
    virtual int STDMETHODCALLTYPE SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam, bool post) = 0;
    virtual void STDMETHODCALLTYPE Reserved86(INT_PTR, INT_PTR) = 0;
};

// The do-nothing server: every operation does nothing and gives its default (FALSE,
// 0, 1.0, null). Its reference count is informational: it lives as a member base of
// its owner and Release never deletes it.
class CPalmoItemServerBase : public IPalmoItemServer {
public:
    CPalmoItemServerBase() = default;
    virtual ~CPalmoItemServerBase() = default;
    CPalmoItemServerBase(const CPalmoItemServerBase&) = delete;
    CPalmoItemServerBase& operator=(const CPalmoItemServerBase&) = delete;

    // IPalmoItemServer and IUnknown give this interface with a reference added.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // Counts down, never below 0, and never deletes.
    ULONG STDMETHODCALLTYPE Release() override;
    LONG GetServerRefCount() const { return m_cRef; }

    BOOL STDMETHODCALLTYPE CloseDetailView(IUnknown*, LPCWSTR, BOOL, INT_PTR, INT_PTR) override { return FALSE; }
    void STDMETHODCALLTYPE Reserved4() override {}
    void STDMETHODCALLTYPE Reserved5(INT_PTR) override {}
    bool STDMETHODCALLTYPE Reserved6(INT_PTR, INT_PTR) override { return false; }
    void STDMETHODCALLTYPE Reserved7(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved8(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved9() override {}
    void STDMETHODCALLTYPE Reserved10() override {}
    void STDMETHODCALLTYPE Reserved11(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved12(INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE RegisterDetailView(REFGUID, IPalmoItemDetail*) override {}
    BOOL STDMETHODCALLTYPE GetDetailView(REFGUID, IPalmoItemDetail** view) override { if (view) *view = nullptr; return FALSE; }
    bool STDMETHODCALLTYPE Reserved15() override { return false; }
    int STDMETHODCALLTYPE GetCompositingHost(IUnknown*, void** host) override { if (host) *host = nullptr; return 0; }
    bool STDMETHODCALLTYPE Reserved17(INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved18(INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved19(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return false; }
    void STDMETHODCALLTYPE Reserved20() override {}
    bool STDMETHODCALLTYPE Reserved21(INT_PTR, INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved22(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return false; }
    int STDMETHODCALLTYPE Reserved23(INT_PTR) override { return 0; }
    bool STDMETHODCALLTYPE Reserved24(INT_PTR, INT_PTR, INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved25() override { return false; }
    int STDMETHODCALLTYPE Reserved26(INT_PTR) override { return 0; }
    int STDMETHODCALLTYPE Reserved27() override { return 0; }
    int STDMETHODCALLTYPE Reserved28(INT_PTR) override { return -1; }
    double STDMETHODCALLTYPE GetUiScale(bool) override { return 1.0; }
    int STDMETHODCALLTYPE Reserved30() override { return 0; }
    void STDMETHODCALLTYPE Reserved31(INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved32(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved33(INT_PTR, INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved34(INT_PTR, INT_PTR, INT_PTR, INT_PTR) override {}
    LPCWSTR STDMETHODCALLTYPE GetLanguageString(int) override { return nullptr; }
    bool STDMETHODCALLTYPE DrawImage(int, HDC, int, int, int) override { return false; }
    bool STDMETHODCALLTYPE DrawFlagImage(LPCWSTR, HDC, int, int) override { return false; }
    bool STDMETHODCALLTYPE DrawOutlineText(LPCWSTR, HDC, int, int) override { return false; }
    void STDMETHODCALLTYPE Reserved39(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved40(INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved41(INT_PTR) override {}
    bool STDMETHODCALLTYPE Reserved42(INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved43() override { return false; }
    bool STDMETHODCALLTYPE Reserved44() override { return false; }
    int STDMETHODCALLTYPE Reserved45() override { return 0; }
    int STDMETHODCALLTYPE Reserved46(INT_PTR) override { return -1; }
    bool STDMETHODCALLTYPE Reserved47() override { return false; }
    void STDMETHODCALLTYPE Reserved48(INT_PTR, INT_PTR) override {}
    LCID STDMETHODCALLTYPE GetLanguageId() override { return 0; }
    void STDMETHODCALLTYPE Reserved50(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved51() override {}
    void STDMETHODCALLTYPE Reserved52(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved53(INT_PTR, INT_PTR) override {}
    int STDMETHODCALLTYPE Reserved54() override { return 0; }
    void STDMETHODCALLTYPE Reserved55(INT_PTR, INT_PTR, INT_PTR) override {}
    int STDMETHODCALLTYPE Reserved56() override { return 0; }
    void STDMETHODCALLTYPE Reserved57(INT_PTR) override {}
    bool STDMETHODCALLTYPE Reserved58() override { return false; }
    void STDMETHODCALLTYPE Reserved59(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved60(INT_PTR) override {}
    int STDMETHODCALLTYPE Reserved61() override { return 0; }
    int STDMETHODCALLTYPE Reserved62() override { return 0; }
    bool STDMETHODCALLTYPE Reserved63(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved64(INT_PTR) override { return false; }
    bool STDMETHODCALLTYPE Reserved65() override { return false; }
    void STDMETHODCALLTYPE Reserved66(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved67(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved68(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved69(INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved70(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved71(INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved72(INT_PTR) override {}
    int STDMETHODCALLTYPE Reserved73() override { return 0; }
    void STDMETHODCALLTYPE Reserved74(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved75(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) override {}
    void STDMETHODCALLTYPE Reserved76(INT_PTR, INT_PTR) override {}
    bool STDMETHODCALLTYPE Reserved77() override { return false; }
    int STDMETHODCALLTYPE Reserved78(INT_PTR) override { return 0; }
    int STDMETHODCALLTYPE Reserved79(INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return 0; }
    int STDMETHODCALLTYPE Reserved80(INT_PTR, INT_PTR, INT_PTR, INT_PTR) override { return 0; }
    int STDMETHODCALLTYPE Reserved81(INT_PTR, INT_PTR, INT_PTR) override { return 0; }
    int STDMETHODCALLTYPE Reserved82(INT_PTR, INT_PTR, INT_PTR) override { return 0; }
    void STDMETHODCALLTYPE GetReservedText(CString* text, INT_PTR, INT_PTR, INT_PTR) override { if (text) text->Empty(); }
    int STDMETHODCALLTYPE Reserved84(INT_PTR, INT_PTR, INT_PTR) override { return 0; }
    int STDMETHODCALLTYPE SendCommand(IUnknown*, UINT, WPARAM, LPARAM, bool) override { return 0; }
    void STDMETHODCALLTYPE Reserved86(INT_PTR, INT_PTR) override {}

private:
    volatile LONG m_cRef = 0;
};
