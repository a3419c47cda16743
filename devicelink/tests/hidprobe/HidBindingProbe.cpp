// Binds hid.dll as the device link library and the display control library do, and
// tells by its exit code which of them took a hid.dll planted beside the program
// (bit 0 the device link library, bit 1 the display control library).
#include <windows.h>

#include "HidApi.h"
#include "SystemHid.h"

namespace {

bool PlantedLoaded() { return GetEnvironmentVariableW(L"PALMORA_PLANTED_HID_LOADED", nullptr, 0) != 0; }

}  // namespace

int main() {
    int planted = 0;
    { const CHidApi link; }
    if (PlantedLoaded()) planted |= 1;
    SetEnvironmentVariableW(L"PALMORA_PLANTED_HID_LOADED", nullptr);
    { const dl::addon::CSystemHid varu; }
    if (PlantedLoaded()) planted |= 2;
    return planted;
}
