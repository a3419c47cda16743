#include "framework/app/UpdaterProcess.h"

#include <gtest/gtest.h>

#include "classlib/Window.h"

using namespace wizet;

namespace {

TEST(UpdaterAccount, AdministratorsOnNtAnyoneOnWindows9xAndTheCopierFromVistaOn) {
    struct Case {
        bool nt;
        DWORD major;
        BOOL admin;
        BOOL allowed, elevated;
    } cases[] = {
        {true, 5, FALSE, FALSE, FALSE},  // a standard user on XP
        {true, 5, TRUE, TRUE, FALSE},
        {true, 6, TRUE, TRUE, TRUE},     // Vista and later: the copy manager installs
        {true, 6, FALSE, FALSE, TRUE},
        {false, 4, FALSE, TRUE, FALSE},  // Windows 98
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nt << " " << c.major << " " << c.admin);
        const UpdateAccountDecision d = DecideUpdateAccount(c.nt, c.major, c.admin);
        EXPECT_EQ(c.allowed, d.allowed);
        EXPECT_EQ(c.elevated, d.elevatedCopier);
    }
}

TEST(UpdaterExclusionName, KindsAppendTheirScope) {
    EXPECT_EQ(CStringA("QVUPDATER-1"), CreateExclusionName("QVUPDATER-1", 0));
    EXPECT_EQ(CStringA("QVUPDATER-1"), CreateExclusionName("QVUPDATER-1", 7));
    const CStringA desktop = CreateExclusionName("base", 1);
    EXPECT_EQ(0, desktop.Find("base-"));
    EXPECT_GT(desktop.GetLength(), 5);
    const CStringA session = CreateExclusionName("base", 2);
    EXPECT_EQ(4 + 1 + 16, session.GetLength());
    EXPECT_EQ(0, CreateExclusionName("base", 3).Find("base-"));
}

// A window that answers the probe as a running instance would, or with another value.
class ProbeAnswerer : public CWnd {
public:
    ProbeAnswerer(UINT probe, LRESULT answer) : m_probe(probe), m_answer(answer) {
        CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_probe) return m_answer;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    UINT m_probe;
    LRESULT m_answer;
};

TEST(UpdaterInstance, OnlyAWindowAnsweringWithTheProbesIdIsTheRunningInstance) {
    const UINT probe = RegisterWindowMessageA("Palmora_Test_UPDATER_ARE_YOU_ME");
    ProbeAnswerer impostor(probe, 1);
    EXPECT_EQ(nullptr, FindPreviousInstance(probe));
    ProbeAnswerer running(probe, probe);
    EXPECT_EQ(running.m_hWnd, FindPreviousInstance(probe));
}

}  // namespace
