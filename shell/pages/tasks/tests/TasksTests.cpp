#include "tasks/AppManItem.h"
#include "tasks/EndTaskQuestion.h"
#include "tasks/TaskOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "HungProgramProcess.h"
#include "LauncherFiles.h"
#include "PageFakes.h"
#include "TempFolder.h"
#include "WindowThatHangsWhenMoved.h"
#include "ToolkitTestSupport.h"
#include "itemserver/ItemCommands.h"

namespace {

// Answers the screen rectangles: the TV screen is the primary monitor's right
// half, the touch monitor its left half.
class ScreenServer : public FakeItemServer {
public:
    int STDMETHODCALLTYPE SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam, bool post) override {
        if (message == WM_INT_REQ_SCREEN_RECT && lParam)
            *reinterpret_cast<RECT*>(lParam) = wParam ? tv : monitor;
        return FakeItemServer::SendCommand(sender, message, wParam, lParam, post);
    }
    RECT monitor = {0, 0, 512, 768};
    RECT tv = {512, 0, 1024, 768};
};

HWND MakeTopWindow(LPCWSTR title, int x, int y) {
    HWND window = CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 200, 150, nullptr,
                                  nullptr, nullptr, nullptr);
    return window;
}

int CountEntriesFor(CPalmoItemAppMan* group, HWND window) {
    int found = 0;
    POSITION pos = group->GetHeadChildPosition();
    IPalmoItemClient* child = nullptr;
    while (group->GetNextChild(&pos, &child)) {
        if (static_cast<CPalmoItemAppMan*>(child)->GetTask().window == window) ++found;
        child->Release();
    }
    return found;
}

TEST(TaskRules, RemoteControlPartsAreNeverListed) {
    for (LPCWSTR name : {L"Kelvo Timer.exe", L"kelvo timer.exe", L"KELVO VFD.EXE", L"Kelvo MRC.exe",
                         L"Kelvo VirtualKeyboard.exe"})
        EXPECT_TRUE(CPalmoItemAppMan::IsHiddenLauncherProgram(name)) << name;
    EXPECT_FALSE(CPalmoItemAppMan::IsHiddenLauncherProgram(L"Kelvo Timer2.exe"));
    EXPECT_EQ(CString(L"notepad"), CPalmoItemAppMan::ProgramTitle(L"C:\\Windows\\notepad.exe"));
}

TEST(TaskRules, PlacementPointIsTheTopCentreDroppedBy24) {
    const RECT tv = {1024, 0, 1824, 480};
    // The top edge 30 pixels above the TV screen: the point lies 6 pixels outside.
    const POINT above = PlacementPointOf({1100, -30, 1300, 200});
    EXPECT_EQ(1200, above.x);
    EXPECT_EQ(-6, above.y);
    EXPECT_FALSE(PtInRect(&tv, above));
    EXPECT_TRUE(PtInRect(&tv, PlacementPointOf({1100, -20, 1300, 200})));
}

TEST(TaskRules, MovedWindowsKeepTheirOffsetFromTheTask) {
    const RECT area = {1024, 0, 1824, 480};
    struct Case {
        RECT window;
        POINT reference;
        bool keepSize;
        RECT expected;
    } cases[] = {
        {{100, 50, 300, 250}, {100, 50}, true, {1024, 0, 1224, 200}},
        {{150, 80, 250, 180}, {100, 50}, true, {1074, 30, 1174, 130}},
        {{20, 10, 120, 110}, {100, 50}, true, {1024, 0, 1124, 100}},  // negative offsets count as 0
        {{100, 50, 300, 250}, {100, 50}, false, area},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, MovedRect(c.window, c.reference, area, c.keepSize));
}

TEST(TaskRules, AWindowThatAnswersIsNotHungOneThatSleepsIs) {
    HWND answering = MakeTopWindow(L"answering", 0, 0);
    EXPECT_FALSE(IsWindowHung(answering));
    DestroyWindow(answering);

    HWND sleeping = nullptr;
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread sleeper([&] {
        sleeping = CreateWindowExW(0, L"STATIC", L"sleeping", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetEvent(created);
        WaitForSingleObject(release, 10000);  // never pumps meanwhile
        DestroyWindow(sleeping);
    });
    WaitForSingleObject(created, 10000);
    EXPECT_TRUE(IsWindowHung(sleeping));
    EXPECT_FALSE(BringTaskWindowToFront(sleeping));
    SetEvent(release);
    sleeper.join();
    CloseHandle(created);
    CloseHandle(release);
}

// A window that stays when asked to close, as one asking "save changes?" does.
LRESULT CALLBACK StayOpenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr CloseTiming kQuickClose = {10, 5, 40};

TEST(TaskClosing, AWindowThatStaysButAnswersIsNeverEnded) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = StayOpenProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PagesStayOpen";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"asks to save", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    int asked = 0;
    EXPECT_FALSE(CloseTask(window, GetCurrentProcessId(), [&] { return ++asked, true; }, kQuickClose));
    EXPECT_EQ(0, asked);
    EXPECT_TRUE(IsWindow(window));
    DestroyWindow(window);
}

TEST(TaskClosing, AHungTaskIsEndedOnlyWhenTheUserSaysSo) {
    CHungProgram program(L"Pages test hung");
    ASSERT_TRUE(program.window);
    int asked = 0;
    EXPECT_FALSE(CloseTask(program.window, program.ProcessId(), [&] { return ++asked, false; }, kQuickClose));
    EXPECT_EQ(1, asked);
    EXPECT_FALSE(program.Ended(500));
    EXPECT_FALSE(EndTaskProcess(program.window, program.ProcessId() + 4));  // not the window's process
    EXPECT_FALSE(program.Ended(0));
    EXPECT_TRUE(CloseTask(program.window, program.ProcessId(), [&] { return ++asked, true; }, kQuickClose));
    EXPECT_EQ(2, asked);
    EXPECT_TRUE(program.Ended(5000));
}

// A touch waits on a close: a window that stops answering when the close brings it
// to the front must not hold it.
TEST(TaskClosing, AWindowThatStopsAnsweringWhenBroughtToTheFrontHoldsUpNoClose) {
    CWindowThatHangsWhenMoved target;
    ASSERT_TRUE(target.window);
    int asked = 0;
    bool ended = true;
    // Never agreed to: the window's process is this test's.
    EXPECT_FALSE(target.HeldUp([&] {
        ended = CloseTask(target.window, GetCurrentProcessId(), [&] { return ++asked, false; }, kQuickClose);
    })) << "the close waited for the window that stopped answering";
    EXPECT_FALSE(ended);
    EXPECT_TRUE(target.WasAskedToMove()) << "the close did not bring the window to the front";
    EXPECT_LE(asked, 1);
}

// A quit closes the question whether to end a task (asked inside a touch, it would hold
// the touch, which the quit waits for) with no for its answer, and no question follows.
// The quit comes from a timer the question's own loop dispatches. The case runs on a
// thread of its own, which the quit it leaves behind ends with.
struct QuestionWatch {
    int boxesSeen = 0;
    bool outlivedTheQuit = false;
    HWND handled = nullptr;
};
thread_local QuestionWatch t_questionWatch;

BOOL CALLBACK FindQuestionBox(HWND window, LPARAM found) {
    wchar_t className[8] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, className, 8) && wcscmp(className, L"#32770") == 0 &&
        GetDlgItem(window, IDYES)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK QuitOnceTheQuestionShows(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindQuestionBox, reinterpret_cast<LPARAM>(&box));
    if (box == t_questionWatch.handled) return;
    t_questionWatch.handled = box;
    if (!box) return;
    ++t_questionWatch.boxesSeen;
    CloseEndTaskQuestionsForQuit();
    if (IsWindow(box) && IsWindowVisible(box)) {
        t_questionWatch.outlivedTheQuit = true;
        EndDialog(box, IDCANCEL);  // the case fails; the question must not stand for good
    }
}

TEST(EndTaskQuestion, AQuitClosesTheStandingQuestionAndNoneFollows) {
    bool firstAnswer = true, secondAnswer = true, outlivedTheQuit = true;
    int boxesOfTheFirst = 0, boxesAfterTheQuit = 0;
    std::thread([&] {
        APPWINDOWENTRY task;
        wcscpy(task.title, L"Pages test question");
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, &QuitOnceTheQuestionShows);
        firstAnswer = AskToEndTask(task);
        boxesOfTheFirst = t_questionWatch.boxesSeen;
        secondAnswer = AskToEndTask(task);
        boxesAfterTheQuit = t_questionWatch.boxesSeen - boxesOfTheFirst;
        KillTimer(nullptr, timer);
        outlivedTheQuit = t_questionWatch.outlivedTheQuit;
    }).join();
    EXPECT_EQ(1, boxesOfTheFirst) << "the question did not show";
    EXPECT_FALSE(outlivedTheQuit) << "the question stood after the quit";
    EXPECT_FALSE(firstAnswer);
    EXPECT_EQ(0, boxesAfterTheQuit) << "a question was asked after the quit";
    EXPECT_FALSE(secondAnswer);
}

// A touch may wait on a task's move (a drop onto the other row): the wait ends at its
// limit whatever the worker does, and the worker then finishes alone with its own copies.
TEST(TaskMoving, AWaitForAWorkerEndsAtItsLimitAndTheWorkFinishesAlone) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto finished = std::make_shared<volatile LONG>(0);
    EXPECT_FALSE(RunOnWorkerFor("a worker that outlasts its wait", 200, [release, finished] {
        WaitForSingleObject(release, 30000);
        InterlockedExchange(finished.get(), 1);
    }));
    EXPECT_EQ(0, *finished) << "the wait lasted as long as the work";
    SetEvent(release);
    for (int i = 0; i < 1000 && !*finished; ++i) Sleep(10);
    EXPECT_EQ(1, *finished);
    CloseHandle(release);
    EXPECT_TRUE(RunOnWorkerFor("a worker that ends at once", 30000, [] {}));
}

int& WorkDoneOnThisThread() {
    static thread_local int done = 0;
    return done;
}

// A bar of tasks makes a dozen lookups (icons, programs' paths, the running tasks):
// each is served by a kept worker, not a thread started and ended for it, and a worker
// still busy after its wait gave up holds up none of the lookups after it.
TEST(TaskWorkers, LookupsReuseAnIdleWorkerAndOneStillBusyHoldsUpNone) {
    DWORD firstThread = 0, secondThread = 0;
    int firstCount = 0, secondCount = 0;
    RunOnWorker("a first lookup", [&] {
        firstThread = GetCurrentThreadId();
        firstCount = ++WorkDoneOnThisThread();
    });
    RunOnWorker("a second lookup", [&] {
        secondThread = GetCurrentThreadId();
        secondCount = ++WorkDoneOnThisThread();
    });
    EXPECT_NE(GetCurrentThreadId(), firstThread);
    EXPECT_EQ(firstThread, secondThread);
    EXPECT_EQ(firstCount + 1, secondCount) << "the second lookup had a thread of its own";

    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto busyThread = std::make_shared<volatile LONG>(0);
    EXPECT_FALSE(RunOnWorkerFor("a worker that outlasts its wait", 100, [release, ended, busyThread] {
        InterlockedExchange(busyThread.get(), static_cast<LONG>(GetCurrentThreadId()));
        WaitForSingleObject(release, 30000);
        SetEvent(ended);
    }));
    DWORD nextThread = 0;
    RunOnWorker("a lookup while the other worker is busy", [&] { nextThread = GetCurrentThreadId(); });
    EXPECT_NE(0u, nextThread);
    EXPECT_NE(static_cast<DWORD>(*busyThread), nextThread);
    SetEvent(release);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended, 30000));
    CloseHandle(ended);
    CloseHandle(release);
}

bool Lists(const std::vector<APPWINDOWENTRY>& tasks, HWND window) {
    for (const APPWINDOWENTRY& task : tasks)
        if (task.window == window) return true;
    return false;
}

// Opening the tasks by screen fills two groups, each from the running tasks: while the
// opening lasts they are listed once, and every opening after it lists them anew.
TEST(TaskWorkers, TasksAreListedOnceWhileAnOpeningLastsAndAnewAfterIt) {
    HWND window = nullptr;
    {
        CTaskListedOnce listedOnce;
        const std::vector<APPWINDOWENTRY> first = EnumerateTasks();
        window = CreateWindowExW(0, L"STATIC", L"Pages test task listed once", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        const std::vector<APPWINDOWENTRY> second = EnumerateTasks();
        EXPECT_EQ(first.size(), second.size());
        EXPECT_FALSE(Lists(second, window)) << "listed a second time";
        {
            CTaskListedOnce inner;  // an opening inside another shares its listing
            EXPECT_FALSE(Lists(EnumerateTasks(), window));
        }
    }
    EXPECT_TRUE(Lists(EnumerateTasks(), window));
    DestroyWindow(window);
}

// Moving the task of a program that does not answer waits for nothing of that program.
TEST(TaskMoving, AHungProgramsWindowHoldsUpNoMoveOfItsTask) {
    CHungProgram program(L"Pages test hung move");
    ASSERT_TRUE(program.window);
    APPWINDOWENTRY task;
    task.processId = program.ProcessId();
    task.window = program.window;
    task.windows[0] = program.window;
    task.windowCount = 1;
    MoveTaskToArea(task, {512, 0, 1024, 768}, {true, true, true});
    EXPECT_FALSE(program.Ended(0)) << "the move waited until the hung program ended";
}

class AppMan : public GdiplusTest {
protected:
    CPalmoItemAppMan* Make(int mode, int level, int itemId, const APPWINDOWENTRY* task = nullptr) {
        auto* item = new CPalmoItemAppMan(nullptr, -1, 0, mode, level, itemId, task, &server);
        item->AddRef();
        return item;
    }
    ScreenServer server;
};

TEST_F(AppMan, QuickLaunchWithoutAFileReadsQuickLaunch) {
    CPalmoItemAppMan* quick = Make(kAppManQuickLaunch, 0, 1003);
    EXPECT_STREQ(L"Quick Launch", quick->GetCaption());
    EXPECT_EQ(1, quick->GetStateFlag());
    EXPECT_EQ(0, quick->PopulateChildren(1));
    quick->Release();
}

TEST_F(AppMan, TaskGroupsListTheTasksOnTheirScreen) {
    HWND onTv = MakeTopWindow(L"Pages test on TV", 700, 100);
    HWND onMonitor = MakeTopWindow(L"Pages test on monitor", 100, 100);
    CPalmoItemAppMan* byScreen = Make(kAppManTasksByScreen, 0, 1005);
    ASSERT_EQ(2, byScreen->PopulateChildren(1));
    POSITION pos = byScreen->GetHeadChildPosition();
    IPalmoItemClient* tvGroup = nullptr;
    IPalmoItemClient* monitorGroup = nullptr;
    byScreen->GetNextChild(&pos, &tvGroup);
    byScreen->GetNextChild(&pos, &monitorGroup);
    auto* tv = static_cast<CPalmoItemAppMan*>(tvGroup);
    auto* monitor = static_cast<CPalmoItemAppMan*>(monitorGroup);
    EXPECT_STREQ(L"Task in TV", tv->GetCaption());
    EXPECT_EQ(kAppManTasksInMonitor, monitor->GetMode());

    tv->PopulateChildren(1);
    monitor->PopulateChildren(1);
    EXPECT_EQ(1, CountEntriesFor(tv, onTv));
    EXPECT_EQ(0, CountEntriesFor(tv, onMonitor));
    EXPECT_EQ(1, CountEntriesFor(monitor, onMonitor));
    EXPECT_EQ(0, monitor->PopulateChildren(0));  // no rebuild asked: nothing
    tvGroup->Release();
    monitorGroup->Release();
    byScreen->Release();
    DestroyWindow(onTv);
    DestroyWindow(onMonitor);
}

TEST_F(AppMan, WindowListEntryClosesItsTaskAndLeavesTheBar) {
    HWND window = MakeTopWindow(L"Pages test to close", 100, 100);
    CPalmoItemAppMan* list = Make(kAppManWindowList, 0, 1006);
    list->PopulateChildren(1);
    ASSERT_EQ(1, CountEntriesFor(list, window));
    POSITION pos = list->GetHeadChildPosition();
    IPalmoItemClient* child = nullptr;
    CPalmoItemAppMan* entry = nullptr;
    while (!entry && list->GetNextChild(&pos, &child)) {
        if (static_cast<CPalmoItemAppMan*>(child)->GetTask().window == window) entry = static_cast<CPalmoItemAppMan*>(child);
        else child->Release();
    }
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->HasMarkImage());
    EXPECT_STREQ(L"Pages test to close", entry->GetCaption());
    server.commands.clear();
    entry->OnActivate(nullptr, nullptr);  // the window's thread keeps pumping while the worker waits
    EXPECT_FALSE(IsWindow(window));
    ASSERT_FALSE(server.commands.empty());
    EXPECT_EQ(WM_INT_REMOVE_MENU_ITEM, server.commands[0].message);
    EXPECT_EQ(reinterpret_cast<WPARAM>(static_cast<IPalmoItemClient*>(list)), server.commands[0].wParam);
    entry->Release();
    list->Release();
}

bool AgreeToEnd(const APPWINDOWENTRY& task) {
    return wcscmp(task.title, L"Pages test hung entry") == 0;
}

TEST_F(AppMan, WindowListEndsAHungTaskAfterTheUserAgrees) {
    CHungProgram program(L"Pages test hung entry");
    ASSERT_TRUE(program.window);
    APPWINDOWENTRY task;
    task.window = program.window;
    task.processId = program.ProcessId();
    wcscpy(task.title, L"Pages test hung entry");
    CPalmoItemAppMan* entry = Make(kAppManWindowList, 1, 1006, &task);
    SetEndTaskQuestion(&AgreeToEnd);
    entry->OnActivate(nullptr, nullptr);
    SetEndTaskQuestion(nullptr);
    EXPECT_TRUE(program.Ended(5000));
    entry->Release();
}

void DispatchAll() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Dispatches this thread's messages until the entry has told what the test waits for
// (its workers post their results here), for five seconds at most.
template <typename Told>
void DispatchUntil(Told told) {
    for (int i = 0; i < 500 && !told(); ++i) {
        DispatchAll();
        Sleep(10);
    }
}

TEST_F(AppMan, IconIsLoadedOnRequestAndTheControlTold) {
    WCHAR exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    APPWINDOWENTRY task;
    task.path = exe;
    CPalmoItemAppMan* entry = Make(kAppManLauncher, 1, 1004, &task);
    FakeInfoHandler control;
    EXPECT_FALSE(entry->AttachView(&control));  // no icon yet: it is loaded
    DispatchUntil([&] { return !control.infos.empty(); });
    if (entry->HasIcon()) {
        ASSERT_EQ(1u, control.infos.size());
        EXPECT_FALSE(control.infos[0].hasImageFile);
        EXPECT_TRUE(control.infos[0].pictureInIconRect);
        SurfaceDC surface(32, 32);
        EXPECT_TRUE(entry->DrawItemImage(surface.dc()->GetSafeHdc(), 32, 32));
    }
    entry->Release();
}

// Whether a load of the entry's icon waits in its queue.
bool IconLoadQueued(CPalmoItemAppMan* entry) {
    MSG msg;
    return PeekMessageW(&msg, entry->GetMessageWindow(), WM_INT_APPMAN_ICON, WM_INT_APPMAN_ICON, PM_NOREMOVE) != 0;
}

// An icon that cannot be had is asked for once: every further view of the entry (the
// floating copy a drag makes among them) shows the default picture without starting
// the load's workers on the interface thread again, while the touch goes on.
TEST_F(AppMan, AnIconIsLoadedOnceWhatTheLoadGave) {
    APPWINDOWENTRY gone;  // no file and no window: nothing to load from
    CPalmoItemAppMan* entry = Make(kAppManTasksInTv, 1, 1005, &gone);
    FakeInfoHandler row, dragged;
    EXPECT_FALSE(entry->AttachView(&row));
    EXPECT_FALSE(entry->AttachView(&row));  // the load asked for is still to come
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, entry->GetMessageWindow(), WM_INT_APPMAN_ICON, WM_INT_APPMAN_ICON, PM_REMOVE));
    EXPECT_FALSE(IconLoadQueued(entry));
    DispatchMessageW(&msg);
    DispatchAll();
    EXPECT_FALSE(entry->HasIcon());
    EXPECT_FALSE(entry->AttachView(&dragged));
    EXPECT_FALSE(IconLoadQueued(entry));
    EXPECT_TRUE(row.infos.empty());
    EXPECT_TRUE(dragged.infos.empty());
    entry->Release();
}

// Runs work on the thread that made it when a worker asks: the interface thread
// handling a touch while a load's worker runs.
class CInterfaceThreadCall : public CWnd {
public:
    explicit CInterfaceThreadCall(std::function<void()> work) : m_work(std::move(work)) {
        CreateMessageOnly(L"InterfaceThreadCall");
    }
    ~CInterfaceThreadCall() override { DestroyWindow(); }
    void CallFromWorker() { ::SendMessageW(m_hWnd, kCall, 0, 0); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kCall) return CWnd::WindowProc(message, wParam, lParam);
        m_work();
        return 0;
    }

private:
    static constexpr UINT kCall = WM_APP + 1;
    std::function<void()> m_work;
};

// A picture of one colour, as a program's icon.
bool PaintPicture(CGdipImgHelper* picture, const Gdiplus::Color& colour) {
    auto* bitmap = new Gdiplus::Bitmap(8, 8, PixelFormat32bppARGB);
    Gdiplus::Graphics(bitmap).Clear(colour);
    picture->SetImage(bitmap);
    return true;
}

// The colour the entry's icon shows, 0 for none.
DWORD IconColour(CPalmoItemAppMan* entry) {
    SurfaceDC surface(8, 8);
    if (!entry->DrawItemImage(surface.dc()->GetSafeHdc(), 8, 8)) return 0;
    return surface.At(4, 4);
}

// A touch that opens the main menu while the quick-launch entry's icon loads finds
// another program chosen meanwhile. The load under way is the old program's: it
// works on its own path and picture whatever the entry does meanwhile, what it gives
// is dropped, and the next view of the entry loads the new program's icon.
TEST_F(AppMan, AProgramChosenWhileItsIconLoadsGetsItsOwnIcon) {
    CTempFolder folder;
    const CString before = folder / L"Before.exe", after = folder / L"After.exe";
    for (const CString& program : {before, after})
        CloseHandle(CreateFileW(program, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    const std::vector<std::pair<std::wstring, std::wstring>> noLauncherList;
    auto files = std::make_unique<CLauncherFiles>(before.GetString(), noLauncherList);
    CPalmoItemAppMan* quick = Make(kAppManQuickLaunch, 0, 1003);
    ASSERT_EQ(0, quick->GetTask().path.CompareNoCase(before));

    CInterfaceThreadCall touch([&] {
        files.reset();
        files = std::make_unique<CLauncherFiles>(after.GetString(), noLauncherList);
        EXPECT_EQ(1, quick->PopulateChildren(1));  // the menu opens: the entry is reset
    });
    std::vector<CString> asked;
    CString pathAtTheEnd;
    SetProgramIconLoader([&](const CString& path, CGdipImgHelper* picture) {
        asked.push_back(path);
        if (asked.size() > 1) return PaintPicture(picture, Gdiplus::Color(255, 0, 255, 0));
        touch.CallFromWorker();
        pathAtTheEnd = path;
        return PaintPicture(picture, Gdiplus::Color(255, 255, 0, 0));
    });
    struct ShellIconsBack {
        ~ShellIconsBack() { SetProgramIconLoader(nullptr); }
    } shellIconsBack;

    FakeInfoHandler row;
    EXPECT_FALSE(quick->AttachView(&row));
    DispatchUntil([&] { return !asked.empty(); });
    DispatchAll();
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(0, pathAtTheEnd.CompareNoCase(before)) << "the load's path changed under it";
    EXPECT_FALSE(quick->HasIcon()) << "the old program's icon was kept";

    FakeInfoHandler reopened;
    EXPECT_FALSE(quick->AttachView(&reopened));
    DispatchUntil([&] { return !reopened.infos.empty(); });
    ASSERT_EQ(2u, asked.size()) << "the new program's icon was never asked for";
    EXPECT_EQ(0, asked[1].CompareNoCase(after));
    EXPECT_EQ(0xFF00FF00u, IconColour(quick));
    EXPECT_FALSE(reopened.infos.empty());
    quick->Release();
}

}  // namespace
