// The question whether to end a task whose window stopped answering after it was asked
// to close. A quit must not wait for its user (asked inside a touch, it would hold the
// touch, which the quit waits for): a quit closes the question (the answer is then no)
// and no question follows it.
#pragma once

#include <windows.h>

#include "winlist/AppWindowList.h"

// Asks the user whether to end the task; true to end it. The default asks with a
// message box above every window; tests give their own answer (null brings the
// default back).
using EndTaskQuestion = bool (*)(const APPWINDOWENTRY& task);
void SetEndTaskQuestion(EndTaskQuestion question);

// The question, on the user-interface thread; false without asking once the program
// quits.
bool AskToEndTask(const APPWINDOWENTRY& task);

// The program quits: the questions that stand on this thread close with no for their
// answer, and none is asked from then on.
void CloseEndTaskQuestionsForQuit();
