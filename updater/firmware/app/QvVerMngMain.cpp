// The firmware updater's entry point: its program object runs the program.
#include <windows.h>

#include "app/QvVerMngApp.h"

extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    CKELVOAutoUpdateManagerApp app;
    return app.RunApplication(instance, commandLine, cmdShow);
}
