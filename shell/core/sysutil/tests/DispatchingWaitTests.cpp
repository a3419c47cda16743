#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "classlib/Window.h"
#include "sysutil/DispatchingWait.h"

namespace {

// A window that records the codes of WM_APP it receives.
class Recorder : public CWnd {
public:
    Recorder() { CreateMessageOnly(); }
    ~Recorder() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) {
            codes.push_back(static_cast<int>(wParam));
            return wParam + 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> codes;
};

// Leaves nothing queued for the next case: a quit left behind would end it.
void DrainQueue() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(DispatchingWait, DispatchesUntilTheWorkerEnds) {
    Recorder window;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        PostMessageW(window.m_hWnd, WM_APP, 1, 0);
        Sleep(50);
        PostMessageW(window.m_hWnd, WM_APP, 2, 0);
        SetEvent(done);
    });
    EXPECT_TRUE(WaitDispatchingMessages(done, 10000));
    worker.join();
    DrainQueue();
    EXPECT_EQ((std::vector<int>{1, 2}), window.codes);

    ResetEvent(done);
    EXPECT_FALSE(WaitDispatchingMessages(done, 50));  // nothing signals it
    CloseHandle(done);
}

TEST(DispatchingWait, AQuitStopsTheDispatchingAndIsPostedAgainAfterTheWait) {
    Recorder window;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD waiter = GetCurrentThreadId();
    LRESULT answer = 0;
    std::thread worker([&] {
        PostThreadMessageW(waiter, WM_QUIT, 7, 0);
        PostMessageW(window.m_hWnd, WM_APP, 3, 0);
        Sleep(100);
        // After the quit, messages other threads send are still answered.
        answer = SendMessageW(window.m_hWnd, WM_APP, 4, 0);
        SetEvent(done);
    });
    EXPECT_TRUE(WaitDispatchingMessages(done, 10000));
    worker.join();
    EXPECT_EQ(5, answer);
    EXPECT_EQ((std::vector<int>{4}), window.codes);  // the posted one waits for the main loop

    MSG msg;
    ASSERT_EQ(1, GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(static_cast<UINT>(WM_APP), msg.message);
    EXPECT_EQ(0, GetMessageW(&msg, nullptr, 0, 0));  // then the quit, with its code
    EXPECT_EQ(7u, msg.wParam);
    CloseHandle(done);
}

TEST(DispatchingWait, AnsweringSentMessagesLeavesThePostedOnesQueued) {
    Recorder window;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LRESULT answer = 0;
    std::thread worker([&] {
        PostMessageW(window.m_hWnd, WM_APP, 1, 0);
        // A worker that sends to the waiting thread before it ends must not block.
        answer = SendMessageW(window.m_hWnd, WM_APP, 2, 0);
        SetEvent(done);
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitAnsweringSentMessages(done, 10000));
    worker.join();
    EXPECT_EQ(3, answer);
    EXPECT_EQ((std::vector<int>{2}), window.codes);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, window.m_hWnd, WM_APP, WM_APP, PM_REMOVE));  // the posted one is still queued
    EXPECT_EQ(1u, msg.wParam);
    DrainQueue();

    ResetEvent(done);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitAnsweringSentMessages(done, 50));
    CloseHandle(done);
}

// A look without waiting (a limit of 0, or one already used up) still sees a handle
// that is signalled.
TEST(DispatchingWait, AZeroLimitStillSeesASignalledHandle) {
    HANDLE done = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WAIT_OBJECT_0, WaitAnsweringSentMessages(done, 0));
    EXPECT_TRUE(WaitDispatchingMessages(done, 0));
    ResetEvent(done);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitAnsweringSentMessages(done, 0));
    EXPECT_FALSE(WaitDispatchingMessages(done, 0));
    CloseHandle(done);
}

// Without a handle the wait is a pause that keeps the thread's messages going (a
// polling loop's step); a quit ends it at once and stays for the main loop.
TEST(DispatchingWait, WithoutAHandleItDispatchesForTheTimeAndStopsAtAQuit) {
    Recorder window;
    PostMessageW(window.m_hWnd, WM_APP, 1, 0);
    bool quit = true;
    DWORD start = GetTickCount();
    EXPECT_FALSE(WaitDispatchingMessages(nullptr, 150, &quit));
    EXPECT_GE(GetTickCount() - start, 140u);
    EXPECT_FALSE(quit);
    EXPECT_EQ((std::vector<int>{1}), window.codes);

    PostQuitMessage(9);
    PostMessageW(window.m_hWnd, WM_APP, 2, 0);
    start = GetTickCount();
    EXPECT_FALSE(WaitDispatchingMessages(nullptr, 30000, &quit));
    EXPECT_LT(GetTickCount() - start, 10000u);  // at once, not when the 30 s are over
    EXPECT_TRUE(quit);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    EXPECT_EQ(9u, msg.wParam);
}

// A mutex a thread of its own takes, and lets go when told to (or, told to end, never):
// what a process that opened a mutex by name and holds it does.
class CMutexHolder {
public:
    enum class Delivery { none, send, post };
    // Once it holds the mutex, the holder delivers WM_APP to window (when given).
    explicit CMutexHolder(HWND window = nullptr, Delivery delivery = Delivery::none) {
        m_thread = std::thread([this, window, delivery] {
            WaitForSingleObject(mutex, INFINITE);
            SetEvent(m_holds);
            DWORD_PTR answer = 0;
            if (delivery == Delivery::send) SendMessageTimeoutW(window, WM_APP, 6, 0, SMTO_NORMAL, 30000, &answer);
            if (delivery == Delivery::post) PostMessageW(window, WM_APP, 6, 0);
            // Not let go by then: the waiter did not take the message it was given.
            m_letGoByTheBound = WaitForSingleObject(m_letGo, 60000) != WAIT_OBJECT_0;
            if (!m_abandon) ReleaseMutex(mutex);
        });
        WaitForSingleObject(m_holds, 10000);
    }
    ~CMutexHolder() {
        LetGo();
        if (m_thread.joinable()) m_thread.join();
        CloseHandle(m_holds);
        CloseHandle(m_letGo);
        CloseHandle(mutex);
    }
    void LetGo() { SetEvent(m_letGo); }
    // Its thread ends holding the mutex.
    void EndWithoutLettingGo() {
        m_abandon = true;
        LetGo();
        m_thread.join();
    }
    bool LetGoByTheBound() const { return m_letGoByTheBound; }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);

private:
    HANDLE m_holds = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> m_abandon{false};
    std::atomic<bool> m_letGoByTheBound{false};
    std::thread m_thread;
};

// Lets the holder go when the waiting thread handles its message.
class LettingGo : public Recorder {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP && holder) holder->LetGo();
        return Recorder::WindowProc(message, wParam, lParam);
    }
    CMutexHolder* holder = nullptr;
};

// The holder lets the mutex go only once the waiting thread has handled the message
// it sent or posted: a wait that handles none never gets the mutex.
TEST(DispatchingWait, AMutexHeldElsewhereIsTakenWhileTheThreadsMessagesAreHandled) {
    for (const CMutexHolder::Delivery delivery : {CMutexHolder::Delivery::send, CMutexHolder::Delivery::post}) {
        SCOPED_TRACE(delivery == CMutexHolder::Delivery::send ? "sent" : "posted");
        LettingGo window;
        bool taken = false, quit = true;
        {
            CMutexHolder holder(window.m_hWnd, delivery);
            window.holder = &holder;
            taken = TakeMutexDispatchingMessages(holder.mutex, 60000, &quit);
            EXPECT_FALSE(holder.LetGoByTheBound());
            if (taken) {
                EXPECT_TRUE(ReleaseMutex(holder.mutex));
            }
            window.holder = nullptr;
        }
        EXPECT_TRUE(taken);
        EXPECT_FALSE(quit);
        EXPECT_EQ((std::vector<int>{6}), window.codes);
        DrainQueue();
    }
}

TEST(DispatchingWait, AMutexIsNotTakenWithinTheLimitWhileHeldAndIsOnceAbandoned) {
    CMutexHolder holder;
    EXPECT_FALSE(TakeMutexDispatchingMessages(holder.mutex, 100));
    holder.EndWithoutLettingGo();
    ASSERT_TRUE(TakeMutexDispatchingMessages(holder.mutex, 30000));
    EXPECT_TRUE(ReleaseMutex(holder.mutex));  // this thread's now
}

// The program is going: the mutex is not waited for, and the quit stays for the main loop.
TEST(DispatchingWait, AQuitEndsTheWaitForAMutexAtOnce) {
    CMutexHolder holder;
    PostQuitMessage(4);
    bool quit = false;
    const bool taken = TakeMutexDispatchingMessages(holder.mutex, 60000, &quit);
    holder.LetGo();
    EXPECT_FALSE(holder.LetGoByTheBound()) << "the wait went on after the quit";
    EXPECT_FALSE(taken);
    if (taken) ReleaseMutex(holder.mutex);
    EXPECT_TRUE(quit);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    EXPECT_EQ(4u, msg.wParam);
}

}  // namespace
