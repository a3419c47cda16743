// Stands in for the product line's programs in the process tests, copied under their
// names. It sets the named event given first on its command line once it runs, then
// waits for the test program, whose process id comes second, to end (two minutes at
// most, so it never outlives a test for long) and exits with 0.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE testProgram = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(wcstoul(argv[2], nullptr, 10)));
    LocalFree(argv);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    constexpr DWORD kLongestLife = 120000;
    if (testProgram) {
        WaitForSingleObject(testProgram, kLongestLife);
        CloseHandle(testProgram);
    } else {
        Sleep(kLongestLife);
    }
    return 0;
}
