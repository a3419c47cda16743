#pragma once
// Which library object owns a window, looked up in the process itself.
//
// The window's property keeps the answer too, so that a window made by another
// module's copy of the library is still found; but reading a property is a round trip
// to the window server on some systems (about 25 us under Wine), and the lookup runs
// for every message the library's windows handle, several times for a posted one.
#include <windows.h>

class CWnd;

void RememberWindowObject(HWND hwnd, CWnd* object);
void ForgetWindowObject(HWND hwnd, const CWnd* object);
// Null when no object of this module owns the window.
CWnd* FindWindowObject(HWND hwnd);
