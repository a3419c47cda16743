// CPalmoItemAppMan: the menu entries through which the touch monitor starts
// programs and moves their windows between the touch monitor and the TV screen.
// One class covers eight modes (table in AppManMode). Level-0 entries build their
// children on demand; level-1 entries stand for one program or one running task.
// Everything that can block runs on worker threads (TaskOperations.h).
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/Window.h"
#include "imghelper/GdipImgHelper.h"
#include "items/BarUiItem.h"
#include "launcher/LauncherFiles.h"
#include "tasks/EndTaskQuestion.h"
#include "winlist/AppWindowList.h"

enum AppManMode : int {
    kAppManLauncher = 1,       // the launcher list; programs start on the touch monitor
    kAppManQuickLaunch = 2,    // starts the quick-launch program
    kAppManTasksByScreen = 3,  // the two groups below
    kAppManTasksInTv = 4,
    kAppManTasksInMonitor = 5,
    kAppManWindowList = 6,     // every task; a tap closes it
    kAppManLauncherOnTv = 7,   // the launcher list; programs start on the TV screen
    kAppManTaskBar = 8,        // every task; a tap brings it to the front
};

// The entry's own message: wParam 100 loads its icon; 101 tells the showing control
// that the icon is there. lParam: the load's request (a load asked for the entry's
// earlier program is dropped).
constexpr UINT WM_INT_APPMAN_ICON = WM_APP + 7457;

// Sets a task's program path and where its file name starts.
void SetTaskPath(APPWINDOWENTRY* task, const CString& path);

class CPalmoItemAppMan : public CPalmoItemBarUi {
public:
    CPalmoItemAppMan(LPCWSTR caption, int imageId, int index, int mode, int level, int itemId,
                     const APPWINDOWENTRY* task, IPalmoItemServer* server);
    ~CPalmoItemAppMan() override;

    int STDMETHODCALLTYPE PopulateChildren(int rebuild) override;
    bool STDMETHODCALLTYPE IsActionEntry() override { return true; }
    LPCWSTR STDMETHODCALLTYPE GetCaption() override;
    int STDMETHODCALLTYPE DrawImage(HDC dc, int width, int height, int variant) override;
    bool STDMETHODCALLTYPE HasMarkImage() override;
    bool STDMETHODCALLTYPE OnActivate(IUnknown** released, int* result) override;
    bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler* control) override;
    void STDMETHODCALLTYPE DetachView() override { m_pControl = nullptr; }
    bool STDMETHODCALLTYPE DrawItemImage(HDC dc, int width, int height) override;

    // Insert, then a task group adopts the task (moving it to its screen).
    POSITION STDMETHODCALLTYPE InsertChildBefore(POSITION pos, IPalmoItemClient* child) override;
    POSITION STDMETHODCALLTYPE InsertChildAfter(POSITION pos, IPalmoItemClient* child) override;

    int GetMode() const { return m_nMode; }
    const APPWINDOWENTRY& GetTask() const { return m_task; }
    bool HasIcon() const { return m_pIcon && m_pIcon->GetImage(); }
    HWND GetMessageWindow() const { return m_window.m_hWnd; }

    // Launcher programs that are parts of the remote-control product, never listed.
    static bool IsHiddenLauncherProgram(LPCWSTR fileName);
    // The program file name without folder and extension.
    static CString ProgramTitle(const CString& path);

private:
    class CMessageWindow : public CWnd {
    public:
        explicit CMessageWindow(CPalmoItemAppMan* owner) : m_pOwner(owner) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CPalmoItemAppMan* m_pOwner;
    };

    void SetInitialCaption(LPCWSTR caption);
    bool ReadQuickLaunch();
    void AddChildEntry(LPCWSTR caption, int index, int mode, int level, const APPWINDOWENTRY* task);
    void PopulateLauncher();
    void PopulateTasks(int mode, int index, bool byScreen);
    RECT AskScreenRect(bool tvScreen);
    bool Launch(bool onTvScreen);
    bool StartCompanion();
    void Adopt(IPalmoItemClient* child);
    void LoadIcon(unsigned request);
    void PostLaunchMenu(int menuId);

    int m_nMode;
    APPWINDOWENTRY m_task;
    std::unique_ptr<CLauncherReader> m_pLauncher;
    std::unique_ptr<CGdipImgHelper> m_pIcon;
    // The icon is loaded once, whatever the load gave: a program without a picture
    // shows the default one, and no new view of it (a dragged entry's floating copy
    // among them) starts the load's workers again while a touch goes on.
    enum class IconLoad { notAsked, asked, done };
    IconLoad m_iconLoad = IconLoad::notAsked;
    // Counts the entry's changes of program: a load keeps what it gave only when no
    // change came while it ran.
    unsigned m_iconRequest = 0;
    CString m_strCompanionCaption;
    CMessageWindow m_window;
};
