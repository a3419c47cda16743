/*
 * Checks the instance names made for the scope values 0 to 3, and the window search that
 * recognises a running instance by its reply to a registered message. The search test plays both
 * sides: CProbeAnswer, a real top-level window, returns the probe's own id, and EnumWindows feeds
 * windows to the callback, which reports through the struct passed as its LPARAM.
 */
#include "app/SingleInstanceApp.h"

#include <gtest/gtest.h>

#include "classlib/Window.h"

namespace {

constexpr LPCWSTR kTestProbe = L"UWM_PALMORA_TEST_PROBE";

TEST(SingleInstance, InstanceNamesPerScope) {
    CSIWinApp app(L"NAME", kTestProbe);
    EXPECT_STREQ(L"NAME", app.GetInstanceName(0).GetString());
    const CString desktop = app.GetInstanceName(1);
    EXPECT_EQ(0, desktop.Find(L"NAME-"));
    EXPECT_GT(desktop.GetLength(), 5);
    const CString session = app.GetInstanceName(2);
    EXPECT_EQ(4 + 1 + 16, session.GetLength()) << CStringA(session).GetString();
    const CString user = app.GetInstanceName(3);
    EXPECT_EQ(0, user.Find(L"NAME-"));
    // Index 4 is the hyphen right after NAME, so a last hyphen elsewhere proves there is a second
    // one.
    EXPECT_NE(user.ReverseFind(L'-'), 4);  // domain and user both follow
}

// A running instance as the probe finds it.
class CProbeAnswer : public CWnd {
public:
    explicit CProbeAnswer(UINT probe) : m_probe(probe) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_probe) return m_probe;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    UINT m_probe;
};

TEST(SingleInstance, TheProbeFindsTheWindowThatAnswersWithItsId) {
    const UINT probe = RegisterWindowMessageW(kTestProbe);
    CProbeAnswer running(probe);
    ASSERT_TRUE(running.CreateEx(0, nullptr, L"running", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    PreviousInstanceSearch search{probe, nullptr};
    EnumWindows(&FindPreviousInstanceProc, reinterpret_cast<LPARAM>(&search));
    EXPECT_EQ(running.GetSafeHwnd(), search.found);

    running.DestroyWindow();
    // Without this reset the handle from the first search would remain when the second finds
    // nothing.
    search.found = nullptr;
    EnumWindows(&FindPreviousInstanceProc, reinterpret_cast<LPARAM>(&search));
    EXPECT_EQ(nullptr, search.found);
}

}  // namespace
