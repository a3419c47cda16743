/*
 * Checks the claim and the probe search inside one process. Two CSingleInstance objects compete
 * for one mutex name, which works because CreateMutexW reports an existing name even to the
 * process that created it. A real top-level window whose procedure answers g_probe plays the
 * earlier instance.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "app/SingleInstance.h"
#include "classlib/String.h"

namespace {

UINT g_probe = 0;

LRESULT CALLBACK RunningInstanceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Message 0 is WM_NULL, so while g_probe is unset it must not count as a probe.
    if (message == g_probe && g_probe != 0) return g_probe;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A top-level window of a "running instance" that answers the probe.
class RunningInstance {
public:
    RunningInstance() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RunningInstanceProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwSingleInstanceTest";
        RegisterClassW(&wc);
        m_window = CreateWindowW(wc.lpszClassName, L"instance", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    }
    ~RunningInstance() { DestroyWindow(m_window); }
    HWND Window() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// Process id and tick count keep the names apart from those of other test runs, whose mutex would
// make the first claim fail.
CString UniqueName(LPCWSTR base) {
    CString name;
    name.Format(L"%s-%lu-%lu", base, GetCurrentProcessId(), GetTickCount());
    return name;
}

TEST(SingleInstance, FirstClaimWinsAndASecondFindsTheAnsweringWindow) {
    const CString probeName = UniqueName(L"FwProbe");
    g_probe = RegisterWindowMessageW(probeName);
    RunningInstance running;
    ASSERT_TRUE(running.Window());
    // Minimised first, so that the last check can show that the refused claim restored it.
    ShowWindow(running.Window(), SW_MINIMIZE);

    const CString mutexName = UniqueName(L"FwMutex");
    CSingleInstance first;
    EXPECT_TRUE(first.Claim(mutexName, g_probe));
    EXPECT_TRUE(first.Claim(mutexName, g_probe));  // claiming again keeps the claim

    // The window belongs to this thread, so its procedure is called directly and no message loop
    // is needed.
    EXPECT_EQ(FindWindowAnsweringProbe(g_probe), running.Window());
    CSingleInstance second;
    EXPECT_FALSE(second.Claim(mutexName, g_probe));
    // The running instance is restored.
    EXPECT_FALSE(IsIconic(running.Window()));
}

TEST(SingleInstance, NoWindowAnsweringMeansTheSecondStartEndsQuietly) {
    const UINT unanswered = RegisterWindowMessageW(UniqueName(L"FwProbeNobody"));
    EXPECT_EQ(FindWindowAnsweringProbe(unanswered), nullptr);
    const CString mutexName = UniqueName(L"FwMutexQuiet");
    CSingleInstance first, second;
    ASSERT_TRUE(first.Claim(mutexName, unanswered));
    // Refused although no window answers: the mutex alone decides.
    EXPECT_FALSE(second.Claim(mutexName, unanswered));
}

}  // namespace
