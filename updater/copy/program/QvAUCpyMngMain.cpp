// QvAUCpyMng: applies an update that the download manager prepared, with
// administrator rights. One instance per session; the whole run is its dialog's.
#include "dialog/CopyManagerDlg.h"
#include "framework/app/AutoUpdateManagerApp.h"

namespace {

wizet::CUpdaterProgram<wizet::CCopyManagerDlg> theApp(
    {"QVUPDATERCPY-153BEC7D-A7D0-4989-BC53-E8D4514C7B04", "Tapdeck_QVUPDATERCPY_ARE_YOU_ME"});

}  // namespace

// Defined in the program's own object: the C runtime asks for it only after every
// library has been searched.
extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    return theApp.RunApplication(instance, commandLine, cmdShow);
}
