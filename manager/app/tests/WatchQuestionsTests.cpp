#include "app/WatchQuestions.h"

#include <gtest/gtest.h>

#include <thread>

#include "MessagePump.h"
#include "agent/ManagerIpcCodes.h"
#include "app/ManagerMessages.h"
#include "classlib/Window.h"

namespace {

// A window of a thread of its own that takes the watch's question and holds it until
// let go, as a main program that is slow to answer does.
class CHoldingWindow {
public:
    CHoldingWindow() {
        s_self = this;
        m_thread = std::thread([this] {
            window = CreateWindowExW(0, L"STATIC", L"Tapdeck", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CHoldingWindow::Procedure));
            SetEvent(m_created);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
            DestroyWindow(window);
        });
        WaitForSingleObject(m_created, 10000);
    }
    ~CHoldingWindow() {
        LetGo();
        PostMessageW(window, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_created);
        CloseHandle(m_asked);
        CloseHandle(m_letGo);
        s_self = nullptr;
    }
    // Waits (far beyond a question's delivery) for the question to come.
    bool Asked() const { return WaitForSingleObject(m_asked, 30000) == WAIT_OBJECT_0; }
    void LetGo() { SetEvent(m_letGo); }
    HWND window = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == TapdeckIpcMessage() && wParam == AGENT_TD_RU_TD && s_self) {
            SetEvent(s_self->m_asked);
            WaitForSingleObject(s_self->m_letGo, 60000);
            return 200;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static CHoldingWindow* s_self;
    HANDLE m_created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_asked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread m_thread;
};
CHoldingWindow* CHoldingWindow::s_self = nullptr;

// Counts the answers' notices.
class CNotified : public CWnd {
public:
    CNotified() { CreateMessageOnly(); }
    ~CNotified() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MGR_WATCH_ANSWERED) ++notices;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int notices = 0;
};

// The question is out while the asking thread goes on: the window, let go only once
// the question was asked and the call returned, answers within its time. Asked on the
// caller's thread, the call would wait the question's whole time and find no answer.
TEST(WatchQuestions, AreAskedApartAndTheirAnswersWaitForTheNotice) {
    CNotified notified;
    CWatchQuestions questions;
    {
        CHoldingWindow slow;
        ASSERT_TRUE(questions.Ask(3007, slow.window, notified.m_hWnd, notified.m_hWnd, WM_MGR_WATCH_ANSWERED));
        ASSERT_TRUE(slow.Asked());
        slow.LetGo();
        ASSERT_TRUE(PumpUntil([&] { return notified.notices == 1; }, 30000));
    }
    std::vector<CWatchQuestions::Answer> answers = questions.TakeAnswers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(3007u, answers[0].watchId);
    EXPECT_TRUE(answers[0].answered);
    EXPECT_TRUE(questions.TakeAnswers().empty());

    // A window that holds the question beyond its time did not answer.
    CHoldingWindow stuck;
    ASSERT_TRUE(questions.Ask(3008, stuck.window, notified.m_hWnd, notified.m_hWnd, WM_MGR_WATCH_ANSWERED));
    ASSERT_TRUE(PumpUntil([&] { return notified.notices == 2; }, 30000));
    answers = questions.TakeAnswers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(3008u, answers[0].watchId);
    EXPECT_FALSE(answers[0].answered);
}

}  // namespace
