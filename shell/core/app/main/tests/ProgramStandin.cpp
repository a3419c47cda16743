// A stand-in for the main program in the tests of how a test asks whether the
// program it plays touches to still answers: a window titled "Tapdeck" that answers
// every message until the test tells it what to do, through messages posted to it:
//   kEnd (wParam: exit code)  it ends with that code;
//   kHang                     its thread never takes a message again.
// Its command line names an event it sets once its window is there (and the same name
// with kHangingSuffix, which it sets once it hangs), and the process id of the test
// program, whose end ends it too (two minutes at most).
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "ProgramStandin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE hanging =
        OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(argv[1]) + programstandin::kHangingSuffix).c_str());
    HANDLE testProgram = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    LocalFree(argv);
    const HWND window = CreateWindowExW(0, L"STATIC", programstandin::kTitle, WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    if (!window || !ready || !hanging || !testProgram) return 3;
    SetEvent(ready);
    CloseHandle(ready);
    for (;;) {
        if (MsgWaitForMultipleObjects(1, &testProgram, FALSE, programstandin::kLongestLifeMs, QS_ALLINPUT) !=
            WAIT_OBJECT_0 + 1)
            return 0;  // the test program ended, or the stand-in lived long enough
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == programstandin::kEnd) return static_cast<int>(msg.wParam);
            if (msg.message == programstandin::kHang) {
                SetEvent(hanging);
                WaitForSingleObject(testProgram, programstandin::kLongestLifeMs);
                return 0;
            }
            DispatchMessageW(&msg);
        }
    }
}
