/*
 * Checks the store of hidden dialog windows that are created in idle moments and handed out when a
 * dialog is created. The tests set how many to keep for one template, fill the store by calling
 * the idle step themselves or by running a main loop, and then compare the counts. A hook that
 * counts window creations tells a dialog taken from the store from one newly made. The store
 * outlives a single test, so each test sets the kept count back to 0 before it ends.
 */
#include "classlib/DialogsMadeAhead.h"

#include <gtest/gtest.h>

#include <vector>

#include "classlib/App.h"
#include "classlib/Dialog.h"
#include "TestDialogIds.h"

namespace {

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// What the main loop does while no message waits, until the count of waiting windows
// is reached; false when no more are made before.
bool MakeUntilWaiting(size_t count) {
    while (CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG) < count)
        if (!MakeDialogAheadWhileIdle()) return false;
    // More than asked for is a failure too: with two waiting and a count of 1 the loop does not
    // run and the result is false.
    return CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG) == count;
}

// Counts the windows created on this thread while it lives.
class CreationCount {
public:
    CreationCount() {
        s_count = 0;
        // Limited to this thread, but it sees child windows as well, so a dialog's controls count
        // too.
        m_hook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~CreationCount() { UnhookWindowsHookEx(m_hook); }
    int Count() const { return s_count; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) ++s_count;
        // Passes on the next hook's answer, since a nonzero result here would prevent the window
        // from being created.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Static because the hook procedure gets no object pointer. Each new counter sets it to 0, so
    // two must not live at once.
    static int s_count;
    HHOOK m_hook;
};
int CreationCount::s_count = 0;

class InitCountingDialog : public CDialog {
public:
    explicit InitCountingDialog(bool endAtOnce = false) : CDialog(IDD_TEST_DIALOG), m_endAtOnce(endAtOnce) {}
    BOOL OnInitDialog() override {
        ++inits;
        labelFound = GetDlgItem(IDC_TEST_LABEL) != nullptr;
        // Shows that the object is already tied to its window when OnInitDialog runs.
        objectFound = CWnd::FromHandlePermanent(m_hWnd) == this;
        if (m_endAtOnce) EndDialog(IDCANCEL);
        return TRUE;
    }
    int inits = 0;
    bool labelFound = false;
    bool objectFound = false;

private:
    bool m_endAtOnce;
};

class Owner : public CWnd {};

TEST(DialogsMadeAhead, CreateTakesOneAsIfItWereCreated) {
    Owner owner;
    ASSERT_TRUE(owner.CreateEx(WS_EX_TOOLWINDOW, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 2);
    ASSERT_TRUE(MakeUntilWaiting(2));

    InitCountingDialog dialog;
    {
        // The inner scope removes the hook right after the creation, so later windows are not
        // counted.
        CreationCount created;
        ASSERT_TRUE(dialog.Create(IDD_TEST_DIALOG, &owner));
        EXPECT_EQ(0, created.Count()) << "the window (and its controls) were made ahead";
    }
    EXPECT_EQ(1, dialog.inits);
    EXPECT_TRUE(dialog.labelFound);
    EXPECT_TRUE(dialog.objectFound);
    EXPECT_EQ(owner.m_hWnd, GetWindow(dialog.m_hWnd, GW_OWNER));
    EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
    // Its controls, made ahead with it, are its own children.
    EXPECT_EQ(dialog.m_hWnd, GetParent(GetDlgItem(dialog.m_hWnd, IDC_TEST_LABEL)));
    // Two were waiting and one was taken.
    EXPECT_EQ(1u, CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG));
    EXPECT_TRUE(MakeDialogAheadWhileIdle()) << "the taken window is replaced at the next idle moment";
    EXPECT_FALSE(MakeDialogAheadWhileIdle()) << "and no more than kept are made";

    // One that ends itself in OnInitDialog was not made, as with a creation.
    InitCountingDialog ending(true);
    EXPECT_FALSE(ending.Create(IDD_TEST_DIALOG, nullptr));
    EXPECT_EQ(nullptr, ending.m_hWnd);

    // Waiting windows destroyed behind the keeper's back are not handed out.
    ASSERT_TRUE(MakeUntilWaiting(2));
    struct Waiting {
        static BOOL CALLBACK Collect(HWND hwnd, LPARAM found) {
            // Waiting windows are told apart by three signs: no library object, not visible, and
            // the template's label inside. The first leaves out the dialog created above, which is
            // hidden and has the label too.
            if (!CWnd::FromHandlePermanent(hwnd) && !IsWindowVisible(hwnd) && GetDlgItem(hwnd, IDC_TEST_LABEL))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
            return TRUE;
        }
    };
    std::vector<HWND> waiting;
    EnumThreadWindows(GetCurrentThreadId(), &Waiting::Collect, reinterpret_cast<LPARAM>(&waiting));
    ASSERT_EQ(2u, waiting.size());
    for (HWND hwnd : waiting) DestroyWindow(hwnd);
    // With nothing to be kept, no replacement can be waiting when the next dialog is created.
    KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 0);
    EXPECT_EQ(0u, CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG));
    InitCountingDialog fresh;
    {
        CreationCount created;
        ASSERT_TRUE(fresh.Create(IDD_TEST_DIALOG, &owner));
        EXPECT_GT(created.Count(), 0) << "none waits: the dialog is created";
    }
    EXPECT_EQ(1, fresh.inits);
    // Destroyed while the objects are still whole; CWnd's destructor would detach a window before
    // destroying it.
    fresh.DestroyWindow();
    dialog.DestroyWindow();
}

// A program that keeps two windows ahead and looks, at each tick of a timer (whose
// message comes only when no other waits), how many wait.
class IdleApp : public CWinApp {
public:
    class Watcher : public CWnd {
    public:
        explicit Watcher(IdleApp* app) : m_app(app) {}
        void OnTimer(UINT_PTR) override {
            m_app->seen = CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG);
            // Ends the loop once both windows wait. The 500th tick ends it otherwise, at least
            // five seconds at 10 ms each, so a loop that makes none fails the test instead of
            // hanging it.
            if (m_app->seen == 2 || ++m_app->ticks == 500) ::PostQuitMessage(0);
        }

    private:
        IdleApp* m_app;
    };
    BOOL InitInstance() override {
        KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 2);
        // Read before the loop starts, so that a run whose watcher cannot be created still reports
        // a real count.
        seen = CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG);
        if (!watcher.CreateMessageOnly(L"watcher")) return FALSE;
        watcher.SetTimer(1, 10);
        return TRUE;
    }
    int ExitInstance() override {
        watcher.DestroyWindow();
        // Destroys the windows still waiting, which the test checks after the run.
        KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 0);
        return 0;
    }
    // The application is still under construction here; the watcher only stores the pointer and
    // uses it once its timer runs.
    Watcher watcher{this};
    size_t seen = 0;
    int ticks = 0;
};

TEST(DialogsMadeAhead, TheMainLoopMakesThemWhileNoMessageWaits) {
    IdleApp app;
    app.RunApplication(GetModuleHandleW(nullptr), L"", SW_SHOW);
    EXPECT_EQ(2u, app.seen) << "after " << app.ticks << " ticks";
    EXPECT_EQ(0u, CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG));
}

TEST(DialogsMadeAhead, AKeptCountOfNoneDestroysThoseWaiting) {
    KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 3);
    ASSERT_TRUE(MakeUntilWaiting(3));
    // Lowering the count destroys the surplus at once: of three waiting, one is left.
    KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 1);
    EXPECT_EQ(1u, CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG));
    KeepDialogsMadeAhead(Module(), IDD_TEST_DIALOG, 0);
    EXPECT_EQ(0u, CountDialogsMadeAhead(Module(), IDD_TEST_DIALOG));
    struct Left {
        static BOOL CALLBACK Count(HWND hwnd, LPARAM count) {
            // Looks at the real windows of the thread, so one dropped from the count but not
            // destroyed would be found.
            if (GetDlgItem(hwnd, IDC_TEST_LABEL)) ++*reinterpret_cast<int*>(count);
            return TRUE;
        }
    };
    int left = 0;
    EnumThreadWindows(GetCurrentThreadId(), &Left::Count, reinterpret_cast<LPARAM>(&left));
    EXPECT_EQ(0, left);
}

}  // namespace
