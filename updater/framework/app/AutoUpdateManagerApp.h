// CKELVOAutoUpdateManagerApp: the application object of the updaters. It keeps one
// instance per session (the earliest process that runs the program file; a later
// start brings the first one's window forward and ends), prepares the process (DPI
// awareness, GDI+, common controls) and runs the program's one dialog modally.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/App.h"
#include "classlib/DibSurface.h"

namespace wizet {

struct UpdaterInstanceNames {
    const char* mutexName;     // used unchanged; held, but it decides nothing
    const char* probeMessage;  // registered; the running dialog answers it with its id
};

class CKELVOAutoUpdateManagerApp : public CWinApp {
public:
    explicit CKELVOAutoUpdateManagerApp(const UpdaterInstanceNames& names);

    // Always FALSE: the program's work is the dialog's, and it ends with it.
    BOOL InitInstance() override;
    int ExitInstance() override;

    // FALSE when an instance of this program file runs ahead of this one in the
    // session (its window was brought forward).
    BOOL TakeSingleInstance();

protected:
    // Constructs the program's dialog, makes it the main window and runs it modally.
    virtual void RunDialog() = 0;

private:
    UpdaterInstanceNames m_names;
    HANDLE m_hMutex = nullptr;  // the instance name, kept open for the process's life
    std::unique_ptr<CGdiplusSession> m_gdiplus;
};

// The program object of an updater whose dialog is TDialog (template 102).
template <class TDialog>
class CUpdaterProgram : public CKELVOAutoUpdateManagerApp {
public:
    explicit CUpdaterProgram(const UpdaterInstanceNames& names) : CKELVOAutoUpdateManagerApp(names) {}

protected:
    void RunDialog() override {
        TDialog dialog(102, nullptr);
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
};

// Lets the process draw at the screen's DPI where the system offers it (Vista on).
void SetProcessDpiAwareWhenAvailable();

}  // namespace wizet
