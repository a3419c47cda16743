// QvAUDnldMng: checks the update server, downloads and unpacks new software and
// hands it to the installation. One instance per session; the whole run is the
// update dialog's.
#include "dialog/AutoUpdateDlg.h"
#include "framework/app/AutoUpdateManagerApp.h"

namespace {

wizet::CUpdaterProgram<wizet::CKelvoAutoUpdateManagerDlg> theApp(
    {"QVUPDATER-96780683-C6FF-472c-A64A-32CE2C99D7E9", "Tapdeck_QVUPDATER_ARE_YOU_ME"});

}  // namespace

// Defined in the program's own object: the C runtime asks for it only after every
// library has been searched.
extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    return theApp.RunApplication(instance, commandLine, cmdShow);
}
