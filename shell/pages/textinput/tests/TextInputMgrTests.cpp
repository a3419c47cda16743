#include "TextInputStandin.h"
#include "textinput/ProcessWindow.h"
#include "textinput/TextInputMgr.h"
#include "classlib/Window.h"
#include "ProcessWindows.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <ios>
#include <string>
#include <utility>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

namespace {

// Waits, pumping nothing, until the condition holds or 10 s passed.
template <typename F>
bool WaitFor(F condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        Sleep(10);
    }
    return condition();
}

// Whether a keyboard program this test process started still has its window (tests
// run side by side start keyboard programs of their own).
bool OwnKeyboardProgramShows() {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return true;  // unknown: judged as still there
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId()) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    for (HWND window : FindAllWindows(nullptr, L"PalmoUITextInputStandin", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (std::find(children.begin(), children.end(), process) != children.end()) return true;
    }
    return false;
}

class TextInputProgram : public ::testing::Test {
protected:
    void SetUp() override {
        static LONG counter = 0;
        id = (static_cast<UINT_PTR>(GetCurrentProcessId()) << 8) | static_cast<UINT_PTR>(InterlockedIncrement(&counter));
        mgr = new CTextInputMgr();
        mgr->AddRef();
    }
    void TearDown() override {
        if (mgr) CloseProgram();
    }
    ITextInputCtrl* Ctrl() { return mgr; }
    ITextInputMgr* Mgr() { return mgr; }
    void OpenProgram() {
        ASSERT_EQ(S_OK, Ctrl()->Open(id, 400, 200, 900, 500, L"C:\\suggest_text.dat", 0, 1));
        ASSERT_NE(nullptr, mgr->GetProgramWindow());
    }
    // The last release closes the program.
    void CloseProgram() {
        HWND window = mgr->GetProgramWindow();
        mgr->Release();
        mgr = nullptr;
        if (window) {
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }));
        }
    }
    // What the stand-in counted of a message: how often (0) or its last wParam (1).
    LRESULT Asked(UINT message, int what) { return Mgr()->SendRequest(what, message); }

    UINT_PTR id = 0;
    CTextInputMgr* mgr = nullptr;
};

TEST_F(TextInputProgram, OpensOnceAndClosesWithTheLastReference) {
    OpenProgram();
    HWND first = mgr->GetProgramWindow();
    EXPECT_EQ(first, FindProcessMainWindow([&] {
                  DWORD pid = 0;
                  GetWindowThreadProcessId(first, &pid);
                  return pid;
              }()));
    EXPECT_EQ(S_OK, Ctrl()->Open(id, 0, 0, 10, 10, L"", 0, 1));
    EXPECT_EQ(first, mgr->GetProgramWindow());
    EXPECT_EQ(1, Asked(WM_TI_INIT, 0));  // the second Open started nothing
    CloseProgram();
}

TEST_F(TextInputProgram, KeysAreKeptRelativeToTheInputRectangle) {
    OpenProgram();
    const int key = Mgr()->AddKeyRect({500, 300, 560, 340});
    EXPECT_EQ(1, key);
    ASSERT_EQ(1, Ctrl()->GetKeyCount());
    EXPECT_EQ((RECT{100, 95, 160, 150}), Ctrl()->GetKeyRect(0));
    EXPECT_EQ((RECT{0, 0, 0, 0}), Ctrl()->GetKeyRect(1));
    Mgr()->RemoveKeyRect(key);
    EXPECT_EQ(0, Ctrl()->GetKeyCount());
}

TEST_F(TextInputProgram, LongTextIsCutTo1024Characters) {
    OpenProgram();
    std::wstring text(1500, L'x');
    text[1023] = L'y';
    Mgr()->SetText(text.c_str());
    BSTR back = Mgr()->GetText(0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(1024u, SysStringLen(back));
    EXPECT_EQ(L'y', back[1023]);
    SysFreeString(back);
}

TEST_F(TextInputProgram, ShowPostsOnlyChangesAndGatesTheResultRectangle) {
    OpenProgram();
    EXPECT_EQ((RECT{0, 0, 0, 0}), Ctrl()->GetResultRect());  // hidden
    Mgr()->Show(1);
    Mgr()->Show(1);
    Mgr()->Show(0);
    Mgr()->Show(1);
    // Posted in order: once the last one (shown) arrived, every earlier one did.
    ASSERT_TRUE(WaitFor([&] { return Asked(WM_TI_SHOW, 0) >= 3 && Asked(WM_TI_SHOW, 1) == 1; }));
    EXPECT_EQ(3, Asked(WM_TI_SHOW, 0));
    EXPECT_EQ((RECT{0, 0, 500, 300}), Ctrl()->GetResultRect());
    ASSERT_TRUE(WaitFor([&] { return Ctrl()->GetInputArea().right != 0; }));
    Mgr()->SetOffset(20);
    EXPECT_EQ((RECT{0, 20, 500, 320}), Ctrl()->GetInputArea());

    const int style[6] = {40, 0, 0, 0, 0, 0};
    EXPECT_EQ(1, Ctrl()->SetStyle(style, 1.5, 2.5));
    EXPECT_EQ((RECT{0, 40, 500, 300}), Ctrl()->GetResultRect());
}

// The main program asks at every touch start while the page is open: a keyboard
// program that hangs may cost it a moment, never the interface. Once a call found it
// silent, the proxy does not ask it again for a while (its quiet time).
constexpr DWORD kHangMs = 5000, kQuietMs = 2000, kCommandBoundMs = 1000;
TEST_F(TextInputProgram, AHungProgramHoldsNoCallLongerThanItsBoundAndIsTalkedToAgainLater) {
    OpenProgram();
    Mgr()->Show(1);
    ASSERT_TRUE(WaitFor([&] { return Ctrl()->GetInputArea().right != 0; }));

    PostMessageW(mgr->GetProgramWindow(), WM_TI_STANDIN_HANG, kHangMs, 0);
    ASSERT_TRUE(WaitFor([&] {  // it hangs now
        DWORD_PTR answer = 0;
        return !SendMessageTimeoutW(mgr->GetProgramWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer);
    }));
    // Each call while it hangs, timed.
    std::vector<std::pair<DWORD, DWORD>> calls;  // when each began and ended
    const auto timed = [&](const std::function<void()>& call) {
        const DWORD start = GetTickCount();
        call();
        calls.emplace_back(start, GetTickCount());
    };
    timed([&] { EXPECT_EQ((RECT{0, 0, 0, 0}), Ctrl()->GetInputArea()); });  // the touch question
    timed([&] { EXPECT_EQ(0, Mgr()->AddKeyRect({500, 300, 560, 340})); });
    timed([&] { EXPECT_EQ(0, Ctrl()->GetKeyCount()); });
    timed([&] { Mgr()->SetOffset(20); });
    timed([&] { Mgr()->SetText(L"abc"); });
    timed([&] { SysFreeString(Mgr()->GetText(0)); });
    // No call waits on the hung program: each returns within its bound (a second at
    // most), long before the program answers again.
    for (const auto& call : calls) EXPECT_LT(call.second - call.first, kHangMs / 2);
    // The touch question asked and waited out its bound. The commands that ended within
    // the quiet time after it gave up at once: each took far less than a command's
    // bound, which asking would have cost. (A slow machine's later command may ask
    // again, and wait.)
    for (size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].second - calls[0].first >= kQuietMs) continue;
        EXPECT_LT(calls[i].second - calls[i].first, kCommandBoundMs / 2)
            << "call " << i << " asked a program that had just not answered";
    }
    // Once it answers again, so does the proxy.
    ASSERT_TRUE(WaitFor([&] { return Ctrl()->GetInputArea().right != 0; }));
    EXPECT_EQ(1, Mgr()->AddKeyRect({500, 300, 560, 340}));
}

// The main program's window, as another program sends to it (a close, a quit) while
// the proxy waits for the keyboard program: whether the message ran inside the call.
class CCallWatcher : public CWnd {
public:
    static constexpr UINT kProbe = WM_APP + 77;
    CCallWatcher() { CreateMessageOnly(); }
    ~CCallWatcher() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProbe) {
            ++taken;
            takenInsideCall += inCall ? 1 : 0;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool inCall = false;
    int taken = 0;
    int takenInsideCall = 0;
};

// A message sent to the main program while the proxy waits for the keyboard program
// waits until the call is over: run inside it, a close would free the proxy under its
// own call.
TEST_F(TextInputProgram, AMessageSentDuringACallIsNotTakenInsideIt) {
    OpenProgram();
    CCallWatcher watcher;
    DWORD_PTR armed = 0;
    ASSERT_TRUE(SendMessageTimeoutW(mgr->GetProgramWindow(), WM_TI_STANDIN_SEND_BACK,
                                    reinterpret_cast<WPARAM>(watcher.m_hWnd), CCallWatcher::kProbe, SMTO_NORMAL, 10000,
                                    &armed));
    watcher.inCall = true;
    Mgr()->SetText(L"abc");  // the keyboard program sends to the watcher inside this command
    watcher.inCall = false;
    ASSERT_TRUE(WaitFor([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return watcher.taken > 0;
    }));
    EXPECT_EQ(0, watcher.takenInsideCall);
}

TEST_F(TextInputProgram, WithoutTheProgramNothingHappens) {
    EXPECT_EQ(0, Mgr()->AddKeyRect({1, 2, 3, 4}));
    EXPECT_EQ(0, Ctrl()->GetKeyCount());
    BSTR text = Mgr()->GetText(0);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0u, SysStringLen(text));
    SysFreeString(text);
    EXPECT_EQ((RECT{0, 0, 0, 0}), Ctrl()->GetInputArea());

    // With no window to post to nothing lands in this thread's own queue, where the
    // main loop would take it for one of its own messages.
    Mgr()->PostWindowHandle(1);
    Mgr()->PostKeyState(2, 3);
    Mgr()->PostOp8();
    Mgr()->PostOp9(4);
    Mgr()->PostOp10(5);
    Mgr()->PostKeySelect(6);
    Mgr()->RemoveKeyRect(7);
    Mgr()->Show(1);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << std::hex << msg.message;
}

// A keyboard program slow to get ready, started on a worker: the caller is free at
// once, and the window is the caller's once the worker has told it; a start given up
// before that closes the program it finds, so none is left behind.
class TextInputProgramStart : public TextInputProgram {
protected:
    void SetUp() override {
        TextInputProgram::SetUp();
        hold = CreateEventW(nullptr, TRUE, FALSE, kTextInputStandinHoldEvent);
        ASSERT_NE(nullptr, hold);
        notify = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, notify);
    }
    void TearDown() override {
        SetEvent(hold);
        TextInputProgram::TearDown();
        DestroyWindow(notify);
        CloseHandle(hold);
    }
    bool BeginOpen() { return mgr->BeginOpen(id, {400, 200, 900, 500}, L"", 1, notify, kStarted); }
    // Waits, taking this thread's messages, for the worker's word (at most 30 s).
    bool StartReported() {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
            MSG msg;
            if (PeekMessageW(&msg, notify, kStarted, kStarted, PM_REMOVE)) return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
        }
        return false;
    }

    static constexpr UINT kStarted = WM_APP + 5;
    HANDLE hold = nullptr;
    HWND notify = nullptr;
};

TEST_F(TextInputProgramStart, TheCallerIsFreeWhileTheProgramGetsReadyAndTakesItsWindowWhenTold) {
    ASSERT_TRUE(BeginOpen());
    EXPECT_FALSE(BeginOpen()) << "a second start while one is under way";
    EXPECT_TRUE(mgr->IsOpening());
    EXPECT_EQ(E_PENDING, mgr->FinishOpen());
    EXPECT_EQ(nullptr, mgr->GetProgramWindow());
    SetEvent(hold);
    ASSERT_TRUE(StartReported());
    ASSERT_EQ(S_OK, mgr->FinishOpen());
    EXPECT_NE(nullptr, mgr->GetProgramWindow());
    EXPECT_TRUE(OwnKeyboardProgramShows());
    EXPECT_EQ(1, Asked(WM_TI_INIT, 0));
    EXPECT_EQ(S_FALSE, mgr->FinishOpen()) << "the start is over";
}

TEST_F(TextInputProgramStart, AStartGivenUpClosesTheProgramItFinds) {
    ASSERT_TRUE(BeginOpen());
    mgr->Release();  // the last reference, while the program is not ready
    mgr = nullptr;
    SetEvent(hold);
    ASSERT_TRUE(StartReported());
    EXPECT_TRUE(WaitFor([] { return !OwnKeyboardProgramShows(); }))
        << "the keyboard program stayed";
}

TEST(TextInputProxy, FacesAndBlockName) {
    CTextInputMgr* mgr = new CTextInputMgr();
    ITextInputCtrl* ctrl = nullptr;
    ASSERT_EQ(S_OK, mgr->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ctrl)));
    EXPECT_EQ(static_cast<ITextInputCtrl*>(mgr), ctrl);
    ITextInputMgr* face = nullptr;
    ASSERT_EQ(S_OK, ctrl->QueryInterface(IID_ITextInputMgr, reinterpret_cast<void**>(&face)));
    EXPECT_EQ(static_cast<ITextInputMgr*>(mgr), face);
    face->Release();
    ctrl->Release();  // deletes
    EXPECT_STREQ(L"Local\\PalmoUI_TextInput_1a2b", CTextInputMgr::BlockName(0x1A2B));
}

TEST(ProcessWindow, MissingProgramGivesNoWindow) {
    EXPECT_EQ(nullptr, StartProcessAndFindWindow(L"C:\\no\\such\\program.exe", L""));
}

}  // namespace
