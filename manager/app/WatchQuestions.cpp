/*
 * Asks each window on a new thread and collects the answers in a locked list. Ask hands a question
 * to the thread, which stores its answer and then posts the message that tells the receiver to
 * call TakeAnswers.
 */
#include "app/WatchQuestions.h"

#include "agent/TapdeckWindows.h"
#include "classlib/Sync.h"

struct CWatchQuestions::Shared {
    CCriticalSection lock;
    std::vector<Answer> answers;
};

namespace {

struct Question {
    std::shared_ptr<CWatchQuestions::Shared> shared;
    UINT_PTR watchId;
    HWND window;
    HWND asker;
    HWND notify;
    UINT message;
};

DWORD WINAPI AskOnItsOwnThread(LPVOID parameter) {
    // The thread owns the question, whose shared pointer keeps the list alive even after the
    // CWatchQuestions object is gone.
    const std::unique_ptr<Question> question(static_cast<Question*>(parameter));
    const bool answered = TapdeckWindowAnswers(question->window, question->asker);
    {
        CSingleLock lock(&question->shared->lock, TRUE);
        question->shared->answers.push_back({question->watchId, answered});
    }
    // Posted after the answer is stored. One TakeAnswers may fetch several answers, so a later
    // message can find none.
    PostMessageW(question->notify, question->message, 0, 0);
    return 0;
}

}  // namespace

CWatchQuestions::CWatchQuestions() : m_shared(std::make_shared<Shared>()) {}

bool CWatchQuestions::Ask(UINT_PTR watchId, HWND window, HWND asker, HWND notify, UINT message) {
    auto* question = new Question{m_shared, watchId, window, asker, notify, message};
    const HANDLE thread = CreateThread(nullptr, 0, &AskOnItsOwnThread, question, 0, nullptr);
    if (!thread) {
        // No thread took the question over, so it is freed here.
        delete question;
        return false;
    }
    CloseHandle(thread);
    return true;
}

std::vector<CWatchQuestions::Answer> CWatchQuestions::TakeAnswers() {
    std::vector<Answer> answers;
    CSingleLock lock(&m_shared->lock, TRUE);
    answers.swap(m_shared->answers);
    return answers;
}
