#include "tasks/EndTaskQuestion.h"

#include <cwchar>

#include "tasks/AppManItem.h"

namespace {

// A question box standing on this thread. A touch dispatched while one stands may ask
// another: the innermost links to the one it stands in.
struct StandingBox {
    HWND box = nullptr;
    StandingBox* outer = nullptr;
};

thread_local StandingBox* t_innermost = nullptr;
thread_local bool t_quitting = false;

bool IsDialogBox(HWND window, const CREATESTRUCTW* create) {
    wchar_t className[8] = {};
    return !(create->style & WS_CHILD) && GetClassNameW(window, className, 8) && wcscmp(className, L"#32770") == 0;
}

// The first dialog window made while the innermost question has none is its box.
LRESULT CALLBACK NoteQuestionBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_innermost && !t_innermost->box) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (IsDialogBox(window, reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs)) t_innermost->box = window;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps the box of a message box shown in its scope where a quit finds it.
class CStandingQuestion {
public:
    CStandingQuestion() : m_hook(SetWindowsHookExW(WH_CBT, &NoteQuestionBox, nullptr, GetCurrentThreadId())) {
        m_standing.outer = t_innermost;
        t_innermost = &m_standing;
    }
    ~CStandingQuestion() {
        t_innermost = m_standing.outer;
        if (m_hook) UnhookWindowsHookEx(m_hook);
    }
    CStandingQuestion(const CStandingQuestion&) = delete;
    CStandingQuestion& operator=(const CStandingQuestion&) = delete;

private:
    StandingBox m_standing;
    HHOOK m_hook;
};

bool AskWithMessageBox(const APPWINDOWENTRY& task) {
    CString text;
    text.Format(L"\"%s\" is not responding.\n\nEnd it now? Changes it has not saved will be lost.",
                task.title[0] ? task.title : CPalmoItemAppMan::ProgramTitle(task.path).GetString());
    CStandingQuestion standing;
    const int answer = MessageBoxW(nullptr, text, L"Tapdeck",
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TOPMOST | MB_SETFOREGROUND);
    return answer == IDYES && !t_quitting;
}

EndTaskQuestion g_endTaskQuestion = &AskWithMessageBox;

}  // namespace

void SetEndTaskQuestion(EndTaskQuestion question) { g_endTaskQuestion = question ? question : &AskWithMessageBox; }

bool AskToEndTask(const APPWINDOWENTRY& task) { return !t_quitting && g_endTaskQuestion(task); }

void CloseEndTaskQuestionsForQuit() {
    t_quitting = true;
    for (StandingBox* standing = t_innermost; standing; standing = standing->outer)
        if (standing->box && IsWindow(standing->box)) EndDialog(standing->box, IDNO);
}
