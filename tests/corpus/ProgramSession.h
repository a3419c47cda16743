// One run of a program of the table: started with the arguments given (the fake
// touch library's block in place for the main program), its product windows, the
// time-out-bounded probe that tells a hang, and its end, asked for politely first.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ProgramTable.h"

class CNamedSharedBlock;

// The corpus's stand-in for the manager's window, which the main program reports
// to; also the window whose handle the corpus puts into command lines and messages.
class CCorpusManagerWindow {
public:
    CCorpusManagerWindow();
    ~CCorpusManagerWindow();
    HWND Handle() const { return m_window; }
    // Dispatches this thread's messages for a while (the window's, the guard's own are elsewhere).
    static void Pump(DWORD ms);

private:
    HWND m_window = nullptr;
};

class CProgramSession {
public:
    CProgramSession(const ProgramRow& row, HWND manager);
    ~CProgramSession();

    bool Start(const std::wstring& arguments);
    // The program's windows, less the foreign ones (a test library's in its process).
    std::vector<HWND> Windows() const;
    // Waits until it has windows (or ended); false when it ended or none came.
    bool WaitForWindows(DWORD timeoutMs);
    // Every thread with a window answers within timeoutMs; *silent names one that did not.
    bool Answers(DWORD timeoutMs, HWND* silent = nullptr) const;
    bool HasEnded(DWORD waitMs = 0) const { return m_process.HasEnded(waitMs); }
    DWORD ExitCode() const { return m_process.ExitCode(); }
    DWORD ProcessId() const { return m_process.ProcessId(); }
    std::string Transcript() { return m_process.Transcript(10); }
    // Every line it wrote so far.
    std::string Output() { return m_process.Transcript(100000); }
    // The fake touch library's Init lets messages through this long (set before Start).
    void SetFakeTouchInitWaitMs(int ms) { m_fakeTouchInitWaitMs = ms; }
    // Asks the program to end (its own close request, then WM_CLOSE), then ends it.
    void Close();

private:
    const ProgramRow& m_row;
    HWND m_manager;
    CChildProcess m_process;
    std::unique_ptr<CNamedSharedBlock> m_fakeTouch;
    int m_fakeTouchInitWaitMs = 0;
};

// The arguments of the row with "{manager}" replaced.
std::wstring ExpandArguments(const wchar_t* arguments, HWND manager);
