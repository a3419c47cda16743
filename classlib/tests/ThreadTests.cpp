/*
 * Runs a CWinThread subclass on a real thread and checks its exit code and the order of its hooks.
 * The worker thread fills m_journal, and the test reads it only after waiting on the thread
 * handle, so the vector needs no lock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "classlib/Sync.h"
#include "classlib/Thread.h"

namespace {

// Collects the thread messages it is posted and ends with the WM_QUIT code.
class QueueThread : public CWinThread {
public:
    BOOL InitInstance() override {
        m_journal.push_back(-1);
        return m_start;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // Window messages and those below WM_APP are left to normal handling and stay out of the
        // journal.
        if (msg->hwnd || msg->message < WM_APP) return FALSE;
        m_journal.push_back(static_cast<int>(msg->wParam));
        if (msg->wParam == 99) PostQuitMessage(7);
        return TRUE;
    }
    int ExitInstance() override {
        m_journal.push_back(-2);
        // The added 100 proves this return value becomes the exit code: 7 + 100 = 107 after the
        // quit, 0 + 100 after a failed start.
        return CWinThread::ExitInstance() + 100;
    }

    BOOL m_start = TRUE;
    std::vector<int> m_journal;
};

TEST(CWinThread, QueueThreadTakesMessagesPostedAtOnce) {
    QueueThread thread;
    // The object is on the stack and its handle is read after the thread ends, so it must not
    // delete itself.
    thread.m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread.CreateThread());
    // No wait: the queue exists once CreateThread has returned.
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(thread.PostThreadMessage(WM_APP + 1, i, 0));
    ASSERT_TRUE(thread.PostThreadMessage(WM_APP + 1, 99, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hThread, 10000));
    DWORD code = 0;
    GetExitCodeThread(thread.m_hThread, &code);
    EXPECT_EQ(107u, code);
    EXPECT_EQ((std::vector<int>{-1, 1, 2, 3, 99, -2}), thread.m_journal);
}

TEST(CWinThread, FailedStartEndsWithExitInstance) {
    QueueThread thread;
    thread.m_bAutoDelete = FALSE;
    thread.m_start = FALSE;
    ASSERT_TRUE(thread.CreateThread(CREATE_SUSPENDED));
    thread.ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hThread, 10000));
    DWORD code = 0;
    GetExitCodeThread(thread.m_hThread, &code);
    EXPECT_EQ(100u, code);
    EXPECT_EQ((std::vector<int>{-1, -2}), thread.m_journal);
}

}  // namespace
