/*
 * Provides the menu entries that start programs and handle running tasks, all through one class
 * whose mode and level decide what an entry does. A level 0 entry is a button or group that
 * PopulateChildren fills afresh; its level 1 entries stand for one program or window each,
 * recorded in m_task. OnActivate starts, brings forward or closes that target, and inserting a
 * task into a screen group runs Adopt, which moves its window. Icons load later, through messages
 * to the entry's own window, and m_iconRequest tells a current load from an outdated one. Steps
 * that may dispatch messages while waiting hold the entry through CHoldEntry.
 */
#include "tasks/AppManItem.h"

#include <shellapi.h>

#include "itemserver/ItemCommands.h"
#include "shellicons/ShellIcons.h"
#include "sysutil/Folders.h"
#include "tasks/EndTaskQuestion.h"
#include "tasks/TaskOperations.h"

namespace {

constexpr int kClosingMarkImage = 30009;
constexpr int kStartPolls = 10;
// The two steps of an icon load, sent as wParam of WM_INT_APPMAN_ICON. The request number travels
// in lParam.
enum : WPARAM { kIconLoad = 100, kIconReady = 101 };

const char kFindingTheProgram[] = "a dispatching wait for the worker that finds a window's program";

// The empty test keeps an entry without a program from matching if GetLumbraProgram gives an empty
// path.
bool IsCompanionProgram(const CString& path) { return !path.IsEmpty() && path.CompareNoCase(GetLumbraProgram()) == 0; }

CString FileNameOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Keeps an entry alive while it waits for a worker: the messages dispatched meanwhile
// may rebuild its bar and drop every other reference to it.
// An entry nobody holds yet (count 0, just made) is left as it is.
class CHoldEntry {
public:
    // Holding an entry of count 0 would take it to 1 and back to 0, and that Release would be its
    // last. The decision is made once, here, so the destructor releases exactly what was added.
    explicit CHoldEntry(CPalmoItemAppMan* entry) : m_entry(entry && entry->GetRefCount() > 0 ? entry : nullptr) {
        if (m_entry) static_cast<IPalmoItemClient*>(m_entry)->AddRef();
    }
    ~CHoldEntry() {
        if (m_entry) static_cast<IPalmoItemClient*>(m_entry)->Release();
    }
    // A copy would release the same reference a second time.
    CHoldEntry(const CHoldEntry&) = delete;
    CHoldEntry& operator=(const CHoldEntry&) = delete;

private:
    CPalmoItemAppMan* m_entry;
};

}  // namespace

// Keeps path and nameOffset in step, so the path should be set through here. For "C:\Apps\a.exe"
// the last backslash is at 7 and the name starts at 8; without a backslash the name starts at 0.
void SetTaskPath(APPWINDOWENTRY* task, const CString& path) {
    task->path = path;
    const int slash = path.ReverseFind(L'\\');
    task->nameOffset = slash < 0 ? 0 : slash + 1;
}

CPalmoItemAppMan::CPalmoItemAppMan(LPCWSTR caption, int imageId, int index, int mode, int level, int itemId,
                                   const APPWINDOWENTRY* task, IPalmoItemServer* server)
    : CPalmoItemBarUi(MakeBarUiInit(server, imageId, index, caption, level, itemId)), m_nMode(mode), m_window(this) {
    if (task) m_task = *task;
    const bool entryOfAList = level == 1 && (mode == kAppManLauncher || (mode >= kAppManTasksInTv && mode <= kAppManTaskBar));
    if (mode == kAppManQuickLaunch || entryOfAList) m_bState = 1;
    // Needs m_task and the base class's mode and level in place, because the caption may come from
    // the window title or the path.
    SetInitialCaption(caption);
    m_window.CreateMessageOnly(L"CPalmoItemAppMan");
}

// Destroying the window also discards messages still queued for it, so a posted icon load cannot
// reach an entry that is gone.
CPalmoItemAppMan::~CPalmoItemAppMan() { m_window.DestroyWindow(); }

CString CPalmoItemAppMan::ProgramTitle(const CString& path) {
    CString name = FileNameOf(path);
    const int dot = name.ReverseFind(L'.');
    // Cuts at the last dot only: "a.b.exe" becomes "a.b". A name that begins with its only dot is
    // kept whole.
    return dot > 0 ? name.Left(dot) : name;
}

bool CPalmoItemAppMan::IsHiddenLauncherProgram(LPCWSTR fileName) {
    for (LPCWSTR hidden : {L"Kelvo VFD.exe", L"Kelvo Timer.exe", L"Kelvo VirtualKeyboard.exe", L"Kelvo MRC.exe"})
        if (_wcsicmp(fileName, hidden) == 0) return true;
    return false;
}

void CPalmoItemAppMan::SetInitialCaption(LPCWSTR caption) {
    // A list entry is named by the given caption, else by the window title, else by the program's
    // file name. The >= test depends on the order of the mode constants.
    if (m_nLevel == 1 && (m_nMode == kAppManLauncher || m_nMode >= kAppManTasksInTv)) {
        if (caption && *caption) m_strCaption = caption;
        else if (m_task.title[0]) m_strCaption = m_task.title;
        else m_strCaption = ProgramTitle(m_task.path);
        return;
    }
    switch (m_nMode) {
    case kAppManQuickLaunch: ReadQuickLaunch(); break;
    case kAppManTasksByScreen: m_strCaption = LanguageString(3); break;
    case kAppManTasksInTv: m_strCaption = L"Task in TV"; break;
    case kAppManTasksInMonitor: m_strCaption = L"Task in Monitor"; break;
    case kAppManWindowList: m_strCaption = LanguageString(4); break;
    case kAppManTaskBar: m_strCaption = LanguageString(10); break;
    default: m_strCaption = LanguageString(2); break;
    }
}

// Reads the quick-launch target into the record; true when the program changed.
bool CPalmoItemAppMan::ReadQuickLaunch() {
    if (!m_pLauncher) m_pLauncher = std::make_unique<CLauncherReader>();
    const CString before = m_task.path;
    const CString target = m_pLauncher->GetQuickLaunchTarget();
    // A target that is empty or not a file clears the path, so the entry then stands for no
    // program.
    if (!target.IsEmpty() && GetPathKind(target) == kPathFile) {
        SetTaskPath(&m_task, target);
        m_strCaption = ProgramTitle(target);
    } else {
        SetTaskPath(&m_task, CString());
        m_strCaption = L"Quick Launch";
    }
    m_bState = 1;
    // Case is ignored, so the same path in other letters does not count as a new program and keeps
    // its icon.
    return m_task.path.CompareNoCase(before) != 0;
}

LPCWSTR STDMETHODCALLTYPE CPalmoItemAppMan::GetCaption() {
    if (m_nLevel == 1) return m_strCaption;
    // These captions are looked up on each call, so they follow a change of language. The pointer
    // returned leads into a member string and holds only until that string changes.
    switch (m_nMode) {
    case kAppManLauncher:
    case kAppManLauncherOnTv: m_strCaption = LanguageString(2); break;
    case kAppManTasksByScreen: m_strCaption = LanguageString(3); break;
    case kAppManWindowList: m_strCaption = LanguageString(4); break;
    case kAppManTaskBar: m_strCaption = LanguageString(10); break;
    case kAppManQuickLaunch:
        if (IsCompanionProgram(m_task.path)) {
            // Kept in a string of its own, so m_strCaption still has the program's title if the
            // target changes.
            m_strCompanionCaption = LanguageString(27);
            return m_strCompanionCaption;
        }
        break;
    default: break;
    }
    return m_strCaption;
}

int STDMETHODCALLTYPE CPalmoItemAppMan::DrawImage(HDC dc, int width, int height, int variant) {
    // The closing mark is for single windows in the window list. If the server cannot draw it, the
    // base class draws instead.
    if (m_nMode == kAppManWindowList && m_nLevel == 1 && variant == kItemImageMark && m_pServer &&
        m_pServer->DrawImage(kClosingMarkImage, dc, width, height, variant))
        return -1;
    return CPalmoItemBarUi::DrawImage(dc, width, height, variant);
}

bool STDMETHODCALLTYPE CPalmoItemAppMan::HasMarkImage() { return m_nMode == kAppManWindowList && m_nLevel == 1; }

void CPalmoItemAppMan::AddChildEntry(LPCWSTR caption, int index, int mode, int level, const APPWINDOWENTRY* task) {
    // The child takes over this entry's item id and server. A null caption lets the child find its
    // own name from the task.
    auto* child = new CPalmoItemAppMan(caption, -1, index, mode, level, m_nItemId, task, m_pServer);
    child->SetParent(this);
    child->m_pOwner = this;
    AddChild(child);
}

int STDMETHODCALLTYPE CPalmoItemAppMan::PopulateChildren(int rebuild) {
    // Only level 0 entries have a list to build. Without a rebuild request the present children
    // stay, and 0 is returned whatever their number.
    if (!rebuild || m_nLevel != 0) return 0;
    CHoldEntry hold(this);
    ClearChildren();
    switch (m_nMode) {
    case kAppManLauncher:
    case kAppManLauncherOnTv: PopulateLauncher(); break;
    case kAppManQuickLaunch:
        if (ReadQuickLaunch()) {
            // Another program: its icon is another one, and a load asked for or under
            // way is the old program's.
            m_pIcon.reset();
            m_iconLoad = IconLoad::notAsked;
            // If request 3 is still posted, the counter now stands at 4: LoadIcon(3) returns at
            // once, or drops its picture if it was already waiting, and a ready message for 3 is
            // ignored.
            ++m_iconRequest;
            // Reports that the entry changed; it is not a number of children, as this mode adds
            // none.
            return 1;
        }
        return 0;
    case kAppManTasksByScreen:
        // Both children are level 0 groups themselves and list their tasks when their own
        // PopulateChildren is called.
        AddChildEntry(L"Task in TV", 2, kAppManTasksInTv, 0, nullptr);
        AddChildEntry(L"Task in Monitor", 2, kAppManTasksInMonitor, 0, nullptr);
        break;
    case kAppManTasksInTv:
    case kAppManTasksInMonitor: PopulateTasks(m_nMode, 2, true); break;
    case kAppManWindowList: PopulateTasks(kAppManWindowList, 5, false); break;
    case kAppManTaskBar: PopulateTasks(kAppManTaskBar, 4, false); break;
    default: break;
    }
    return GetChildCount();
}

void CPalmoItemAppMan::PopulateLauncher() {
    if (!m_pLauncher) m_pLauncher = std::make_unique<CLauncherReader>();
    m_pLauncher->ReadLauncherList();
    for (const auto& record : m_pLauncher->GetRecords()) {
        const CString path(record->path);
        // The test is on the file name alone, so the folder a program lies in makes no difference.
        if (IsHiddenLauncherProgram(FileNameOf(path))) continue;
        APPWINDOWENTRY task;
        SetTaskPath(&task, path);
        AddChildEntry(record->name, 1, m_nMode, 1, &task);
    }
}

void CPalmoItemAppMan::PopulateTasks(int mode, int index, bool byScreen) {
    // The screen is asked for once, before the loop, so that all tasks are compared with the same
    // rectangle.
    const RECT area = byScreen ? AskScreenRect(mode == kAppManTasksInTv) : RECT{0, 0, 0, 0};
    for (const APPWINDOWENTRY& task : EnumerateTasks()) {
        if (!task.window) continue;
        if (byScreen && !IsTaskOnArea(task, area)) continue;
        AddChildEntry(nullptr, index, mode, 1, &task);
    }
}

// The server writes through the pointer to a local variable, so it must answer before SendCommand
// returns. Without a server, or without an answer, the rectangle stays empty.
RECT CPalmoItemAppMan::AskScreenRect(bool tvScreen) {
    RECT r = {0, 0, 0, 0};
    if (m_pServer)
        m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_REQ_SCREEN_RECT, tvScreen ? 1 : 0,
                               reinterpret_cast<LPARAM>(&r), false);
    return r;
}

void CPalmoItemAppMan::PostLaunchMenu(int menuId) {
    if (m_pServer)
        m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_LAUNCH_MENU, static_cast<WPARAM>(menuId), 0,
                               true);
}

// The server supplies the command line and may refuse the start by answering 0; without a server
// the program starts with no parameters. The result is true in each case, also when the start is
// refused or fails.
bool CPalmoItemAppMan::StartCompanion() {
    CString commandLine;
    const bool allowed = !m_pServer || m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this),
                                                              WM_INT_REQ_LUMBRA_CMDLINE, 0,
                                                              reinterpret_cast<LPARAM>(&commandLine), false) != 0;
    if (!allowed) return true;
    // These strings stay in named variables because the structure below holds only pointers into
    // them.
    const CString program = GetLumbraProgram();
    const CString folder = GetLumbraFolder();
    SHELLEXECUTEINFOW info = {sizeof(info)};
    // No error box appears if the start fails, and SEE_MASK_NOASYNC keeps the call from returning
    // while the start still runs in the background. SEE_MASK_NOCLOSEPROCESS hands over a process
    // handle, which is closed below.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = program;
    info.lpParameters = commandLine;
    info.lpDirectory = folder;
    // Shows the companion without taking the focus from the active window.
    info.nShow = SW_SHOWNOACTIVATE;
    if (ShellExecuteExW(&info) && info.hProcess) CloseHandle(info.hProcess);
    return true;
}

bool CPalmoItemAppMan::Launch(bool onTvScreen) {
    const RECT monitor = AskScreenRect(false);
    const RECT tv = AskScreenRect(true);
    if (!onTvScreen) {
        // The touch monitor is for the program: whatever else is on it goes to the TV screen.
        for (const APPWINDOWENTRY& task : EnumerateTasks())
            if (task.window && !IsIconic(task.window) && IsTaskOnArea(task, monitor))
                MoveTaskToArea(task, tv, {true, false, false});
    }
    // Tested before the general case, because the companion needs the command line that only
    // StartCompanion asks for.
    if (IsCompanionProgram(m_task.path)) return StartCompanion();
    if (m_task.path.IsEmpty()) return false;
    APPWINDOWENTRY found;
    // Returning true means the request was dealt with, not that a window was found. Only an entry
    // without a path gives false.
    if (!FindOrStartProgram(m_task.path, kStartPolls, &found)) return true;
    // Only the fields about the running windows are taken over. The path stays the entry's own,
    // and so does the icon loaded for it.
    m_task.processId = found.processId;
    m_task.window = found.window;
    m_task.windowCount = found.windowCount;
    memcpy(m_task.windows, found.windows, sizeof(m_task.windows));
    memcpy(m_task.title, found.title, sizeof(m_task.title));
    const RECT& target = onTvScreen ? tv : monitor;
    // A window that is already on the right screen and not minimised is left where it is.
    if (!IsTaskOnArea(m_task, target) || IsIconic(m_task.window)) MoveTaskToArea(m_task, target, {true, true, true});
    return true;
}

bool STDMETHODCALLTYPE CPalmoItemAppMan::OnActivate(IUnknown** released, int* result) {
    CHoldEntry hold(this);
    switch (m_nMode) {
    case kAppManLauncher:
    case kAppManLauncherOnTv:
        if (m_nLevel == 1) {
            PostLaunchMenu(kMenuFloatBar);
            Launch(m_nMode == kAppManLauncherOnTv);
        } else {
            PostLaunchMenu(m_nItemId);
        }
        // Launcher entries end here; the other modes go on to the base class's handling after
        // their own.
        return true;
    case kAppManQuickLaunch:
        Launch(false);
        PostLaunchMenu(kMenuFloatBar);
        break;
    case kAppManTasksInTv:
    case kAppManTasksInMonitor:
        // The list is a snapshot, so the window may have closed since it was made.
        if (IsWindow(m_task.window)) BringTaskWindowToFront(m_task.window);
        break;
    case kAppManWindowList:
        if (m_nLevel == 1) {
            if (m_task.window) {
                // The question refers to this copy, so it stays about the task that was picked
                // even if m_task changes meanwhile. The lambda refers to a local, so CloseTask
                // must be done with it when it returns.
                const APPWINDOWENTRY task = m_task;
                CloseTask(task.window, task.processId, [&task] { return AskToEndTask(task); });
            }
            if (m_pServer)
                m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_REMOVE_MENU_ITEM,
                                       reinterpret_cast<WPARAM>(m_pParent), 0, false);
        } else if (m_pServer) {
            m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_LAUNCH_MENU,
                                   static_cast<WPARAM>(m_nItemId), 0, false);
        }
        break;
    case kAppManTaskBar:
        if (m_nLevel == 1) {
            BringTaskWindowToFront(m_task.window);
            PostLaunchMenu(kMenuFloatBar);
        }
        break;
    default: break;
    }
    return CPalmoItemBarUi::OnActivate(released, result);
}

bool STDMETHODCALLTYPE CPalmoItemAppMan::AttachView(IPalmoItemInfoHandler* control) {
    m_pControl = control;
    if (!HasIcon()) {
        // A load asked for already tells the control attached last when it ends.
        if (m_iconLoad == IconLoad::notAsked && m_window.PostMessage(WM_INT_APPMAN_ICON, kIconLoad, m_iconRequest))
            m_iconLoad = IconLoad::asked;
        // false tells the caller that there is no picture yet. The load has only been posted, so
        // attaching does not wait for it.
        return false;
    }
    NotifyControl(FALSE, TRUE);
    return true;
}

bool STDMETHODCALLTYPE CPalmoItemAppMan::DrawItemImage(HDC dc, int width, int height) {
    if (!HasIcon() || !dc) return false;
    CDC target;
    target.Attach(dc);
    m_pIcon->Draw(&target, 0, 0, width, height);
    // The device context belongs to the caller, so it is let go before target ends.
    target.Detach();
    return true;
}

void CPalmoItemAppMan::LoadIcon(unsigned request) {
    // Asked for the program the entry had before: the change asks for its own.
    if (request != m_iconRequest) return;
    CHoldEntry hold(this);
    // The load's wait dispatches messages: a touch may give the entry another program
    // meanwhile. What the load gives is then the old program's and is dropped.
    std::unique_ptr<CGdipImgHelper> picture = LoadTaskIcon(m_task.path, m_task.window);
    // Returns without touching m_iconLoad: the change of program has reset it, and it may by now
    // describe a newer load.
    if (request != m_iconRequest) return;
    m_pIcon = std::move(picture);
    // Set also when no picture came back, which keeps an entry without an icon from loading again
    // on each attach.
    m_iconLoad = IconLoad::done;
    // The control is told through a second message, and the request number is checked again when
    // that arrives.
    if (m_pIcon) m_window.PostMessage(WM_INT_APPMAN_ICON, kIconReady, request);
}

LRESULT CPalmoItemAppMan::CMessageWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INT_APPMAN_ICON) {
        const auto request = static_cast<unsigned>(lParam);
        // Runs the load from the message loop, after the AttachView that asked for it has
        // returned.
        if (wParam == kIconLoad) m_pOwner->LoadIcon(request);
        else if (wParam == kIconReady && request == m_pOwner->m_iconRequest && m_pOwner->HasIcon())
            m_pOwner->NotifyControl(FALSE, TRUE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

POSITION STDMETHODCALLTYPE CPalmoItemAppMan::InsertChildBefore(POSITION pos, IPalmoItemClient* child) {
    const POSITION inserted = CPalmoItemBarUi::InsertChildBefore(pos, child);
    // Runs only after the base class has accepted the child, so a refused insertion moves no
    // window.
    if (inserted) Adopt(child);
    return inserted;
}

POSITION STDMETHODCALLTYPE CPalmoItemAppMan::InsertChildAfter(POSITION pos, IPalmoItemClient* child) {
    const POSITION inserted = CPalmoItemBarUi::InsertChildAfter(pos, child);
    if (inserted) Adopt(child);
    return inserted;
}

void CPalmoItemAppMan::Adopt(IPalmoItemClient* child) {
    // Only the two screen groups give a meaning to where a task is placed; other modes keep a
    // plain insertion.
    if (m_nMode != kAppManTasksInTv && m_nMode != kAppManTasksInMonitor) return;
    auto* task = dynamic_cast<CPalmoItemAppMan*>(child);
    if (!task) return;
    // Both entries are held, because the wait for the worker below dispatches messages that may
    // rebuild either list.
    CHoldEntry holdGroup(this);
    CHoldEntry holdTask(task);
    task->SetParent(this);
    task->m_pOwner = this;
    // A task already in this mode was only moved within its group or between places of the same
    // screen, so its window stays where it is.
    if (task->m_nMode == m_nMode) return;
    task->m_nMode = m_nMode;
    const HWND window = task->m_task.window;
    if (!window || !IsWindow(window)) return;
    const RECT target = AskScreenRect(m_nMode == kAppManTasksInTv);
    CString path = task->m_task.path;
    // Not every task record has a path. The search lists windows and processes, so it runs on a
    // worker; the lambda writes to a local, which is why the wait must last until it ends. The
    // path found is not stored in the entry.
    if (path.IsEmpty()) RunOnWorker(kFindingTheProgram, [&] { path = GetWindowProgramPath(window); });
    // The companion is not moved like other windows; it is started again with the command line the
    // server gives.
    if (IsCompanionProgram(path)) {
        task->StartCompanion();
        return;
    }
    MoveTaskToArea(task->m_task, target, {true, true, true});
    // Sent for both groups, so also when the window has gone to the monitor.
    if (m_pServer)
        m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_TASK_MOVED_TO_TV,
                               reinterpret_cast<WPARAM>(window), 0, false);
}
