// A stand-in for a touch library of another version that lacks most entries.
#include <windows.h>

extern "C" __declspec(dllexport) int PMR_Touch_Init(HWND, UINT) { return 0; }
extern "C" __declspec(dllexport) int PMR_Touch__SelectDevice(WORD id) { return 1000 + id; }
