// Entry point of the GUI programs: the program's one CWinApp object runs the program.
// Linked only into programs built with -municode -mwindows, which refer to wWinMain.
#include "classlib/App.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    CWinApp* app = AfxGetApp();
    return app ? app->RunApplication(instance, commandLine, cmdShow) : -1;
}
