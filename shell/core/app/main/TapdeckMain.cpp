// The program's entry: the one program object (CTapdeckApp) runs the program. It is
// defined here, in the program's own object, because the C runtime asks for it only
// after every library has been searched.
#include "TapdeckApp.h"

extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int cmdShow) {
    return TapdeckApp()->RunApplication(instance, commandLine, cmdShow);
}
