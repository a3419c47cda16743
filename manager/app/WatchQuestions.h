// The question a watch asks a main program's window when its time is up (does it still
// take messages?), asked on a thread of its own: a window may take the question's whole
// time to answer, and a stream of watch requests must never hold the dialog's thread
// for that time each.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

class CWatchQuestions {
public:
    struct Answer {
        UINT_PTR watchId;
        bool answered;  // the window took the question within its time
    };

    // What the asking threads share with the object.
    struct Shared;

    CWatchQuestions();
    // Asks window as asker; once it has the answer, posts message (which carries
    // nothing: the answer waits here) to notify. false when no thread could ask.
    bool Ask(UINT_PTR watchId, HWND window, HWND asker, HWND notify, UINT message);
    // The answers that came since the last call.
    std::vector<Answer> TakeAnswers();

private:
    // Shared with the threads still asking: they may outlive this object.
    std::shared_ptr<Shared> m_shared;
};
