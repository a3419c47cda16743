// QvVerMng: checks the firmware of the maker's devices against the server's and
// flashes newer firmware. One instance per logged-on user; the whole run is the
// firmware dialog's, which reads the command line itself.
#include "dialog/KelvoAutoUpdateManagerDlg.h"
#include "framework/app/AutoUpdateManagerApp.h"
#include "strings/FwNames.h"

namespace {

wizet::CUpdaterProgram<CKelvoAutoUpdateManagerDlg> theApp({fwnames::kInstanceMutexA, fwnames::kProbeMessageA});

}  // namespace

// Defined in the program's own object: the C runtime asks for it only after every
// library has been searched.
extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    return theApp.RunApplication(instance, commandLine, cmdShow);
}
