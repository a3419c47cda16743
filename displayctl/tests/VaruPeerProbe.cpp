// Another program's display binding from its start to its end, as the touch library
// of every program of the product makes one at each device change: binds the display
// control library for the adapter product id given on its command line (hexadecimal),
// waits until the library has listed a display and lets the library go. Its exit code
// is 0 once it saw a display listed, 1 when none came, 2 without the library.
#include <windows.h>

#include <cwchar>

#include "VaruTestSupport.h"
#include "displayctl/PalmoraVaru.h"

int wmain(int argc, wchar_t** argv) {
    const HMODULE module = LoadLibraryW(L"Palmora_Varu.dll");
    if (!module || argc < 2) return 2;
    const auto init = reinterpret_cast<PFN_PMR_Init>(GetProcAddress(module, "PMR_Init"));
    const auto uninit = reinterpret_cast<PFN_PMR_Uninit>(GetProcAddress(module, "PMR_Uninit"));
    if (!init || !uninit) return 2;
    varu_test::PostBox posts;
    const DWORD productIds[] = {static_cast<DWORD>(wcstoul(argv[1], nullptr, 16))};
    init(posts.Window(), varu_test::PostBox::kMessage, productIds, 1);
    const bool listed = posts.WaitFor({100, 0});
    uninit();
    FreeLibrary(module);
    return listed ? 0 : 1;
}
