#include "imghelper/GdiplusWork.h"

namespace {

volatile LONG g_running = 0;

}  // namespace

void GdiplusWorkBegins() { InterlockedIncrement(&g_running); }

void GdiplusWorkEnds() { InterlockedDecrement(&g_running); }

bool WaitUntilNoGdiplusWork(DWORD timeoutMs) {
    for (const DWORD start = GetTickCount(); g_running > 0; Sleep(10)) {
        if (GetTickCount() - start >= timeoutMs) return false;
    }
    return true;
}
