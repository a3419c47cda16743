#include "app/ManagerApp.h"

#include <commctrl.h>

#include "ManagerResources.h"
#include "app/ManagerMessages.h"
#include "files/FileOperations.h"
#include "files/ManagerFolders.h"
#include "sysinfo/CommonIpcMemory.h"

CPalmoUIManagerApp::CPalmoUIManagerApp() : CSIWinApp(kManagerInstanceName, kProbeMessageName) {}

CPalmoUIManagerApp::~CPalmoUIManagerApp() = default;

BOOL CPalmoUIManagerApp::InitInstance() {
    if (!CSIWinApp::InitInstance()) return FALSE;

    // The Windows 95 classes, and the link of the about dialog to the third-party notices.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    m_strAppName = L"Tapdeck";
    // A new user has no folder of the product's yet: without it no setting could be saved.
    const CString userFolder = GetManagerUserFolder();
    CreateDirectoryPath(userFolder);
    m_strProfilePath = userFolder + L"\\Tapdeck.xml";
    m_profile.Load(m_strProfilePath);

    // Bound by name: older systems lack it.
    using SetProcessDpiAwareFn = BOOL(WINAPI*)();
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
        if (auto setDpiAware = reinterpret_cast<SetProcessDpiAwareFn>(GetProcAddress(user32, "SetProcessDPIAware")))
            setDpiAware();

    // The dialog runs modeless on the program's message loop, so the small dialogs it
    // opens get their keyboard handling; it quits the loop when it ends.
    m_pDialog.reset(new CPalmoUIManagerDlg(m_profile));
    m_pMainWnd = m_pDialog.get();
    if (!m_pDialog->Create(IDD_MANAGER_DIALOG)) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

int CPalmoUIManagerApp::ExitInstance() {
    // The dialog goes as soon as the message loop ends, whatever ended it (an Exit, or
    // its window destroyed from outside), and never later: its shut-down stops the
    // agent thread, frees the touch interface and the language table, and the process's
    // table is a function's static, which is destroyed before this program object.
    m_pMainWnd = nullptr;
    m_pDialog.reset();
    return CSIWinApp::ExitInstance();
}

namespace {
// The network block exists before the program object starts.
const BOOL g_commonIpcCreated = CreateCommonIpcMemory();
CPalmoUIManagerApp g_app;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    (void)g_commonIpcCreated;
    return g_app.RunApplication(instance, commandLine, cmdShow);
}
