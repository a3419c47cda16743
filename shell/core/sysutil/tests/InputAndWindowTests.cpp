#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sysutil/KeyPress.h"
#include "sysutil/WindowFront.h"
#include "MessagePump.h"
#include "WindowThatHangsWhenMoved.h"

namespace {

struct KeyEvent {
    DWORD vk, scan, flags, time;
};
std::vector<KeyEvent> g_keys;

LRESULT CALLBACK RecordKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        // Only what this test injects: keys no window here acts on.
        if (k->vkCode >= VK_F13 && k->vkCode <= VK_F24) g_keys.push_back({k->vkCode, k->scanCode, k->flags, k->time});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(SendKeyPress, OneInjectedDownAndUpPerKey) {
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &RecordKeys, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(nullptr, hook);
    const UINT keys[] = {VK_F13, VK_F19, VK_F24};
    for (UINT vk : keys) {
        SCOPED_TRACE(vk);
        DWORD before = 0;
        bool seen = false;
        // A low-level hook whose thread is not scheduled in time is skipped by the
        // system; on a loaded machine that can drop an event, so press again.
        for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
            g_keys.clear();
            before = GetTickCount();
            // The hook runs on this thread's message loop, so the keys go from another.
            std::thread sender([vk] { SendKeyPress(vk); });
            seen = PumpUntil([] { return g_keys.size() >= 2; });
            sender.join();
            if (!seen) {
                // Let a late event of this attempt arrive before the next one counts.
                const DWORD settle = GetTickCount();
                PumpUntil([settle] { return GetTickCount() - settle > 300; });
            }
        }
        ASSERT_TRUE(seen);
        ASSERT_EQ(2u, g_keys.size());
        for (const KeyEvent& e : g_keys) {
            EXPECT_EQ(vk, e.vk);
            EXPECT_TRUE(e.flags & LLKHF_INJECTED);
            EXPECT_LE(e.time - before, 10000u) << "time stamp from the tick count";
        }
        EXPECT_FALSE(g_keys[0].flags & LLKHF_UP);
        EXPECT_TRUE(g_keys[1].flags & LLKHF_UP);
    }
    UnhookWindowsHookEx(hook);
}

// Top-level test windows of the system's static class, destroyed with the fixture.
// They lie off every monitor, so Wine never maps them on the X display: unmapping a
// mapped window waits up to 2 s for a window manager that the test display lacks.
class WindowFront : public testing::Test {
protected:
    ~WindowFront() override {
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) DestroyWindow(*it);
    }
    HWND Make(const wchar_t* title, DWORD style, HWND owner = nullptr) {
        HWND w = CreateWindowExW(0, L"Static", title, style, -3000, -3000, 300, 200, owner, nullptr, nullptr, nullptr);
        m_windows.push_back(w);
        return w;
    }
    static void Activate(HWND w) {
        SetForegroundWindow(w);
        SetActiveWindow(w);
        PumpUntil([w] { return GetForegroundWindow() == w; });
    }
    std::vector<HWND> m_windows;
};

TEST_F(WindowFront, RestoresAMinimisedWindowAndActivatesIt) {
    HWND app = Make(L"Palmora front app", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND other = Make(L"Palmora front other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(app, SW_MINIMIZE);
    Activate(other);
    ASSERT_TRUE(IsIconic(app));

    BringWindowToFront(app);
    EXPECT_TRUE(PumpUntil([app] { return GetForegroundWindow() == app; }));
    EXPECT_FALSE(IsIconic(app));
}

TEST_F(WindowFront, ActivatesTheLastActivePopup) {
    HWND app = Make(L"Palmora front owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND popup = Make(L"Palmora front popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, app);
    HWND other = Make(L"Palmora front other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Activate(popup);
    Activate(other);
    ASSERT_EQ(popup, GetLastActivePopup(app));

    BringWindowToFront(app);
    EXPECT_TRUE(PumpUntil([popup] { return GetForegroundWindow() == popup; }));
    EXPECT_EQ(popup, GetActiveWindow());
}

// Another thread's window (another program's, as a rule) is only asked to come to the
// front: one that stops answering right then holds up nothing, and once it answers
// again it takes the requests. (Whether Wine then gives the foreground to another
// thread's window that lies off every monitor varies from run to run, with the
// synchronous calls as well: the activation is the cases' above.)
TEST_F(WindowFront, AWindowOfAnotherThreadIsAskedNotWaitedFor) {
    CWindowThatHangsWhenMoved other(true);
    ASSERT_TRUE(other.window);
    ASSERT_TRUE(IsIconic(other.window));
    EXPECT_FALSE(other.HeldUp([&] { BringWindowToFront(other.window); })) << "waited for the other thread";
    EXPECT_TRUE(other.WasAskedToMove());
    other.LetGo();
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(other.window); })) << "not restored";
}

}  // namespace
