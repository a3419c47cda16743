#include "classlib/Window.h"

#include <gtest/gtest.h>

#include "classlib/App.h"
#include "classlib/Dialog.h"
#include "TestDialogIds.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// Counts its destruction; optionally ends itself on WM_CLOSE, as a program's own
// window that quits on a close does.
class CloseProbe : public CWnd {
public:
    explicit CloseProbe(bool endsOnClose = false) : m_endsOnClose(endsOnClose) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CLOSE && m_endsOnClose) {
            DestroyWindow();
            return 0;
        }
        if (message == WM_APP && onApp) onApp();
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool destroyed = false;
    bool finished = false;  // PostNcDestroy ran
    std::function<void()> onApp;

protected:
    void OnDestroy() override { destroyed = true; }
    void PostNcDestroy() override { finished = true; }

private:
    bool m_endsOnClose;
};

void DispatchQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The ways another program asks a window to close.
struct CloseWay {
    const char* name;
    std::function<void(HWND)> ask;
};
const CloseWay kCloseWays[] = {
    {"sent WM_CLOSE", [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }},
    {"posted WM_CLOSE", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }},
    {"posted SC_CLOSE", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

struct MadeWindow {
    const char* name;
    std::function<bool(CloseProbe&)> create;
    bool endsOnClose;  // the object's own WM_CLOSE handling ends it
    bool closes;
};
const MadeWindow kWindows[] = {
    {"message-only", [](CloseProbe& w) { return w.CreateMessageOnly(L"probe") != FALSE; }, false, false},
    {"message-only of a system class",
     [](CloseProbe& w) { return w.CreateEx(0, L"STATIC", L"probe", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr) != FALSE; },
     false, false},
    {"message-only that ends itself on a close", [](CloseProbe& w) { return w.CreateMessageOnly(L"probe") != FALSE; },
     true, true},
    {"hidden top-level", [](CloseProbe& w) { return w.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE; },
     false, true},
    {"hidden top-level of an object that was message-only before",
     [](CloseProbe& w) {
         if (!w.CreateMessageOnly(L"probe") || !w.DestroyWindow()) return false;
         w.destroyed = false;
         return w.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
     },
     false, true},
};

// A message-only window serves its owner until the owner destroys it: a close from
// another program leaves it. Other windows still close as they always did.
TEST(CWnd, OnlyMessageOnlyWindowsOutliveACloseFromOutside) {
    for (const MadeWindow& made : kWindows) {
        for (const CloseWay& way : kCloseWays) {
            SCOPED_TRACE(std::string(made.name) + ", " + way.name);
            CloseProbe window(made.endsOnClose);
            ASSERT_TRUE(made.create(window));
            const HWND hwnd = window.m_hWnd;
            way.ask(hwnd);
            DispatchQueued();
            EXPECT_EQ(IsWindow(hwnd) == FALSE, made.closes);
            EXPECT_EQ(window.destroyed, made.closes);
            EXPECT_EQ(window.m_hWnd == nullptr, made.closes);
        }
    }
}

TEST(CWnd, TheOwnerStillEndsAMessageOnlyWindow) {
    CloseProbe window;
    ASSERT_TRUE(window.CreateMessageOnly(L"probe"));
    const HWND hwnd = window.m_hWnd;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    DispatchQueued();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_TRUE(window.destroyed);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window.m_hWnd, nullptr);
}

// The notices another program may post to a window.
void PostDestroyNotices(HWND hwnd) {
    PostMessageW(hwnd, WM_DESTROY, 0, 0);
    PostMessageW(hwnd, WM_NCDESTROY, 0, 0);
}

VOID CALLBACK EndCutDialog(HWND dialog, UINT, UINT_PTR, DWORD) { ::EndDialog(dialog, IDCANCEL); }

// A dialog that takes the notices in its modal loop, the system's, and ends itself on
// the WM_APP posted behind them; were it cut from its object, its timer (whose message
// comes only once nothing posted waits) would end it with IDCANCEL.
class NoticedDialog : public CDialog {
public:
    NoticedDialog() : CDialog(IDD_TEST_DIALOG) {}
    BOOL OnInitDialog() override {
        PostDestroyNotices(m_hWnd);
        PostMessage(WM_APP);
        ::SetTimer(m_hWnd, 1, 1, &EndCutDialog);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) EndDialog(IDOK);
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// The loops a posted notice may meet: the program's own loops and waits, and the
// system's modal ones. Each takes what the test posted before it, then ends.
struct MessageLoop {
    const char* name;
    std::function<void(CloseProbe&)> run;
};
const MessageLoop kLoops[] = {
    {"a peeking loop", [](CloseProbe&) { DispatchQueued(); }},
    {"a waiting loop",
     [](CloseProbe& window) {
         window.PostMessage(WM_APP);
         MSG msg;
         while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_APP) DispatchMessageW(&msg);
     }},
    {"the program's loop, the window being its main window",
     [](CloseProbe& window) {
         CWinApp app;
         app.m_pMainWnd = &window;
         window.onApp = [] { PostQuitMessage(7); };
         window.PostMessage(WM_APP);
         EXPECT_EQ(7, app.Run()) << "ended by its own quit";
         EXPECT_EQ(&window, app.m_pMainWnd);
         app.m_pMainWnd = nullptr;
     }},
    {"a dialog's modal loop",
     [](CloseProbe&) {
         NoticedDialog dialog;
         const INT_PTR result = dialog.DoModal();
         EXPECT_EQ(IDOK, result) << "the dialog ended by its object";
     }},
};

// The system sends a window's destroy notices from DestroyWindow; the same notices
// posted by another program end nothing, whichever loop takes them. A real destroy
// still ends the window and its object as before.
TEST(CWnd, PostedDestroyNoticesEndNothing) {
    for (const MessageLoop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        CloseProbe window;
        ASSERT_TRUE(window.CreateMessageOnly(L"probe"));
        const HWND hwnd = window.m_hWnd;
        PostDestroyNotices(hwnd);
        loop.run(window);
        EXPECT_EQ(&window, CWnd::FromHandlePermanent(hwnd));
        EXPECT_EQ(hwnd, window.m_hWnd);
        EXPECT_FALSE(window.destroyed);
        EXPECT_FALSE(window.finished);

        EXPECT_TRUE(window.DestroyWindow());
        EXPECT_TRUE(window.destroyed);
        EXPECT_TRUE(window.finished);
        EXPECT_EQ(nullptr, window.m_hWnd);
        EXPECT_FALSE(IsWindow(hwnd));
    }
}

LONG g_rawNcDestroys = 0;
LRESULT CALLBACK CountNcDestroys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) ++g_rawNcDestroys;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The guard covers every window of a thread that runs library windows, and goes with
// the last of them: a library unloaded after its windows leaves no hook behind.
TEST(CWnd, TheGuardOfAThreadGoesWithItsLastLibraryWindow) {
    std::thread([] {
        WNDCLASSW rawClass = {};
        rawClass.lpfnWndProc = &CountNcDestroys;
        rawClass.hInstance = GetModuleHandleW(nullptr);
        rawClass.lpszClassName = L"ClasslibTestRawWindow";
        RegisterClassW(&rawClass);
        const HWND raw = CreateWindowExW(0, rawClass.lpszClassName, L"raw", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         rawClass.hInstance, nullptr);
        ASSERT_NE(nullptr, raw);
        const auto NcDestroysAfterAPost = [raw] {
            g_rawNcDestroys = 0;
            PostMessageW(raw, WM_NCDESTROY, 0, 0);
            DispatchQueued();
            return g_rawNcDestroys;
        };
        EXPECT_EQ(1, NcDestroysAfterAPost()) << "no library window yet";
        auto first = std::make_unique<CloseProbe>(), second = std::make_unique<CloseProbe>();
        ASSERT_TRUE(first->CreateMessageOnly(L"first"));
        ASSERT_TRUE(second->CreateMessageOnly(L"second"));
        EXPECT_EQ(0, NcDestroysAfterAPost());
        first.reset();
        EXPECT_EQ(0, NcDestroysAfterAPost());
        second.reset();
        EXPECT_EQ(1, NcDestroysAfterAPost());
        g_rawNcDestroys = 0;
        DestroyWindow(raw);
        EXPECT_EQ(1, g_rawNcDestroys);
        UnregisterClassW(rawClass.lpszClassName, rawClass.hInstance);
    }).join();
}

}  // namespace

namespace {

// A window's object is found in the process, not read back from the window server on
// every message; the property stays for other modules' copies of the library.
TEST(CWnd, AWindowsObjectIsFoundInTheProcessUntilItLetsTheWindowGo) {
    struct Case {
        const char* name;
        std::function<HWND(CloseProbe&)> make;  // the window the object holds
    };
    const Case cases[] = {
        {"the library's own class",
         [](CloseProbe& w) {
             return w.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) ? w.m_hWnd : nullptr;
         }},
        {"a system class, subclassed",
         [](CloseProbe& w) {
             return w.CreateEx(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) ? w.m_hWnd : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<CloseProbe>();
        const HWND hwnd = c.make(*window);
        ASSERT_NE(nullptr, hwnd);
        // Another module's library could not find it now; this one still does, and its
        // window procedure still reaches the object.
        ASSERT_NE(nullptr, RemovePropW(hwnd, L"Classlib.CWnd"));
        EXPECT_EQ(window.get(), CWnd::FromHandlePermanent(hwnd));
        bool reached = false;
        window->onApp = [&] { reached = true; };
        SendMessageW(hwnd, WM_APP, 0, 0);
        EXPECT_TRUE(reached);

        // Ended, or let go by an object that goes first: no object answers for it.
        ASSERT_TRUE(window->DestroyWindow());
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hwnd));
        const HWND kept = c.make(*window);
        ASSERT_NE(nullptr, kept);
        window.reset();
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(kept));
    }
}

}  // namespace
