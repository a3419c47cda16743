// CLayerRemoteControl: the on-screen remote control, a page of the main dialog with a
// keypad of 40 picture buttons, three page tabs and a drag strip. Most buttons send
// command codes to the maker's remote-control software over its registered message;
// volume up and down and mute act on the system volume. Every half second the page
// publishes the foreground application to the software through the command status
// block and greys out the buttons whose commands that application does not take.
// It is also the item server of the items it would show in bars, forwarding to the
// main dialog.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/String.h"
#include "itemserver/PalmoItemServer.h"
#include "bottompage/LayerBottomPage.h"
#include "rcstatus/RcCommandStatus.h"
#include "remote/RemoteKeypad.h"
#include "remote/RemotePageBars.h"

class CSystemVolumeControl;
class IVolumeDevice;

// Posted to the page by its own touch handling: wParam the button id, lParam 1 press, 0 release.
constexpr UINT WM_INT_RC_BUTTON = WM_APP + 3101;
// An item asks the page to close the foreground application through the software.
constexpr UINT WM_INT_RC_APP_EXIT = WM_APP + 1036;
// Codes of the registered message the page sends to the software.
enum : WPARAM { RCP_HELLO = 0x1000, RCP_KEY_DOWN = 0x2000, RCP_KEY_UP = 0x2001 };

class CLayerRemoteControl : public CLayerBottomPage, public CPalmoItemServerBase, private IRemoteKeypadActions {
public:
    static constexpr int kBackgroundImage = 30140;
    static constexpr int kFirstTabImage = 30288;
    static constexpr UINT_PTR kRedrawTimer = 1000;
    static constexpr UINT_PTR kForegroundTimer = 2000;
    static constexpr UINT_PTR kRepeatTimer = 4000;
    static constexpr int kVolumeStep = 2;

    // volume: the device the volume buttons act on; null opens the system's.
    CLayerRemoteControl(CWnd* parent, const RECT& layerRect, IPalmoItemServer* server, double scale,
                        std::unique_ptr<IVolumeDevice> volume = nullptr);
    ~CLayerRemoteControl() override;

    BOOL OnInitDialog() override;
    void DrawContent(CDC* pDC) override;
    BOOL DestroyWindow() override;
    void OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) override;
    // The values the bars' small indicators show (negative hides one).
    void SetIndicatorValues(int first, int second, int third);
    // The main dialog's monitor layout changed: the page and its bars are placed again.
    void SetLayoutRect(const RECT& layerRect);
    // A bar of the launcher, task or power button is open: it takes the page's touches.
    bool HasOpenBars() const { return m_pBars && m_pBars->HasOpenBar(); }
    CRemotePageBars* GetBars() const { return m_pBars.get(); }

    // IPalmoItemServer: what the items get, mostly the main dialog's answers.
    double STDMETHODCALLTYPE GetUiScale(bool large) override;
    LPCWSTR STDMETHODCALLTYPE GetLanguageString(int id) override;
    bool STDMETHODCALLTYPE DrawImage(int imageId, HDC dc, int width, int height, int variant) override;
    int STDMETHODCALLTYPE SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam,
                                      bool post) override;

    // The foreground check of the half-second timer.
    void CheckForeground();
    // Greys out the buttons the foreground application does not take.
    void RecomputeButtonStates();

    const CRemoteKeypadInput& GetInput() const { return m_input; }
    HWND GetPeer() const { return m_peer.peer; }
    const CString& GetCompanionPath() const { return m_strCompanionPath; }
    bool IsCompanionInFront() const { return m_bCompanionInFront; }
    CRcCommandStatus& GetStatus() { return m_status; }
    CSystemVolumeControl* GetVolume() const { return m_pVolume.get(); }
    int GetIndicatorValue(int i) const { return m_indicators[i % 3]; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    void OnButton(int id, bool pressed);
    void StepVolume(int delta);
    void PostToPeer(WPARAM code, LPARAM lParam) const;
    // The program of the foreground window F (or of its top owner R); empty when none.
    static CString FindForegroundProgram(HWND foreground);

    // IRemoteKeypadActions
    void PostButton(int id, bool pressed) override;
    void BeginDrag(POINT touch) override { BeginStripDrag(touch, m_input.GetLayout().dragStripHeight); }
    void DragTo(POINT touch) override { DragStrip(touch); }
    void EndDrag() override { EndStripDrag(); }
    void OpenPage(int menuId) override;
    void Redraw() override { m_bRedrawPending = true; }

    IPalmoItemServer* m_pServer;
    double m_dScale;
    CString m_strCompanionPath;
    UINT m_nKelvoMessage;
    CRcSoftwareIdentity m_software;
    RcPeer m_peer;
    CRcCommandStatus m_status;
    std::unique_ptr<IVolumeDevice> m_pVolumeDevice;  // until the volume control takes it
    std::unique_ptr<CSystemVolumeControl> m_pVolume;
    CRemoteKeypadInput m_input;
    bool m_bRedrawPending = false;
    UINT_PTR m_nRepeatTimer = 0;
    HWND m_hLastForeground = nullptr;
    bool m_bStatesFresh = false;
    bool m_bCompanionInFront = false;
    int m_indicators[3] = {0, 0, 0};
    std::unique_ptr<CRemotePageBars> m_pBars;
    // Expires with the page: a check that let messages through learns from it that one
    // of them closed the page.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
