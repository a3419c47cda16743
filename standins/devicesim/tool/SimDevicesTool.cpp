// simdevices: installs the simulation drivers (the HID minidriver and the kernel-driver stand-in)
// into the Wine prefix and plugs simulated devices by hand.
//   simdevices install              put the drivers in place and register their services
//                                   (every test prefix runs this first)
//   simdevices plug <kind> [s]      plug a device, print its path and plug time, keep it s seconds
//   simdevices unplug-all           remove every simulated HID device
// Kinds: firstgen, secondgen, multichannel, monitor.
#include <windows.h>

#include <cstdio>
#include <string>

#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace {

int Usage() {
    fwprintf(stderr, L"usage: simdevices install | plug <firstgen|secondgen|multichannel|monitor> [seconds] "
                     L"| unplug-all\n");
    return 2;
}

int Report(bool ok, const std::string& error) {
    if (!ok) fprintf(stderr, "simdevices: %s\n", error.c_str());
    return ok ? 0 : 1;
}

bool KindIdentities(const std::wstring& kind, std::vector<devicesim::HidIdentity>* identities) {
    if (kind == L"firstgen") identities->push_back(devicesim::FirstGenTouchMonitor());
    else if (kind == L"secondgen") identities->push_back(devicesim::SecondGenTouchController());
    else if (kind == L"multichannel") *identities = devicesim::SecondGenMultiChannel();
    else if (kind == L"monitor") identities->push_back(devicesim::MonitorHidInterface());
    else return false;
    return true;
}

// The drivers go into the system's drivers folder, and one device is plugged and
// unplugged, so that installing the minidriver on it registers the driver's service
// from this 64-bit program. 64-bit Windows runs 64-bit drivers beside 32-bit programs
// and refuses a 32-bit program's device installation; Wine lets it, but marks a
// service a 32-bit program registered as a 32-bit one, and the 64-bit driver then never
// starts again in that prefix. Every prefix the tests make runs this before any test
// plugs, so the shipped 32-bit build's tests plug beside services registered here.
int Install() {
    std::string error;
    if (!devicesim::InstallDrivers(&error)) return Report(false, error);
    const bool registered = devicesim::SimDevice::Plug(devicesim::MonitorHidInterface(), &error) != nullptr;
    return Report(registered, "the minidriver's service could not be registered: " + error);
}

int Plug(const std::wstring& kind, int seconds) {
    std::vector<devicesim::HidIdentity> identities;
    if (!KindIdentities(kind, &identities)) return Usage();
    std::string error;
    if (!devicesim::InstallDrivers(&error)) return Report(false, error);
    const double start = devicesim::NowMs();
    auto devices = devicesim::SimDevice::PlugAll(identities, &error);
    if (devices.empty()) return Report(false, error);
    wprintf(L"plugged in %.0f ms\n", devicesim::NowMs() - start);
    for (const auto& device : devices) wprintf(L"%ls\n", device->Path().c_str());
    Sleep(static_cast<DWORD>(seconds) * 1000);
    const double unplugStart = devicesim::NowMs();
    devices.clear();
    wprintf(L"unplugged in %.0f ms\n", devicesim::NowMs() - unplugStart);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    std::string error;
    if (command == L"install") return Install();
    if (command == L"unplug-all") return Report(devicesim::SimDevice::UnplugEverything(&error), error);
    if (command == L"plug" && argc >= 3) return Plug(argv[2], argc >= 4 ? _wtoi(argv[3]) : 0);
    return Usage();
}
