// CWinApp: the program object. Its InitInstance starts the program; Run pumps
// messages until WM_QUIT; ExitInstance always runs last, also after a failed start.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "classlib/Window.h"

class CWinApp {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // FALSE ends the program (after ExitInstance).
    virtual BOOL InitInstance() { return TRUE; }
    // The message loop; returns ExitInstance's code. Whenever no message waits it
    // does the idle work first (DoIdleWork).
    virtual int Run();
    // The program's exit code.
    virtual int ExitInstance() { return m_nExitCode; }

    // The whole life of the program: InitInstance, Run when it succeeded, ExitInstance.
    // Libraries are looked for only in the program's and the system's folder from the
    // start (AfxRestrictLibrarySearch).
    int RunApplication(HINSTANCE instance, LPCWSTR commandLine, int cmdShow);
    // The main window has been destroyed: a running message loop ends.
    void OnMainWindowGone();
    // Offers msg to the window it is for and then to each of its parents, up to the
    // main window, until one handles it; TRUE when one did.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The program's profile store. This base has none: reads give the default and
    // writes fail; a program with a store overrides both.
    virtual CString GetProfileString(LPCWSTR /*section*/, LPCWSTR /*key*/, LPCWSTR defaultValue = nullptr) const {
        return CString(defaultValue ? defaultValue : L"");
    }
    virtual BOOL WriteProfileString(LPCWSTR, LPCWSTR, LPCWSTR) { return FALSE; }

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPCWSTR m_lpCmdLine = L"";  // the arguments after the program name
    int m_nCmdShow = SW_SHOWNORMAL;
    CString m_strAppName;
    int m_nExitCode = 0;

    // What the program does while no message waits: it makes the dialog windows it
    // keeps ahead (DialogsMadeAhead.h), one at a time, until a message comes. Run
    // calls it; a program with a message loop of its own calls it there.
    void DoIdleWork();

private:
    bool m_running = false;
    CString m_commandLine;
};

// The program object of this process, or null.
CWinApp* AfxGetApp();
