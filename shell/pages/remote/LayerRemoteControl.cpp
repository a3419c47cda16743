/*
 * Runs the on-screen remote control page: touches become button messages, and buttons open bars,
 * change the volume or post key codes to the software's window. Touch handling only posts or marks
 * work; WindowProc and the timers carry it out later on the page's thread. A slower timer finds
 * the foreground program, publishes its path through the status block and greys out buttons from
 * the flags there. That search dispatches messages while it waits, so the page can be re-entered
 * or even destroyed in the middle of a check.
 */
#include "remote/LayerRemoteControl.h"

#include <algorithm>

#include "imagecache/ImageCache.h"
#include "itemserver/ItemCommands.h"
#include "classlib/HandlingWatch.h"
#include "sysutil/DispatchingWait.h"
#include "sysutil/RegistryRead.h"
#include "volume/SystemVolumeControl.h"
#include "winlist/AppWindowList.h"

namespace {

const UINT kRedrawTickMs = 50;
const UINT kForegroundTickMs = 500;
// With a step of 2 per tick, a held volume button moves the level by about 20 points a second.
const UINT kRepeatTickMs = 100;

// The volume context of the page, so the system tells its own changes apart.
const GUID kRemotePageVolumeContext = {0x5d3f2a61, 0x7c4e, 0x4b8a, {0x9e, 0x21, 0x3a, 0x6f, 0x0c, 0x55, 0xd1, 0x84}};

// The page thread keeps dispatching its messages while a worker builds the window list.
struct ProgramSearch {
    // Lives on the stack of FindForegroundProgram. The worker fills in path, and the caller reads
    // it only after waiting for the worker, so no lock is needed.
    HWND foreground;
    HWND topOwner;
    CString path;
};

// Thread routine that stops at the first listed application owning the foreground window, either
// as its main window, through the top owner or among its further windows. Without a match path
// stays empty, which the caller takes as no program found.
DWORD WINAPI SearchPrograms(LPVOID param) {
    auto* search = static_cast<ProgramSearch*>(param);
    EnumAppWindows apps;
    apps.Refresh();
    for (int i = 0; i < apps.GetCount(); ++i) {
        const APPWINDOWENTRY* entry = apps.GetEntry(i);
        bool match = entry->window == search->foreground || entry->window == search->topOwner;
        // The second bound keeps the index inside the fixed array even if windowCount is larger
        // than the array.
        for (DWORD w = 0; !match && w < entry->windowCount && w < APPWINDOWENTRY::kMaxWindows; ++w)
            match = entry->windows[w] == search->foreground;
        if (match) {
            search->path = entry->path;
            break;
        }
    }
    return 0;
}

}  // namespace

CLayerRemoteControl::CLayerRemoteControl(CWnd* parent, const RECT& layerRect, IPalmoItemServer* server, double scale,
                                         std::unique_ptr<IVolumeDevice> volume)
    : CLayerBottomPage(layerRect, parent, kBackgroundImage),
      m_pServer(server),
      m_dScale(scale),
      m_nKelvoMessage(RegisterWindowMessageW(kKelvoMessageName)),
      m_software(CRcSoftwareIdentity::FromRegistry()),
      m_pVolumeDevice(std::move(volume)),
      m_input(LayoutRemoteKeypad(scale)),
      m_pBars(new CRemotePageBars(this, this, scale)) {
    // The reference keeps the server alive until the destructor, which still sends it a command
    // before releasing it.
    if (m_pServer) m_pServer->AddRef();
    const CString folder =
        ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumbra.exe",
                           L"Path");
    // If the entry is missing the result is just "\Lumbra.exe", which equals no full program path,
    // so the companion is then never seen as in front.
    m_strCompanionPath.Format(L"%s\\Lumbra.exe", folder.GetString());
}

CLayerRemoteControl::~CLayerRemoteControl() {
    if (m_pServer) {
        m_pServer->SendCommand(nullptr, WM_INT_SET_RC_WINDOW, 0, 0, false);
        m_pServer->Release();
    }
}

BOOL CLayerRemoteControl::OnInitDialog() {
    CLayerBottomPage::OnInitDialog();
    PlacePage();
    m_status.Create();

    m_pVolume.reset(new CSystemVolumeControl(kRemotePageVolumeContext, m_hWnd));
    m_pVolume->m_strDeviceName.Empty();
    m_pVolume->m_nMixerIndex = 0;
    m_pVolume->m_nControlIndex = 0;
    // The device moves into the volume control here, so m_pVolumeDevice is null from now on.
    if (m_pVolumeDevice) m_pVolume->UseDevice(std::move(m_pVolumeDevice));
    else m_pVolume->Init();

    m_pBars->Create();
    // Set before the broadcast, because OnKelvoMessage puts this handle into its answers. The
    // broadcast is needed since the software's window is not known yet.
    m_peer.own = m_hWnd;
    ::PostMessageW(HWND_BROADCAST, m_nKelvoMessage, RCP_HELLO, reinterpret_cast<LPARAM>(m_hWnd));
    if (m_pServer) m_pServer->SendCommand(nullptr, WM_INT_SET_RC_WINDOW, reinterpret_cast<WPARAM>(m_hWnd), 1, false);
    SetTimer(kRedrawTimer, kRedrawTickMs);
    SetTimer(kForegroundTimer, kForegroundTickMs);
    return TRUE;
}

void CLayerRemoteControl::SetIndicatorValues(int first, int second, int third) {
    m_indicators[0] = first;
    m_indicators[1] = second;
    m_indicators[2] = third;
    m_pBars->SetIndicatorValues(m_indicators);
}

void CLayerRemoteControl::SetLayoutRect(const RECT& layerRect) {
    CLayerBottomPage::SetLayoutRect(layerRect);
    m_pBars->MoveTo(layerRect);
}

// Stops the timers while the window they belong to still exists, then takes down the bars and the
// volume window before the page's own window. The repeat timer may not be running; killing it
// anyway does no harm.
BOOL CLayerRemoteControl::DestroyWindow() {
    if (IsWindow()) {
        KillTimer(kRedrawTimer);
        KillTimer(kForegroundTimer);
        KillTimer(kRepeatTimer);
    }
    m_nRepeatTimer = 0;
    m_pBars->DestroyAll();
    if (m_pVolume) m_pVolume->DestroyWindow();
    return CLayerBottomPage::DestroyWindow();
}

void CLayerRemoteControl::OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) {
    CLayerBottomPage::OnTouch(x, y, phase, gesture, dx, dy, vx, vy);
    // The bars see a touch first, and one they take never reaches the keypad.
    if (m_pBars->OnTouch(x, y, phase, gesture, dx, dy, vx, vy)) return;
    // The keypad gets the point relative to the page and also as delivered: with the page at x
    // 200, a touch at 350 is passed as 150 and as 350.
    m_input.OnTouch({x - m_ptPage.x, y - m_ptPage.y}, {x, y}, phase, *this);
}

// Posting lets the touch handler return before OnButton runs.
void CLayerRemoteControl::PostButton(int id, bool pressed) {
    ::PostMessageW(m_hWnd, WM_INT_RC_BUTTON, static_cast<WPARAM>(id), pressed ? 1 : 0);
}

void CLayerRemoteControl::OpenPage(int menuId) {
    if (m_pServer) m_pServer->SendCommand(nullptr, WM_INT_LAUNCH_MENU, static_cast<WPARAM>(menuId), 0, true);
}

void CLayerRemoteControl::PostToPeer(WPARAM code, LPARAM lParam) const {
    // The peer belongs to another process and may have closed since it was stored, hence the check
    // before each post.
    if (m_peer.peer && ::IsWindow(m_peer.peer)) ::PostMessageW(m_peer.peer, m_nKelvoMessage, code, lParam);
}

void CLayerRemoteControl::StepVolume(int delta) {
    if (!m_pVolume) return;
    // The sum is kept within 0 to 100: from 99 a step up gives 101, which is cut to 100.
    m_pVolume->SetVolume(std::max(0, std::min(100, m_pVolume->GetVolume() + delta)));
}

void CLayerRemoteControl::OnButton(int id, bool pressed) {
    switch (id) {
    case 1:
        // Buttons that open a bar act on release, so the press is ignored.
        if (!pressed) m_pBars->Open(CRemotePageBars::kLauncher, m_rcLayer);
        break;
    case 2:
        if (!pressed) m_pBars->Open(CRemotePageBars::kTasks, m_rcLayer);
        break;
    case 5:
        if (!pressed) m_pBars->Open(CRemotePageBars::kPower, m_rcLayer);
        break;
    case 24:
    case 26:
        // Press and release both stop a running repeat first, so a release needs no code of its
        // own and a second press cannot leave two repeats going.
        if (m_nRepeatTimer) KillTimer(kRepeatTimer);
        m_nRepeatTimer = 0;
        if (pressed) {
            m_nRepeatTimer = SetTimer(kRepeatTimer, kRepeatTickMs);
            // The first step comes at once; later ones come from the repeat timer.
            StepVolume(id == 24 ? kVolumeStep : -kVolumeStep);
        }
        break;
    case 39:
        if (!pressed && m_pVolume) m_pVolume->ToggleMute();
        break;
    default:
        // A code of 0 means the button has no command, and nothing is sent.
        if (const int code = GetCommandCode(id)) PostToPeer(pressed ? RCP_KEY_DOWN : RCP_KEY_UP, code);
        break;
    }
}

void CLayerRemoteControl::OnTimer(UINT_PTR id) {
    switch (id) {
    case kRedrawTimer:
        // Redraw requests only set this flag, so several within one 50 ms tick cost a single
        // repaint.
        if (m_bRedrawPending) {
            m_bRedrawPending = false;
            CLayerBottomPage::Redraw(FALSE, FALSE, 0);
        }
        // A key the input left pending gets its release here, on a tick of the redraw timer.
        if (const int key = m_input.TakePendingKey()) PostButton(key, false);
        break;
    case kForegroundTimer:
        CheckForeground();
        break;
    case kRepeatTimer:
        // The level moves only while the keypad still reports the button as pressed, even if the
        // timer is running.
        if (m_input.GetPressed() == 24) StepVolume(kVolumeStep);
        else if (m_input.GetPressed() == 26) StepVolume(-kVolumeStep);
        break;
    default:
        CLayerBottomPage::OnTimer(id);
        break;
    }
}

void CLayerRemoteControl::RecomputeButtonStates() {
    auto flagOf = [this](int code) { return m_status.GetFlag(code); };
    for (int id = 1; id <= kRcButtonCount; ++id)
        m_input.SetDisabled(id, IsRcButtonDisabled(id, m_bCompanionInFront, flagOf));
    // Tells CheckForeground that the buttons match the current flags, so it need not recompute
    // them on every tick.
    m_bStatesFresh = true;
    m_bRedrawPending = true;
}

// Static, so it touches no member after the wait, during which the page may have been destroyed.
CString CLayerRemoteControl::FindForegroundProgram(HWND foreground) {
    ProgramSearch search = {foreground, foreground, CString()};
    const HWND shell = GetShellWindow();
    // Climbs from a dialog to the outermost window that owns it, since the list may name only the
    // main window. It stops before the shell's window, which would otherwise pass for the owner.
    for (HWND owner = GetWindow(foreground, GW_OWNER); owner && owner != shell; owner = GetWindow(owner, GW_OWNER))
        search.topOwner = owner;
    HANDLE worker = CreateThread(nullptr, 0, SearchPrograms, &search, 0, nullptr);
    if (!worker) return CString();
    CHandlingScope waiting(kDispatchingWait, "a dispatching wait for the worker that finds the foreground program");
    WaitDispatchingMessages(worker);
    CloseHandle(worker);
    return search.path;
}

void CLayerRemoteControl::CheckForeground() {
    const HWND foreground = GetForegroundWindow();
    if (foreground == m_hLastForeground) {
        // After a publish this brings the buttons up to date on the next tick, even if the
        // software never answers.
        if (!m_bStatesFresh) RecomputeButtonStates();
        return;
    }
    // Stored before the search because the wait dispatches timer messages: a nested check for the
    // same window then returns above instead of starting another worker.
    m_hLastForeground = foreground;
    // Held on the stack, so it can be tested after the search without reading a member of a page
    // that may be gone.
    const std::weak_ptr<char> alive = m_alive;
    const CString path = foreground ? FindForegroundProgram(foreground) : CString();
    if (alive.expired()) return;  // the page was closed while the search ran
    if (!path.IsEmpty()) {
        m_bCompanionInFront = path.CompareNoCase(m_strCompanionPath) == 0;
        m_bStatesFresh = false;
        m_status.Publish(path, m_peer);  // the software answers with RCP_STATUS_CHANGED
        return;
    }
    // No program was found, so the window is forgotten and the next tick searches again.
    m_hLastForeground = nullptr;
    m_bCompanionInFront = false;
    if (m_peer.own && m_peer.peer) m_status.ResetFlags();
    RecomputeButtonStates();
}

LRESULT CLayerRemoteControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The number is known only at run time and so cannot be a case label. Registration returns 0
    // on failure, and the second test then keeps WM_NULL from being taken for this message.
    if (message == m_nKelvoMessage && m_nKelvoMessage) {
        OnKelvoMessage(m_nKelvoMessage, wParam, lParam, &m_peer, m_software);
        return 0;
    }
    switch (message) {
    case WM_INT_RC_STATUS_CHANGED:
        RecomputeButtonStates();
        return 0;
    case WM_INT_RC_BUTTON:
        OnButton(static_cast<int>(wParam), lParam != 0);
        return 0;
    case WM_INT_BAR_CHOICE: {
        // A bar's choice (its own selection record) or a request to close the bars.
        BAR_SELECTION selection = {};
        // The selection is copied out before the bars close, and RunChoice works on that copy.
        // Other wParam values, such as the 0 that SendCommand posts, just close the bars.
        const bool chosen = (wParam == 1 || wParam == 6) && m_pBars->FindSelection(lParam, &selection);
        m_pBars->CloseAll();
        if (chosen) m_pBars->RunChoice(selection);
        return 0;
    }
    default:
        return CLayerBottomPage::WindowProc(message, wParam, lParam);
    }
}

void CLayerRemoteControl::DrawContent(CDC* pDC) {
    if (!m_pImageCache || !pDC) return;
    DrawBackground(pDC);
    for (int id : RcKeypadOrder()) {
        const RcButtonEntry* button = FindRcButton(id);
        // Each button has three consecutive images: normal, pressed and disabled. Disabled wins
        // over pressed.
        const int image = m_input.IsDisabled(id) ? button->image + 2
                          : m_input.GetPressed() == id ? button->image + 1
                                                       : button->image;
        const RECT& r = m_input.ButtonRect(id);
        if (CGdipImgHelper* picture = m_pImageCache->GetImage(image))
            picture->Draw(pDC, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    const int tab = m_input.GetSelectedTab();
    const RECT& r = m_input.GetLayout().tabs[tab];
    if (CGdipImgHelper* picture = m_pImageCache->GetImage(kFirstTabImage + tab))
        picture->Draw(pDC, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

double STDMETHODCALLTYPE CLayerRemoteControl::GetUiScale(bool large) {
    return m_pServer ? m_pServer->GetUiScale(large) : 1.0;
}

LPCWSTR STDMETHODCALLTYPE CLayerRemoteControl::GetLanguageString(int id) {
    return m_pServer ? m_pServer->GetLanguageString(id) : L"";
}

bool STDMETHODCALLTYPE CLayerRemoteControl::DrawImage(int imageId, HDC dc, int width, int height, int variant) {
    return m_pServer ? m_pServer->DrawImage(imageId, dc, width, height, variant) : false;
}

int STDMETHODCALLTYPE CLayerRemoteControl::SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam,
                                                       bool post) {
    switch (message) {
    // Posted, so the call returns to the item before the bars are closed.
    case WM_INT_LAUNCH_MENU:
        // An item's request to open a menu closes the page's bars instead.
        if (IsWindow()) ::PostMessageW(m_hWnd, WM_INT_BAR_CHOICE, 0, 0);
        return 0;
    case WM_INT_REQ_SCREEN_RECT:
    case WM_INT_REQ_LUMBRA_CMDLINE:
        return m_pServer ? m_pServer->SendCommand(sender, message, wParam, lParam, post) : 0;
    case WM_INT_RC_APP_EXIT:
        // Sends a full key stroke of command 43, a press and a release 10 ms apart; the calling
        // thread is blocked in between.
        PostToPeer(RCP_KEY_DOWN, 43);
        Sleep(10);
        PostToPeer(RCP_KEY_UP, 43);
        return 0;
    // Anything not listed is answered with 0 and does not reach the main dialog.
    default:
        return 0;
    }
}
