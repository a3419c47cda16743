// A program that stays until it is ended and answers nothing: no window, no message
// queue, no name of its own. The tests copy it where a program they look for would
// lie and start it from there. It sets the named event given first on its command
// line once it runs, and ends by itself when the process whose id is given second (the
// test program that started it) has ended, so that a test cut short leaves it behind
// no longer than itself.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const HANDLE starter =
        argc > 2 ? OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(wcstoul(argv[2], nullptr, 10))) : nullptr;
    if (argc > 1) {
        const HANDLE running = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (running) {
            SetEvent(running);
            CloseHandle(running);
        }
    }
    if (!starter) return 1;
    WaitForSingleObject(starter, INFINITE);
    CloseHandle(starter);
    return 0;
}
