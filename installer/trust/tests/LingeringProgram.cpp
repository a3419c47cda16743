// A program that stays until it is ended and answers nothing: no window, no message
// queue, no name of its own. The tests copy it where a program they look for would
// lie and start it from there. It sets the named event given on its command line
// once it runs, and ends by itself after two minutes.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        const HANDLE running = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (running) {
            SetEvent(running);
            CloseHandle(running);
        }
    }
    constexpr DWORD kLongestLife = 120000;
    Sleep(kLongestLife);
    return 0;
}
