// Finding the windows of the session while other programs make and destroy theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProcessWindows.h"

namespace {

// A class of this process's own: a walk by class finds the windows of every program
// of the session, and the other test of this file runs beside this one.
const std::wstring kClassName = L"PalmoraFindAllWindowsTest" + std::to_wstring(GetCurrentProcessId());
const wchar_t* const kClass = kClassName.c_str();

// Another program's window, destroyed right after a step of the walk found it: the
// moment that ends a plain FindWindowExW walk early.
HWND g_destroyedOnceFound = nullptr;

HWND WINAPI FindThenDestroyTheOneFound(HWND parent, HWND after, LPCWSTR className, LPCWSTR title) {
    const HWND next = FindWindowExW(parent, after, className, title);
    if (next && next == g_destroyedOnceFound) {
        DestroyWindow(next);
        g_destroyedOnceFound = nullptr;
    }
    return next;
}

class FindAllWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassW(&windowClass);
        for (int i = 0; i < 4; ++i)
            m_windows.push_back(CreateWindowW(kClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                              GetModuleHandleW(nullptr), nullptr));
    }
    void TearDown() override {
        for (HWND window : m_windows) DestroyWindow(window);
        UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    }
    // Four windows of the class, made again after those made before are destroyed.
    void MakeWindowsAnew() {
        TearDown();
        m_windows.clear();
        SetUp();
    }
    // The windows made here that are still there, in the order given.
    std::vector<HWND> StillThere() const {
        std::vector<HWND> there;
        for (HWND window : m_windows)
            if (IsWindow(window)) there.push_back(window);
        return there;
    }
    static std::vector<HWND> Sorted(std::vector<HWND> windows) {
        std::sort(windows.begin(), windows.end());
        return windows;
    }
    std::vector<HWND> m_windows;
};

TEST_F(FindAllWindowsTest, FindsEveryWindowStillThereWhenOneFoundIsDestroyedMidWalk) {
    // Each of the walk's steps in turn finds the window that is then destroyed.
    for (size_t step = 0; step < m_windows.size(); ++step) {
        MakeWindowsAnew();
        const std::vector<HWND> order = FindAllWindows(nullptr, kClass, nullptr);
        ASSERT_EQ(Sorted(order), Sorted(m_windows));

        // A plain walk ends at the destroyed window, short of those after it.
        g_destroyedOnceFound = order[step];
        size_t plainWalk = 0;
        for (HWND w = nullptr; (w = FindThenDestroyTheOneFound(nullptr, w, kClass, nullptr));) ++plainWalk;
        EXPECT_EQ(plainWalk, step + 1) << "step " << step;

        MakeWindowsAnew();
        g_destroyedOnceFound = FindAllWindows(nullptr, kClass, nullptr)[step];
        const std::vector<HWND> found = FindAllWindows(nullptr, kClass, nullptr, &FindThenDestroyTheOneFound);
        EXPECT_EQ(g_destroyedOnceFound, nullptr) << "step " << step;
        EXPECT_EQ(Sorted(found), Sorted(StillThere())) << "step " << step;
        EXPECT_EQ(found.size(), m_windows.size() - 1) << "step " << step;
    }
}

TEST_F(FindAllWindowsTest, FindsByTitleAndMessageOnlyWindowsOfAProcess) {
    SetWindowTextW(m_windows[1], L"Palmora walk title");
    EXPECT_EQ(FindAllWindows(nullptr, nullptr, L"Palmora walk title"), std::vector<HWND>{m_windows[1]});

    const HWND messageOnly = CreateWindowW(kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           GetModuleHandleW(nullptr), nullptr);
    m_windows.push_back(messageOnly);
    const std::vector<HWND> ours = MessageOnlyWindowsOfProcess(GetCurrentProcessId());
    EXPECT_NE(std::find(ours.begin(), ours.end(), messageOnly), ours.end());
    EXPECT_EQ(std::find(ours.begin(), ours.end(), m_windows[0]), ours.end());
}

}  // namespace
