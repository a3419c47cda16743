// Puts the simulation drivers in place in the Wine prefix and adds and removes the
// root-enumerated device nodes of the simulated HID devices, through SetupAPI as an installer
// would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devicesim/DeviceSim.h"

namespace devicesim {

// File names of the drivers and of the minidriver's INF, found next to the running program.
extern const wchar_t kHidDriverFile[];
extern const wchar_t kHidDriverInf[];
extern const wchar_t kKelvoDriverFile[];
extern const wchar_t kHidServiceName[];
extern const wchar_t kKelvoServiceName[];

// Copy a driver into the system's driver folder when it differs from the installed one
// (stopping its service, and removing the simulated HID devices, first). The kernel-driver
// stand-in's service is created too. Each runs its checks once per process.
bool EnsureHidDriverInstalled(std::string* error);
bool EnsureKelvoDriverInstalled(std::string* error);

struct DeviceNode {
    std::wstring instanceId;
    uint32_t slot = 0xFFFFFFFF;
    uint32_t generation = 0;
};

// The simulated HID devices the system knows (present or not).
std::vector<DeviceNode> ListDeviceNodes();

// The device part of a node's instance id: "VID_vvvv&PID_pppp", with "&MI_nn" when the identity
// has an interface number. The HID interface path carries it in lower case.
std::wstring DeviceName(const HidIdentity& identity);

// Creates, configures and installs one device node; its instance id comes back.
bool CreateDeviceNode(const HidIdentity& identity, uint32_t slot, uint32_t generation, const std::wstring& serial,
                      std::wstring* instanceId, std::string* error);
bool RemoveDeviceNode(const std::wstring& instanceId, std::string* error);

// Starts the kernel-driver stand-in's service when it is not running.
bool StartKelvoService(std::string* error);

}  // namespace devicesim
