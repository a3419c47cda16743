// The strings an NSIS script passes to a plug-in function and takes back: the
// script's stack, a list of GlobalAlloc blocks each holding one string of at most
// the script's string size.
#pragma once

#include <windows.h>

#include <string>

namespace installtrust {

struct NsisStackEntry {
    NsisStackEntry* next;
    wchar_t text[1];
};

class NsisStack {
public:
    NsisStack(NsisStackEntry** top, int stringSize) : m_top(top), m_stringSize(stringSize) {}

    // The string on top, taken off; empty when the stack is empty.
    std::wstring Pop();
    void Push(const std::wstring& text);

private:
    NsisStackEntry** m_top;
    int m_stringSize;
};

}  // namespace installtrust

// How NSIS calls a plug-in function (Unicode installers).
#define NSIS_PLUGIN_FUNCTION(name)                                                                              \
    extern "C" __declspec(dllexport) void __cdecl name(HWND window, int stringSize, wchar_t* variables, \
                                                       installtrust::NsisStackEntry** stackTop, void* extra)
