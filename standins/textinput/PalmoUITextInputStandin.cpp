// Stand-in for the on-screen keyboard program "PalmoUITextInput.exe" that lies
// beside the main program. It does what the main program expects of the real one:
// it opens the shared block named after the id on its command line, shows an
// application window, and answers the block's messages. Its input is a plain text
// store: text written by the main program is kept and given back on request.
//
// Tests may ask, through the program's own generic request (WM_USER+10 with
// wParam = a message number), how often a message came (lParam 0) or the wParam it
// last came with (lParam 1), make it hang for a while, make it send to a window of
// theirs inside a command and hold its start (TextInputStandin.h).
#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TextInputStandin.h"
#include "textinput/SharedTextInput.h"

namespace {

struct State {
    HANDLE mapping = nullptr;
    stSharedTextInput* block = nullptr;
    RECT input = {0, 0, 0, 0};
    std::wstring text;
    int nextKeyId = 1;
    std::map<int, RECT> keys;
    BOOL shown = FALSE;
    int offset = 0;
    std::map<UINT, int> counts;
    std::map<UINT, WPARAM> lastWParam;
    HWND sendBackTo = nullptr;
    UINT sendBackMessage = 0;
} g;

void SetResult(const RECT& r) {
    if (!g.block) return;
    g.block->resultRect[0] = r.left;
    g.block->resultRect[1] = r.top;
    g.block->resultRect[2] = r.right;
    g.block->resultRect[3] = r.bottom;
}

void TakeText() {
    if (!g.block) return;
    g.text.assign(g.block->text, wcsnlen(g.block->text, kTextInputMaxChars));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_TI_REQUEST && message <= WM_TI_STYLE_CHANGED && message != WM_TI_REQUEST) {
        ++g.counts[message];
        g.lastWParam[message] = wParam;
        if (g.sendBackTo && InSendMessage()) {
            const HWND to = g.sendBackTo;
            g.sendBackTo = nullptr;
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(to, g.sendBackMessage, 0, 0, SMTO_NORMAL, 10000, &answer);
        }
    }
    switch (message) {
    case WM_TI_REQUEST:
        return lParam == 0 ? g.counts[static_cast<UINT>(wParam)]
                           : static_cast<LRESULT>(g.lastWParam[static_cast<UINT>(wParam)]);
    case WM_TI_INIT:
        if (g.block) g.input = {g.block->rect[0], g.block->rect[1], g.block->rect[2], g.block->rect[3]};
        TakeText();
        SetResult(g.input);
        return 0;
    case WM_TI_TEXT_CHANGED:
    case WM_TI_TEXT_CHANGED_WITH:
    case WM_TI_REPLACE_TEXT:
        TakeText();
        return 0;
    case WM_TI_GET_TEXT:
        if (g.block) {
            memset(g.block->text, 0, sizeof(g.block->text));
            wcsncpy(g.block->text, g.text.c_str(), kTextInputMaxChars);
        }
        return 0;
    case WM_TI_ADD_KEY: {
        const int id = g.nextKeyId++;
        if (g.block) g.keys[id] = {g.block->rect[0], g.block->rect[1], g.block->rect[2], g.block->rect[3]};
        return id;
    }
    case WM_TI_REMOVE_KEY:
        g.keys.erase(static_cast<int>(lParam));
        return 0;
    case WM_TI_SHOW:
        g.shown = wParam != 0;
        return 0;
    case WM_TI_IS_SHOWN:
        return g.shown ? 1 : 0;
    case WM_TI_SET_OFFSET:
        g.offset = static_cast<int>(wParam);
        return 0;
    case WM_TI_STYLE_CHANGED: {
        // The input area starts below a first row as high as the first style value.
        RECT r = g.input;
        if (g.block) r.top += g.block->style[0];
        SetResult(r);
        return 0;
    }
    case WM_TI_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_TI_STANDIN_SEND_BACK:
        g.sendBackTo = reinterpret_cast<HWND>(wParam);
        g.sendBackMessage = static_cast<UINT>(lParam);
        return 1;
    case WM_TI_STANDIN_HANG:
        Sleep(static_cast<DWORD>(wParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
    const unsigned long long id = wcstoull(commandLine, nullptr, 16);
    char name[64] = {};
    wsprintfA(name, "Local\\PalmoUI_TextInput_%I64x", id);
    g.mapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
    if (g.mapping)
        g.block = static_cast<stSharedTextInput*>(
            MapViewOfFile(g.mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(stSharedTextInput)));

    if (HANDLE hold = OpenEventW(SYNCHRONIZE, FALSE, kTextInputStandinHoldEvent)) {
        WaitForSingleObject(hold, kTextInputStandinMostHoldMs);
        CloseHandle(hold);
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"PalmoUITextInputStandin";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    RECT r = g.block ? RECT{g.block->rect[0], g.block->rect[1], g.block->rect[2], g.block->rect[3]} : RECT{0, 0, 200, 100};
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"PalmoUI Text Input", WS_OVERLAPPED | WS_CAPTION, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show == SW_SHOWNOACTIVATE ? SW_SHOWNOACTIVATE : SW_SHOWNA);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g.block) UnmapViewOfFile(g.block);
    if (g.mapping) CloseHandle(g.mapping);
    return 0;
}
