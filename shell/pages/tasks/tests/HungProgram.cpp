// A program whose window stops answering, for the task-closing tests: it shows a
// window with the title given first on its command line, sets the named event given
// second and never dispatches a message again. It ends when the test program (whose
// process id comes third) ends, two minutes at most.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4) return 2;
    HWND window = CreateWindowExW(0, L"STATIC", argv[1], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 120, nullptr,
                                  nullptr, nullptr, nullptr);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE testProgram = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(wcstoul(argv[3], nullptr, 10)));
    LocalFree(argv);
    if (!window) return 3;
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    constexpr DWORD kLongestLife = 120000;
    WaitForSingleObject(testProgram ? testProgram : GetCurrentProcess(), kLongestLife);
    return 0;
}
