// Binds the display control library as the touch library does and tells, by its exit
// code, which one Windows' version made it load: 7 for Palmora_Varu_w7.dll, 6 for
// Palmora_Varu.dll, 0 for none. The choice test runs it under several versions.
#include <windows.h>

#include "PMRVaruApiDyn.h"

int main() {
    CPMRVaruApiDyn library;
    if (!library.IsLoaded()) return 0;
    if (GetModuleHandleW(CPMRVaruApiDyn::kWindows7Library)) return 7;
    if (GetModuleHandleW(CPMRVaruApiDyn::kPlainLibrary)) return 6;
    return 0;
}
