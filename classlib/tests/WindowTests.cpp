#include "classlib/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool destroyed = false;

protected:
    void OnDestroy() override { destroyed = true; }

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

}  // namespace
