#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "GuiObjectFakes.h"
#include "TestDialogIds.h"
#include "classlib/App.h"
#include "layereddlg/QVWizetDlg.h"
#include "surface/FillRectOpaque.h"

namespace {

// Pumps this thread's messages until the condition holds or a generous deadline passes.
bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) return true;
        if (GetTickCount() - start > deadlineMs) return false;
        Sleep(5);
    }
}

// What the screen shows at (x, y), read the way a screenshot would be.
COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
    const COLORREF colour = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

// A dialog that is one opaque rectangle.
class SquareDialog : public CQVWizetDlg {
public:
    SquareDialog() : CQVWizetDlg(IDD_LAYERED_TEST, nullptr) {}
    BOOL OnInitDialog() override {
        m_nWidth = 64;
        m_nHeight = 48;
        return CQVWizetDlg::OnInitDialog();
    }
    void DrawContent(CDC* dc) override {
        ++draws;
        const RECT all = {0, 0, m_nWidth, m_nHeight};
        FillRectOpaque(dc, colour, &all);
    }
    int FadeTicks() const { return m_nFadeTick; }
    BOOL KeepsAtBottom() const { return m_bKeepAtBottom; }

    COLORREF colour = RGB(200, 30, 40);
    int draws = 0;
};

// A program object whose profile store is a map.
class ProfileApp : public CWinApp {
public:
    CString GetProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue) const override {
        auto it = store.find(Key(section, key));
        return it != store.end() ? it->second : CString(defaultValue ? defaultValue : L"");
    }
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value) override {
        store[Key(section, key)] = value;
        return TRUE;
    }
    static CString Key(LPCWSTR section, LPCWSTR key) { return CString(section) + L"/" + key; }
    std::map<CString, CString> store;
};

RECT WindowRect(const CWnd& wnd) {
    RECT r = {};
    wnd.GetWindowRect(&r);
    return r;
}

bool HasExStyle(const CWnd& wnd, DWORD style) { return (wnd.GetExStyle() & style) != 0; }

class GuiObjectProbe : public CGuiObjectImpl {
public:
    BOOL STDMETHODCALLTYPE Draw(IGuiDrawTarget*) override { return TRUE; }
};

TEST(GuiObject, CountsReferencesAndAnswersItsTwoInterfaces) {
    GuiObjectProbe probe;
    void* out = nullptr;
    EXPECT_EQ(S_OK, probe.QueryInterface(IID_IGuiObject, &out));
    EXPECT_EQ(static_cast<IGuiObject*>(&probe), out);
    EXPECT_EQ(S_OK, probe.QueryInterface(IID_IUnknown, &out));
    EXPECT_EQ(static_cast<IGuiObject*>(&probe), out);
    EXPECT_EQ(2, probe.GetGuiRefCount());
    void* untouched = &probe;
    EXPECT_EQ(E_NOINTERFACE, probe.QueryInterface(IID_IClassFactory, &untouched));
    EXPECT_EQ(&probe, untouched);
    EXPECT_EQ(1u, probe.Release());
    EXPECT_EQ(0u, probe.Release());
    EXPECT_EQ(0u, probe.Release());  // one too many: the count stays at 0
    EXPECT_EQ(1u, probe.AddRef());
    EXPECT_EQ(0, probe.Reserved4(1, 2));
}

// Hidden dialogs: everything but what the screen shows.
TEST(LayeredDialog, InitialisesAsAToolWindowAndPresentsOnlyA32BppSurface) {
    SquareDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    EXPECT_TRUE(HasExStyle(dialog, WS_EX_TOOLWINDOW));
    EXPECT_FALSE(HasExStyle(dialog, WS_EX_LAYERED));
    EXPECT_TRUE(dialog.Redraw(FALSE, FALSE, 0));
    EXPECT_TRUE(HasExStyle(dialog, WS_EX_LAYERED));
    EXPECT_EQ(1, dialog.draws);
    // The layered window takes the surface's size.
    RECT r = WindowRect(dialog);
    EXPECT_EQ(64, r.right - r.left);
    EXPECT_EQ(48, r.bottom - r.top);

    dialog.m_nWidth = 0;  // no bitmap: nothing to present
    EXPECT_FALSE(dialog.Redraw(FALSE, FALSE, 0));
    dialog.m_nWidth = 64;
    dialog.SendMessage(WM_WIZET_REDRAW);
    EXPECT_EQ(3, dialog.draws);
    EXPECT_EQ(HTCAPTION, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 1)));

    dialog.m_nBaseWidth = 101;
    dialog.m_nBaseHeight = 50;
    EXPECT_TRUE(dialog.SetZoom(150, TRUE));  // 151.5 and 75 rounded halves up
    EXPECT_EQ(152, dialog.m_nWidth);
    EXPECT_EQ(75, dialog.m_nHeight);
    r = WindowRect(dialog);
    EXPECT_EQ(152, r.right - r.left);
    EXPECT_EQ(75, r.bottom - r.top);
    EXPECT_EQ(3, dialog.draws);

    // A presentation the system refuses (an empty source) is no success, and a fade
    // of it does not start.
    dialog.m_sizeSource = {0, 0};
    EXPECT_FALSE(dialog.Redraw(FALSE, FALSE, 0));
    EXPECT_FALSE(dialog.Redraw(TRUE, FALSE, 0));
    EXPECT_FALSE(dialog.IsFading());
    dialog.m_sizeSource = {-1, -1};
    EXPECT_TRUE(dialog.Redraw(FALSE, FALSE, 0));
    dialog.DestroyWindow();
}

TEST(LayeredDialog, EscapeAndEnterNeverCloseIt) {
    CWinApp app;
    SquareDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        MSG msg = {dialog.m_hWnd, WM_KEYDOWN, key, 0};
        EXPECT_TRUE(app.PreTranslateMessage(&msg));
        EXPECT_TRUE(dialog.IsWindow());
    }
    // A plain modeless dialog in the program's loop does close on Escape.
    CDialog plain(IDD_LAYERED_TEST);
    ASSERT_TRUE(plain.Create(IDD_LAYERED_TEST, nullptr));
    MSG msg = {plain.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    EXPECT_FALSE(plain.IsWindow());
    dialog.DestroyWindow();
}

// A layer ends only when its owner destroys it: no close from outside ends it, sent or
// posted (the dialog manager turns WM_CLOSE into IDCANCEL), as a plain dialog would end.
TEST(LayeredDialog, NoCloseFromOutsideEndsIt) {
    SquareDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    dialog.SendMessage(WM_CLOSE, 0, 0);
    dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    dialog.PostMessage(WM_CLOSE, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(dialog.IsWindow());
    CDialog plain(IDD_LAYERED_TEST);
    ASSERT_TRUE(plain.Create(IDD_LAYERED_TEST, nullptr));
    plain.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(plain.IsWindow());
    dialog.DestroyWindow();
}

TEST(LayeredDialog, MovesSnapToTheWorkAreaUnlessSnappingIsOff) {
    SquareDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    CMonitorList monitors;
    monitors.Refresh();
    const RECT probe = {1100, 100, 1164, 148};
    const int monitor = monitors.FindBestMonitor(&probe);
    ASSERT_GE(monitor, 0) << "the test display has no second monitor";
    const RECT work = monitors.GetWorkRect(monitor);

    // The work area is the one the window goes to.
    dialog.MoveWindow(work.left + 100, work.top + 100, 64, 48);
    dialog.MoveWindow(work.left + 10, work.top + 100, 64, 48);
    EXPECT_EQ(work.left, WindowRect(dialog).left);
    dialog.MoveWindow(work.left + 15, work.top + 100, 64, 48);
    EXPECT_EQ(work.left + 15, WindowRect(dialog).left);
    dialog.MoveWindow(work.right - 64 - 8, work.top + 100, 64, 48);
    EXPECT_EQ(work.right - 64, WindowRect(dialog).left);

    // Sent from the primary monitor to a taller one, just above the primary's bottom
    // edge: no edge of the monitor it leaves pulls it.
    const int primary = monitors.GetPrimaryIndex();
    const RECT primaryWork = monitors.GetWorkRect(primary);
    for (int i = 0; i < monitors.GetCount(); ++i) {
        const RECT other = monitors.GetWorkRect(i);
        if (i == primary || other.bottom < primaryWork.bottom + 100) continue;
        dialog.MoveWindow(primaryWork.left + 100, primaryWork.top + 100, 64, 48);
        dialog.MoveWindow(other.left + 100, primaryWork.bottom - 48 - 8, 64, 48);
        EXPECT_EQ(primaryWork.bottom - 48 - 8, WindowRect(dialog).top) << i;
    }

    dialog.m_bSnapToWorkArea = FALSE;
    dialog.MoveWindow(work.left + 10, work.top + 100, 64, 48);
    EXPECT_EQ(work.left + 10, WindowRect(dialog).left);
    dialog.DestroyWindow();
}

TEST(LayeredDialog, SavesItsPositionAndRestoresItOnlyOntoAMonitor) {
    ProfileApp app;
    const CString key = ProfileApp::Key(L"Layers", L"Square");
    SquareDialog dialog;
    dialog.m_bSnapToWorkArea = FALSE;
    ASSERT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    EXPECT_FALSE(dialog.RestoreWindowPos());  // no section: saving is off
    dialog.MoveWindow(300, 200, 64, 48);
    EXPECT_TRUE(app.store.empty());

    dialog.m_strProfileSection = L"Layers";
    dialog.m_strProfileEntry = L"Square";
    struct Case {
        LPCWSTR saved;
        BOOL restored;
        RECT expected;
    } cases[] = {
        {L"1100 50 1180 90", TRUE, {1100, 50, 1180, 90}},  // on the second monitor
        {L"5000 5000 5100 5100", FALSE, {300, 200, 364, 248}},
        {L"", FALSE, {300, 200, 364, 248}},
        {L"12 x", FALSE, {300, 200, 364, 248}},
    };
    for (const Case& c : cases) {
        dialog.MoveWindow(300, 200, 64, 48);
        app.store[key] = c.saved;
        EXPECT_EQ(c.restored, dialog.RestoreWindowPos()) << c.saved;
        const RECT now = WindowRect(dialog);
        EXPECT_TRUE(EqualRect(&c.expected, &now)) << c.saved;
    }
    // A move saves the rectangle it gives, not the one before it.
    dialog.MoveWindow(420, 240, 64, 48);
    EXPECT_EQ(CString(L"420 240 484 288"), app.store[key]);
    dialog.SetWindowPos(nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CString(L"420 240 500 300"), app.store[key]);

    dialog.MoveWindow(400, 220, 64, 48);
    dialog.DestroyWindow();  // the last position is saved on the way out
    EXPECT_EQ(CString(L"400 220 464 268"), app.store[key]);
}

TEST(LayeredDialog, WithAHostItRegistersHidesAndLetsTheHostDraw) {
    CGdiplusSession gdiplus;
    RecordingGuiHost host;
    SquareDialog dialog;
    dialog.m_bSnapToWorkArea = FALSE;
    dialog.SetGuiHost(&host);
    EXPECT_TRUE(host.calls.empty());  // no window yet
    ASSERT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    ASSERT_EQ(1u, host.calls.size());
    const RECT r = WindowRect(dialog);
    EXPECT_EQ((std::vector<int>{static_cast<int>(r.left), static_cast<int>(r.top), 64, 48, 1, 2, 0, 0, 0, 0}),
              host.calls[0].args);
    EXPECT_EQ(nullptr, host.calls[0].context);
    EXPECT_FALSE(dialog.IsWindowVisible());

    EXPECT_TRUE(dialog.Redraw(FALSE, FALSE, 0));
    EXPECT_EQ(CString(L"invalidate"), host.Last());
    EXPECT_EQ(0, dialog.draws);
    EXPECT_FALSE(HasExStyle(dialog, WS_EX_LAYERED));

    SurfaceDrawTarget target(80, 60);
    EXPECT_TRUE(dialog.Draw(&target));
    EXPECT_EQ(1, dialog.draws);
    EXPECT_EQ(1, target.released);
    EXPECT_EQ(0xFFC81E28u, target.surface.PixelAt(10, 10));  // RGB(200, 30, 40)
    EXPECT_EQ(0u, target.surface.PixelAt(70, 10));
    EXPECT_TRUE(dialog.Draw(nullptr));

    // Same size: a move; another size: the object comes again.
    dialog.MoveWindow(210, 120, 64, 48);
    EXPECT_EQ(CString(L"move"), host.Last());
    EXPECT_EQ((std::vector<int>{210, 120}), host.LastArgs());
    dialog.MoveWindow(210, 120, 70, 48);
    EXPECT_EQ(CString(L"add"), host.Last());
    EXPECT_EQ((std::vector<int>{210, 120, 70, 48, 1, 2, 0, 0, 1, 0}), host.LastArgs());

    dialog.SetZOrderMode(CQVWizetDlg::kOnDesktop);
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
    EXPECT_EQ(CString(L"remove"), host.Last());
}

// The dialog made and placed at (left, top) of the virtual screen, unsnapped; the
// centre of its square.
POINT PlaceOnScreen(SquareDialog& dialog, int left, int top) {
    dialog.m_bSnapToWorkArea = FALSE;
    EXPECT_TRUE(dialog.Create(IDD_LAYERED_TEST, nullptr));
    dialog.MoveWindow(left, top, 64, 48);
    return {left + 32, top + 24};
}

// One window on the second monitor for what the screen shows: fade-in and z-order.
TEST(LayeredDialogOnScreen, FadesInOverEightTicksAndFollowsItsZOrderMode) {
    CGdiplusSession gdiplus;
    SquareDialog dialog;
    const POINT centre = PlaceOnScreen(dialog, 1024 + 560, 300);
    ASSERT_TRUE(dialog.IsWindow());
    const COLORREF background = ScreenPixel(centre.x, centre.y);
    ASSERT_NE(RGB(200, 30, 40), background);

    // Presented invisibly: the screen keeps what was there.
    ASSERT_TRUE(dialog.Redraw(TRUE, TRUE, 0));
    EXPECT_FALSE(dialog.IsFading());
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(background, ScreenPixel(centre.x, centre.y));

    ASSERT_TRUE(dialog.Redraw(TRUE, FALSE, 0));
    EXPECT_TRUE(dialog.IsFading());
    const int draws = dialog.draws;
    dialog.SendMessage(WM_WIZET_REDRAW);  // ignored while fading
    EXPECT_EQ(draws, dialog.draws);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsFading(); }));
    EXPECT_EQ(CQVWizetDlg::kFadeTicks, dialog.FadeTicks());
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(centre.x, centre.y) == RGB(200, 30, 40); }))
        << std::hex << ScreenPixel(centre.x, centre.y);

    dialog.SetZOrderMode(CQVWizetDlg::kTopMost);
    EXPECT_TRUE(HasExStyle(dialog, WS_EX_TOPMOST));
    dialog.SetZOrderMode(CQVWizetDlg::kBottom);
    EXPECT_FALSE(HasExStyle(dialog, WS_EX_TOPMOST));
    EXPECT_TRUE(dialog.KeepsAtBottom());
    dialog.SetZOrderMode(CQVWizetDlg::kOnDesktop);
    EXPECT_FALSE(dialog.KeepsAtBottom());
    if (HWND programManager = FindWindowW(L"Progman", L"Program Manager")) {
        EXPECT_EQ(programManager, GetAncestor(dialog.m_hWnd, GA_PARENT));
    }
    EXPECT_TRUE(dialog.IsWindowVisible());
    // Leaving the desktop: detached first, then top-most.
    dialog.SetZOrderMode(CQVWizetDlg::kTopMost);
    EXPECT_EQ(GetDesktopWindow(), GetAncestor(dialog.m_hWnd, GA_PARENT));
    EXPECT_TRUE(HasExStyle(dialog, WS_EX_TOPMOST));
    dialog.DestroyWindow();
}

// Puts a frame of one colour on the dialog's window without the dialog knowing.
void PresentBehindItsBack(const CWnd& dialog, COLORREF colour) {
    const RECT r = WindowRect(dialog);
    const SIZE size = {r.right - r.left, r.bottom - r.top};
    CMemBitmapDC surface;
    ASSERT_TRUE(surface.Resize(size.cx, size.cy));
    const RECT all = {0, 0, size.cx, size.cy};
    FillRectOpaque(surface.GetDC(), colour, &all);
    POINT destination = {r.left, r.top}, source = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(dialog.m_hWnd, nullptr, &destination, const_cast<SIZE*>(&size),
                                    surface.GetSafeHdc(), &source, 0, &blend, ULW_ALPHA));
}

// A redraw that gives the frame the window shows already is not presented again: the
// system's presentation costs a time that grows with the window's pixels, whatever
// changed. A frame of other pixels, and any frame once the window was hidden and
// shown again, is presented.
TEST(LayeredDialogOnScreen, PresentsAFrameOnlyWhenItChangesWhatTheWindowShows) {
    CGdiplusSession gdiplus;
    SquareDialog dialog;
    const POINT centre = PlaceOnScreen(dialog, 1024 + 460, 360);
    ASSERT_TRUE(dialog.IsWindow());
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    const auto shows = [&](COLORREF colour) {
        return PumpUntil([&] { return ScreenPixel(centre.x, centre.y) == colour; });
    };
    ASSERT_TRUE(dialog.Redraw(FALSE, FALSE, 0));
    ASSERT_TRUE(shows(RGB(200, 30, 40)));

    PresentBehindItsBack(dialog, RGB(20, 40, 220));
    ASSERT_TRUE(shows(RGB(20, 40, 220)));
    EXPECT_TRUE(dialog.Redraw(FALSE, FALSE, 0));  // the same frame: the window keeps what it shows
    EXPECT_EQ(RGB(20, 40, 220), ScreenPixel(centre.x, centre.y));

    dialog.colour = RGB(30, 200, 60);
    EXPECT_TRUE(dialog.Redraw(FALSE, FALSE, 0));
    EXPECT_TRUE(shows(RGB(30, 200, 60)));

    PresentBehindItsBack(dialog, RGB(20, 40, 220));
    ASSERT_TRUE(shows(RGB(20, 40, 220)));
    dialog.ShowWindow(SW_HIDE);
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(dialog.Redraw(FALSE, FALSE, 0));
    EXPECT_TRUE(shows(RGB(30, 200, 60)));
    dialog.DestroyWindow();
}

}  // namespace
