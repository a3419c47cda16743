/*
 * Turns a record of handled work into text for a trace. DescribeHandledWork chooses the wording by
 * the record's kind: the two message kinds name the message, its parameters and its window, the
 * others give a label and, if known, a class. Window details are looked up when the text is made,
 * not when the work began, so a window destroyed in between is reported as gone.
 */
#include "classlib/HandledWorkText.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "classlib/Window.h"

namespace {

struct KnownMessage {
    UINT id;
    const char* name;
};

// The messages a user-interface thread handles most, and those that may take long.
const KnownMessage kKnownMessages[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_SETTINGCHANGE, "WM_SETTINGCHANGE"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_DRAWITEM, "WM_DRAWITEM"},
    {WM_SETFONT, "WM_SETFONT"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_COPYDATA, "WM_COPYDATA"},
    {WM_NOTIFY, "WM_NOTIFY"},
    {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE"},
    {WM_GETICON, "WM_GETICON"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_INITDIALOG, "WM_INITDIALOG"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
    {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
    {WM_DEVICECHANGE, "WM_DEVICECHANGE"},
    {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
    {WM_POWERBROADCAST, "WM_POWERBROADCAST"},
};

// Widening to unsigned long long lets one format serve 32-bit and 64-bit builds; the longest
// result, 0x and 16 digits, fits the buffer.
std::string Hex(ULONG_PTR value) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Whether a character would end or upset a trace line (a line break, another control
// character, a line or paragraph separator).
bool BreaksALine(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// A window's class or title, as one piece of one trace line: readers of the trace
// take a line by its line break, so a title cannot carry one into it.
std::string Narrow(const wchar_t* text) {
    std::wstring line(text);
    // Done before the conversion, while each separator is still a single character; in UTF-8,
    // U+2028 takes three bytes.
    for (wchar_t& c : line)
        if (BreaksALine(c)) c = L' ';
    char narrow[256] = {};
    // The last byte is not offered to the conversion, so the zeroed buffer still ends the string
    // when the text is too long: 127 characters of three bytes each would need 381.
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
    return narrow;
}

// The window by its class and title, read without a message to it.
std::string WindowText(HWND window) {
    wchar_t className[128] = {};
    if (!window) return "no window";
    // A handle whose window has been destroyed has no class name, so this failure is how a
    // vanished window shows.
    if (!GetClassNameW(window, className, 128)) return "a window gone since";
    std::string text = "window class \"" + Narrow(className) + "\"";
    wchar_t title[128] = {};
    // A title that is empty or cannot be read is left out, and the class stands alone.
    if (InternalGetWindowText(window, title, 128) > 0) text += " \"" + Narrow(title) + "\"";
    return text;
}

// A name given by the caller replaces the lookup; an empty one means MessageName supplies it.
std::string MessageText(const HandledWork& work, const std::string& messageName) {
    return (messageName.empty() ? MessageName(work.message) : messageName) + " (wParam " + Hex(work.wParam) +
           ", lParam " + Hex(static_cast<ULONG_PTR>(work.lParam)) + ")";
}

}  // namespace

// Tries the table first, then the registered names, then an offset from WM_APP or WM_USER: 0x8002
// gives "WM_APP+2 (0x8002)" and 0x0405 gives "WM_USER+5 (0x0405)".
std::string MessageName(UINT message) {
    for (const KnownMessage& known : kKnownMessages)
        if (known.id == message) return known.name;
    // Large enough for the longest registered name read below: 127 characters with 30 around them
    // and the terminator make 158.
    char text[160];
    if (message >= 0xC000 && message <= 0xFFFF) {
        // Registered messages share their names' table with the clipboard formats.
        char name[128] = {};
        if (GetClipboardFormatNameA(message, name, sizeof(name)) > 0) {
            std::snprintf(text, sizeof(text), "registered message \"%s\" (0x%04X)", name, message);
            return text;
        }
    }
    // The upper bound keeps a registered message whose name was not found out of this branch, so
    // 0xC123 ends as "message 0xC123".
    if (message >= WM_APP && message < 0xC000)
        std::snprintf(text, sizeof(text), "WM_APP+%u (0x%04X)", message - WM_APP, message);
    else if (message >= WM_USER && message < WM_APP)
        std::snprintf(text, sizeof(text), "WM_USER+%u (0x%04X)", message - WM_USER, message);
    else
        std::snprintf(text, sizeof(text), "message 0x%04X", message);
    return text;
}

std::string ClassNameOf(const std::type_info& type) {
    int status = 0;
    // The returned buffer is allocated with malloc and belongs to the caller, so it is copied into
    // a string before being freed. On failure the raw type name is used, and freeing null does
    // nothing.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return name;
}

std::string DescribeHandledWork(const HandledWork& work, const std::string& messageName) {
    switch (work.kind) {
    case HandledWork::Kind::windowProcedure:
        // The handler is type information rather than the object, so it can be named even after
        // the object has deleted itself.
        return MessageText(work, messageName) + " in " +
               (work.handler ? ClassNameOf(*work.handler) : std::string("the window procedure")) + " of " +
               WindowText(work.window);
    case HandledWork::Kind::loopMessage: {
        std::string text = MessageText(work, messageName) + " from " + (work.label ? work.label : "a message loop");
        // A message without a window was posted to the thread itself, so there is no class or
        // title to add.
        if (!work.window) return text + ", a thread message";
        text += " to " + WindowText(work.window);
        // The window's own object, when it is one of the library's and still there.
        if (const CWnd* object = CWnd::FromHandlePermanent(work.window)) text += " of " + ClassNameOf(typeid(*object));
        return text;
    }
    // These kinds, and any value not listed, carry no message, so messageName is ignored here.
    case HandledWork::Kind::call:
    case HandledWork::Kind::dispatchingWait:
    default: {
        std::string text = work.label ? work.label : "a call";
        if (work.handler) text += " in " + ClassNameOf(*work.handler);
        return text;
    }
    }
}
